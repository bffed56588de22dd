# Writes a C++ source that holds the rings of res/deutschland.txt or the
# lines of res/laender.txt as the arrays of gebiet/umriss.h: every point of
# every ring or line, and where each one ends. Each is checked against its
# "ring N" or "linie N" line; a ring has at least three points, a line two.
#   cmake -DEINGABE=deutschland.txt -DAUSGABE=out.cpp -DWORT=ring
#         -DNAME=kUmriss -DTEIL=Ring -P einbetten.cmake
# writes kUmrissPunkte, kUmrissRingEnden and kUmrissRingAnzahl.
if(WORT STREQUAL "ring")
  set(mindestens 3)
elseif(WORT STREQUAL "linie")
  set(mindestens 2)
else()
  message(FATAL_ERROR "WORT must be ring or linie, not '${WORT}'")
endif()
file(STRINGS "${EINGABE}" zeilen)
set(punkte "")
set(enden "")
set(anzahl 0)
set(erwartet 0)
set(teile 0)
foreach(zeile IN LISTS zeilen)
  if(zeile MATCHES "^#")
    continue()
  elseif(zeile MATCHES "^${WORT} ([0-9]+)$")
    if(NOT anzahl EQUAL erwartet)
      message(FATAL_ERROR "${EINGABE}: ${WORT} ${teile} has ${anzahl} points, not ${erwartet}")
    endif()
    math(EXPR erwartet "${anzahl} + ${CMAKE_MATCH_1}")
    if(CMAKE_MATCH_1 LESS mindestens)
      message(FATAL_ERROR "${EINGABE}: fewer than ${mindestens} points: ${zeile}")
    endif()
    math(EXPR teile "${teile} + 1")
    string(APPEND enden "${erwartet},\n")
  elseif(zeile MATCHES "^(-?[0-9]+\\.[0-9]+) (-?[0-9]+\\.[0-9]+)$")
    if(anzahl EQUAL erwartet)
      message(FATAL_ERROR "${EINGABE}: a point outside the count of its ${WORT}: ${zeile}")
    endif()
    string(APPEND punkte "{${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}},\n")
    math(EXPR anzahl "${anzahl} + 1")
  else()
    message(FATAL_ERROR "${EINGABE}: line not understood: ${zeile}")
  endif()
endforeach()
if(teile EQUAL 0 OR NOT anzahl EQUAL erwartet)
  message(FATAL_ERROR "${EINGABE}: the last ${WORT} is incomplete, or there is none")
endif()
file(WRITE "${AUSGABE}"
  "// Generated from ${EINGABE}.\n"
  "#include \"gebiet/umriss.h\"\n"
  "namespace zekomat::gebiet {\n"
  "const UmrissPunkt ${NAME}Punkte[] = {\n${punkte}};\n"
  "const std::size_t ${NAME}${TEIL}Enden[] = {\n${enden}};\n"
  "const std::size_t ${NAME}${TEIL}Anzahl = ${teile};\n"
  "}  // namespace zekomat::gebiet\n")
