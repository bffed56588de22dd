# Writes a C++ source that holds the outline of res/deutschland.txt as the
# arrays of gebiet/umriss.h: every point of every ring, and where each ring
# ends. The rings are checked against their "ring N" lines.
#   cmake -DEINGABE=deutschland.txt -DAUSGABE=out.cpp -P einbetten.cmake
file(STRINGS "${EINGABE}" zeilen)
set(punkte "")
set(enden "")
set(anzahl 0)
set(erwartet 0)
set(ringe 0)
foreach(zeile IN LISTS zeilen)
  if(zeile MATCHES "^#")
    continue()
  elseif(zeile MATCHES "^ring ([0-9]+)$")
    if(NOT anzahl EQUAL erwartet)
      message(FATAL_ERROR "${EINGABE}: ring ${ringe} has ${anzahl} points, not ${erwartet}")
    endif()
    math(EXPR erwartet "${anzahl} + ${CMAKE_MATCH_1}")
    if(CMAKE_MATCH_1 LESS 3)
      message(FATAL_ERROR "${EINGABE}: a ring of fewer than three points: ${zeile}")
    endif()
    math(EXPR ringe "${ringe} + 1")
    string(APPEND enden "${erwartet},\n")
  elseif(zeile MATCHES "^(-?[0-9]+\\.[0-9]+) (-?[0-9]+\\.[0-9]+)$")
    if(anzahl EQUAL erwartet)
      message(FATAL_ERROR "${EINGABE}: a point outside the count of its ring: ${zeile}")
    endif()
    string(APPEND punkte "{${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}},\n")
    math(EXPR anzahl "${anzahl} + 1")
  else()
    message(FATAL_ERROR "${EINGABE}: line not understood: ${zeile}")
  endif()
endforeach()
if(ringe EQUAL 0 OR NOT anzahl EQUAL erwartet)
  message(FATAL_ERROR "${EINGABE}: the last ring is incomplete, or there is none")
endif()
file(WRITE "${AUSGABE}"
  "// Generated from ${EINGABE}.\n"
  "#include \"gebiet/umriss.h\"\n"
  "namespace zekomat::gebiet {\n"
  "const UmrissPunkt kUmrissPunkte[] = {\n${punkte}};\n"
  "const std::size_t kUmrissRingEnden[] = {\n${enden}};\n"
  "const std::size_t kUmrissRingAnzahl = ${ringe};\n"
  "}  // namespace zekomat::gebiet\n")
