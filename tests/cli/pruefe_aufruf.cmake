# One golden case of zekomat-cli, run as
#
#   cmake -DCLI=<zekomat-cli> -DFALL=<name> -DRC=<exit code> -DQUELLE=<tests/cli>
#         -DARBEIT=<scratch folder> -P pruefe_aufruf.cmake -- <arguments>
#
# The GK files of daten/ (*.pp, *.csv) are copied into an empty folder,
# zekomat-cli runs there with the arguments (so that relative file names, as
# they appear in messages and in the trace log, are the same on every
# machine), and then
#   - the exit code must be RC,
#   - stdout and stderr must equal erwartet/<name>.stdout and .stderr (a
#     missing file stands for an empty output),
#   - the BL file "ergebnis.bl" must equal erwartet/<name>.bl if that exists,
#   - the trace log "protokoll.txt" must carry a banner (date and time in
#     its 2nd line) and, behind it, equal erwartet/<name>.log if that exists,
#   - no other file may have appeared and the GK files must be unchanged.
# With -DBL_VORHER=<file of daten/>, that file is copied to "ergebnis.bl"
# before the call: a BL file that is already there.
# With -DWIE=<case>, the outputs are compared with that case's expected
# files: two calls that must give the same.
# With -DEMULATOR=<program>, zekomat-cli runs under it (Wine, for the
# Windows build).
# With -DSCHREIBGESCHUETZT=<folder>, that folder is made in the working
# folder without write permission; where it can be written all the same (as
# root), zekomat-cli runs as "nobody" through setpriv, and where that is not
# possible, the case is skipped with a line "skipped: ...".
# The argument "@LEER@" stands for an empty argument, a line "@HILFETEXT@"
# in an expected file for the usage text, kept once in erwartet/hilfe.stdout
# (erwartet/hilfe_ohne_gis.stdout for a program without the GIS files).
# zekomat-cli runs in the "C" locale, so that the reasons of failed file
# operations are the C library's English texts on every machine. Under the
# emulator the reasons are Windows': Wine gives its German texts there
# (LC_ALL=de_DE.UTF-8), which stand in the expected texts for the C
# library's (see WINDOWS_GRUENDE below).
#
# With the environment variable ZEKOMAT_CLI_ERWARTUNG_SCHREIBEN=1 the actual
# outputs are written into erwartet/ instead of compared (the exit code is
# still checked; cases with WIE only compare). Every file written that way
# must be checked by hand.
cmake_minimum_required(VERSION 3.22)

foreach(var CLI FALL RC QUELLE ARBEIT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

# The arguments for zekomat-cli follow the "--".
set(argumente)
set(hinter_strichen FALSE)
math(EXPR letztes "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${letztes})
  if(hinter_strichen)
    list(APPEND argumente "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(hinter_strichen TRUE)
  endif()
endforeach()

set(erwartet "${QUELLE}/erwartet")
set(ordner "${ARBEIT}/ordner")
file(REMOVE_RECURSE "${ARBEIT}")
file(MAKE_DIRECTORY "${ordner}")
file(GLOB gk_dateien RELATIVE "${QUELLE}/daten" "${QUELLE}/daten/*.pp" "${QUELLE}/daten/*.csv")
foreach(datei IN LISTS gk_dateien)
  file(COPY "${QUELLE}/daten/${datei}" DESTINATION "${ordner}")
endforeach()
if(DEFINED BL_VORHER)
  file(COPY_FILE "${QUELLE}/daten/${BL_VORHER}" "${ordner}/ergebnis.bl")
endif()
if(DEFINED SCHREIBGESCHUETZT)
  set(geschuetzt "${ordner}/${SCHREIBGESCHUETZT}")
  file(MAKE_DIRECTORY "${geschuetzt}")
  file(CHMOD "${geschuetzt}" DIRECTORY_PERMISSIONS
       OWNER_READ OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E touch "${geschuetzt}/probe"
                  RESULT_VARIABLE nicht_beschreibbar OUTPUT_QUIET ERROR_QUIET)
  if(NOT nicht_beschreibbar)
    file(REMOVE "${geschuetzt}/probe")
    # Root may write there: the call runs as "nobody", who may read the
    # files but not write the folder.
    find_program(SETPRIV setpriv)
    if(SETPRIV)
      execute_process(COMMAND "${SETPRIV}" --reuid=65534 --regid=65534 --clear-groups
                              "${CMAKE_COMMAND}" -E touch "${geschuetzt}/probe"
                      RESULT_VARIABLE nicht_beschreibbar OUTPUT_QUIET ERROR_QUIET)
      execute_process(COMMAND "${SETPRIV}" --reuid=65534 --regid=65534 --clear-groups
                              "${CMAKE_COMMAND}" -E cat "${ordner}/punkte.pp"
                      RESULT_VARIABLE nicht_lesbar OUTPUT_QUIET ERROR_QUIET)
    endif()
    if(NOT SETPRIV OR NOT nicht_beschreibbar OR nicht_lesbar)
      message("skipped: the folder ${SCHREIBGESCHUETZT} without write permission can be written")
      return()
    endif()
    set(als_nobody "[==[${SETPRIV}]==] --reuid=65534 --regid=65534 --clear-groups")
  endif()
endif()

# The reasons of failed file operations come from the C library in the
# language of LC_MESSAGES; on Windows from the system in the user's
# language, which Wine takes from LC_ALL.
if(DEFINED EMULATOR)
  set(ENV{LC_ALL} de_DE.UTF-8)
else()
  set(ENV{LC_ALL} C)
endif()
unset(ENV{LANGUAGE})
# execute_process drops the empty elements of a list, so the call is
# written out with every argument in brackets.
if(DEFINED EMULATOR)
  set(befehl "execute_process(COMMAND [==[${EMULATOR}]==] [==[${CLI}]==]")
else()
  set(befehl "execute_process(COMMAND ${als_nobody} [==[${CLI}]==]")
endif()
foreach(argument IN LISTS argumente)
  if(argument STREQUAL "@LEER@")
    set(argument "")
  endif()
  string(APPEND befehl " [==[${argument}]==]")
endforeach()
string(APPEND befehl "
  WORKING_DIRECTORY [==[${ordner}]==]
  RESULT_VARIABLE rc
  OUTPUT_FILE [==[${ARBEIT}/stdout]==]
  ERROR_FILE [==[${ARBEIT}/stderr]==])")
cmake_language(EVAL CODE "${befehl}")

set(fehler "")
if(NOT rc STREQUAL RC)
  string(APPEND fehler "exit code ${rc}, expected ${RC}\n")
endif()

set(schreiben FALSE)
if("$ENV{ZEKOMAT_CLI_ERWARTUNG_SCHREIBEN}" STREQUAL "1" AND NOT DEFINED WIE)
  set(schreiben TRUE)
endif()
# The usage text: erwartet/hilfe.stdout, or -DHILFE=<name> for a program
# that says in it what it does not contain.
if(NOT DEFINED HILFE)
  set(HILFE hilfe)
endif()
# The case whose expected files count.
set(vorbild "${FALL}")
if(DEFINED WIE)
  set(vorbild "${WIE}")
elseif(FALL STREQUAL "hilfe")
  set(vorbild "${HILFE}")
endif()

file(READ "${erwartet}/${HILFE}.stdout" hilfetext)

# Text as written on Windows too: CR LF reads as LF.
function(lies_text pfad ergebnis)
  file(READ "${pfad}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  set(${ergebnis} "${text}" PARENT_SCOPE)
endfunction()

# Under the emulator: the C library's reasons in the expected texts, each
# with Wine's German text for the Windows error that says the same, in the
# brackets of a message (EISDIR has none there and keeps the C library's).
set(WINDOWS_GRUENDE
  "(No such file or directory)" "(Datei nicht gefunden)"
  "(Permission denied)" "(Zugriff verweigert)"
  "(No space left on device)" "(Datenträger voll)")
function(windows_gruende text ergebnis)
  if(DEFINED EMULATOR)
    set(gruende ${WINDOWS_GRUENDE})
    while(gruende)
      list(POP_FRONT gruende c_grund windows_grund)
      string(REPLACE "${c_grund}" "${windows_grund}" text "${text}")
    endwhile()
  endif()
  set(${ergebnis} "${text}" PARENT_SCOPE)
endfunction()

# Compares the actual text with erwartet/<vorbild>.<endung>.
function(vergleiche ist endung)
  set(soll_pfad "${erwartet}/${vorbild}.${endung}")
  if(schreiben)
    if(ist STREQUAL "" AND endung MATCHES "^std")
      file(REMOVE "${soll_pfad}")
    else()
      if(NOT FALL STREQUAL "hilfe")
        string(REPLACE "${hilfetext}" "@HILFETEXT@\n" ist "${ist}")
      endif()
      file(WRITE "${soll_pfad}" "${ist}")
    endif()
    return()
  endif()
  set(soll "")
  if(EXISTS "${soll_pfad}")
    lies_text("${soll_pfad}" soll)
  endif()
  string(REPLACE "@HILFETEXT@\n" "${hilfetext}" soll "${soll}")
  windows_gruende("${soll}" soll)
  if(ist STREQUAL soll)
    return()
  endif()
  set(ist_pfad "${ARBEIT}/ist.${endung}")
  set(soll_ersetzt "${ARBEIT}/soll.${endung}")
  file(WRITE "${ist_pfad}" "${ist}")
  file(WRITE "${soll_ersetzt}" "${soll}")
  find_program(DIFF diff)
  set(unterschied "")
  if(DIFF)
    execute_process(COMMAND "${DIFF}" -u "${soll_ersetzt}" "${ist_pfad}"
                    OUTPUT_VARIABLE unterschied)
  else()
    set(unterschied "expected:\n${soll}\nactual:\n${ist}\n")
  endif()
  set(fehler "${fehler}${endung} differs from ${soll_pfad}:\n${unterschied}\n" PARENT_SCOPE)
endfunction()

lies_text("${ARBEIT}/stdout" ist)
vergleiche("${ist}" stdout)
lies_text("${ARBEIT}/stderr" ist)
vergleiche("${ist}" stderr)

# The files the call left in its folder, besides the GK files.
file(GLOB_RECURSE neue_dateien LIST_DIRECTORIES FALSE RELATIVE "${ordner}" "${ordner}/*")
foreach(datei IN LISTS gk_dateien)
  list(REMOVE_ITEM neue_dateien "${datei}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
                          "${QUELLE}/daten/${datei}" "${ordner}/${datei}"
                  RESULT_VARIABLE anders)
  if(anders)
    string(APPEND fehler "the GK file ${datei} was changed\n")
  endif()
endforeach()

# Compares an output file of the call with erwartet/<vorbild>.<endung>; a
# file that is not expected must not have been written.
function(vergleiche_datei datei endung)
  set(soll_pfad "${erwartet}/${vorbild}.${endung}")
  if(EXISTS "${ordner}/${datei}")
    if(schreiben OR EXISTS "${soll_pfad}")
      lies_text("${ordner}/${datei}" ist)
      vergleiche("${ist}" ${endung})
    else()
      set(fehler "${fehler}${datei} was written but none is expected\n")
    endif()
  elseif(schreiben)
    file(REMOVE "${soll_pfad}")
  elseif(EXISTS "${soll_pfad}")
    set(fehler "${fehler}${datei} was not written\n")
  endif()
  set(fehler "${fehler}" PARENT_SCOPE)
endfunction()

list(REMOVE_ITEM neue_dateien ergebnis.bl protokoll.txt)
vergleiche_datei(ergebnis.bl bl)

# The trace log: the banner, checked by its form since it holds the time of
# the call, then the lines of the analysis and of the run.
set(log_soll "${erwartet}/${vorbild}.log")
if(EXISTS "${ordner}/protokoll.txt")
  lies_text("${ordner}/protokoll.txt" protokoll)
  set(banner_muster "^DEBUG des WINDOWS-Programm zekomat V1\\.0 [^\n]*\n\tvom [1-9][0-9]?\\.[1-9][0-9]?\\.20[0-9][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]\n")
  string(REGEX MATCH "${banner_muster}" banner "${protokoll}")
  if(banner STREQUAL "")
    string(APPEND fehler "the trace log does not begin with the banner:\n${protokoll}\n")
  else()
    string(LENGTH "${banner}" laenge)
    string(SUBSTRING "${protokoll}" ${laenge} -1 protokoll)
  endif()
  if(schreiben OR EXISTS "${log_soll}")
    vergleiche("${protokoll}" log)
  else()
    string(APPEND fehler "protokoll.txt was written but none is expected\n")
  endif()
elseif(schreiben)
  file(REMOVE "${log_soll}")
elseif(EXISTS "${log_soll}")
  string(APPEND fehler "protokoll.txt was not written\n")
endif()

if(neue_dateien)
  string(APPEND fehler "unexpected files: ${neue_dateien}\n")
endif()

if(NOT fehler STREQUAL "")
  list(JOIN argumente " " aufruf)
  # Unformatted, so that the diff stays readable.
  message("zekomat-cli ${aufruf}\n${fehler}")
  message(FATAL_ERROR "case ${FALL} failed")
endif()
