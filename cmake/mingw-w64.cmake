# Cross build for 64-bit Windows with MinGW-w64 on Debian, used by
# scripts/windows:
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#         "-DZEKOMAT_WINDOWS_PREFIX_PATH=<wxMSW>;<GoogleTest>;<PROJ>;<GDAL>" ...
#
# The compilers with POSIX threads (g++-mingw-w64-x86-64-posix), so that
# std::thread works. Everything is linked statically: the programs need no
# DLL of the compiler (libstdc++, libgcc, libwinpthread) beside them.
# The programs run on this machine under Wine, also those that CTest starts.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZEKOMAT_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZEKOMAT_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEKOMAT_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEKOMAT_MINGW}-windres)

# Libraries and headers for Windows only: those of MinGW-w64, and those
# built for Windows outside them (wxMSW, GoogleTest, PROJ, GDAL), each in a
# folder of its own.
set(ZEKOMAT_WINDOWS_PREFIX_PATH "" CACHE STRING
  "Folders of libraries built for Windows (wxMSW, GoogleTest, PROJ, GDAL), separated by ;")
set(CMAKE_FIND_ROOT_PATH /usr/${ZEKOMAT_MINGW} ${ZEKOMAT_WINDOWS_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Release programs without their symbol tables: half the size.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

find_program(ZEKOMAT_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZEKOMAT_WINE})
