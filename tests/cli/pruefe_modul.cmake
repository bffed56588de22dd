# The module for GIS files (zekomat_gdal) as an installation has it, run as
#
#   cmake -DCLI=<the build's zekomat-cli> -DBAU=<build folder> -DQUELLE=<tests/cli>
#         -DMODUL=<lib/zekomat/zekomat_gdal.so, as installed> -P pruefe_modul.cmake
#
# The build is installed (cmake --install) into a new folder outside the
# build folder, and its zekomat-cli runs on the GK files of daten/ in the
# "C" locale:
#   - neither of the programs needs GDAL at its start (the dynamic loader's
#     list, as ldd shows it), and a BL run loads neither GDAL nor the module,
#     the build's zekomat-cli's neither;
#   - a GeoJSON run, whose text the program writes itself, writes what
#     erwartet/geojson_stdout.stdout holds and loads neither;
#   - a KML run finds the module where the installation put it and loads
#     GDAL with it;
#   - without the module, a run into a KML file fails (exit code 2) with the
#     message that names where the module was looked for, and the same with
#     a file there that is no module, with the loader's reason;
#   - a module beside the program is the one it loads.
# What a run loaded is the dynamic loader's trace (LD_DEBUG=files).
cmake_minimum_required(VERSION 3.22)

foreach(var CLI BAU QUELLE MODUL)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

set(tmp "$ENV{TMPDIR}")
if(tmp STREQUAL "")
  set(tmp /tmp)
endif()
string(RANDOM LENGTH 12 zufall)
set(wurzel "${tmp}/zekomat-modul-${zufall}")
set(ordner "${wurzel}/daten")
set(ablage "${wurzel}/installiert")
set(modul "${ablage}/${MODUL}")
file(MAKE_DIRECTORY "${ordner}")
file(GLOB gk_dateien "${QUELLE}/daten/*.pp")
file(COPY ${gk_dateien} DESTINATION "${ordner}")

set(fehler "")
function(fehler text)
  set(fehler "${fehler}${text}\n" PARENT_SCOPE)
endfunction()

execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BAU}" --prefix "${ablage}"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE ausgabe)
if(NOT rc EQUAL 0)
  file(REMOVE_RECURSE "${wurzel}")
  message(FATAL_ERROR "cmake --install failed:\n${ausgabe}")
endif()
set(installiert "${ablage}/bin/zekomat-cli")

set(ENV{LC_ALL} C)
unset(ENV{LANGUAGE})

# lauf(<program> <name> <arguments>...): runs the program in the folder of
# the GK files; rc, stdout, stderr and the files the loader loaded go to
# <name>_rc, <name>_stdout, <name>_stderr and <name>_geladen.
function(lauf programm name)
  set(spur "${wurzel}/spur-${name}")
  set(ENV{LD_DEBUG} files)
  set(ENV{LD_DEBUG_OUTPUT} "${spur}")
  execute_process(COMMAND "${programm}" ${ARGN} WORKING_DIRECTORY "${ordner}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE aus ERROR_VARIABLE err)
  unset(ENV{LD_DEBUG})
  unset(ENV{LD_DEBUG_OUTPUT})
  file(GLOB spuren "${spur}.*")
  set(geladen "")
  foreach(datei IN LISTS spuren)
    file(STRINGS "${datei}" zeilen REGEX "file=")
    list(APPEND geladen ${zeilen})
  endforeach()
  set(${name}_rc "${rc}" PARENT_SCOPE)
  set(${name}_stdout "${aus}" PARENT_SCOPE)
  set(${name}_stderr "${err}" PARENT_SCOPE)
  set(${name}_geladen "${geladen}" PARENT_SCOPE)
endfunction()

function(laedt name was soll)
  string(FIND "${${name}_geladen}" "${was}" stelle)
  if(soll AND stelle EQUAL -1)
    fehler("${name}: ${was} was not loaded")
  elseif(NOT soll AND NOT stelle EQUAL -1)
    fehler("${name}: ${was} was loaded")
  endif()
  set(fehler "${fehler}" PARENT_SCOPE)
endfunction()

function(erwarte name rc stderr)
  if(NOT "${${name}_rc}" STREQUAL "${rc}")
    fehler("${name}: exit code ${${name}_rc}, expected ${rc}")
  endif()
  if(NOT "${${name}_stderr}" STREQUAL "${stderr}")
    fehler("${name}: stderr\n${${name}_stderr}expected\n${stderr}")
  endif()
  set(fehler "${fehler}" PARENT_SCOPE)
endfunction()

# What the programs need at their start, without running them.
foreach(programm "${ablage}/bin/zekomat-cli" "${ablage}/bin/zekomat")
  if(EXISTS "${programm}")
    set(ENV{LD_TRACE_LOADED_OBJECTS} 1)
    execute_process(COMMAND "${programm}" OUTPUT_VARIABLE bibliotheken ERROR_QUIET)
    unset(ENV{LD_TRACE_LOADED_OBJECTS})
    if(bibliotheken MATCHES "libgdal")
      fehler("${programm} needs GDAL at its start")
    endif()
  endif()
endforeach()

foreach(programm bau installiert)
  set(cli "${CLI}")
  if(programm STREQUAL "installiert")
    set(cli "${installiert}")
  endif()
  lauf("${cli}" bl_${programm} -x 2 -y 3 -e WGS84 beispiel.pp ergebnis.bl)
  erwarte(bl_${programm} 0 "")
  laedt(bl_${programm} libgdal FALSE)
  laedt(bl_${programm} zekomat_gdal FALSE)
endforeach()

lauf("${installiert}" geojson -x 2 -y 3 -n 1 -e WGS84 --format GeoJSON lueckenhaft.pp)
file(READ "${QUELLE}/erwartet/geojson_stdout.stdout" soll)
if(NOT geojson_stdout STREQUAL soll)
  fehler("geojson: stdout differs from erwartet/geojson_stdout.stdout:\n${geojson_stdout}")
endif()
laedt(geojson zekomat_gdal FALSE)
laedt(geojson libgdal FALSE)

# kml_stdout(<name>): a KML run onto standard output as <name>, which must
# write a KML document.
function(kml_stdout name)
  lauf("${installiert}" ${name} -x 2 -y 3 -n 1 -e WGS84 --format KML beispiel.pp)
  erwarte(${name} 0 "")
  if(NOT "${${name}_stdout}" MATCHES "^<\\?xml.*<kml .*</kml>\n$")
    fehler("${name}: stdout is no KML document:\n${${name}_stdout}")
  endif()
  set(fehler "${fehler}" PARENT_SCOPE)
  set(${name}_geladen "${${name}_geladen}" PARENT_SCOPE)
endfunction()
kml_stdout(kml)
laedt(kml "${modul}" TRUE)
laedt(kml libgdal TRUE)

file(RENAME "${modul}" "${wurzel}/modul")
lauf("${installiert}" ohne_modul -x 2 -y 3 -e WGS84 beispiel.pp ergebnis.kml)
erwarte(ohne_modul 2 "zekomat-cli: konnte nicht eröffnet werden
BL-Datei: ergebnis.kml
(Modul für GIS-Dateien nicht gefunden: ${modul})
")

file(WRITE "${modul}" "")
lauf("${installiert}" kein_modul -x 2 -y 3 -e WGS84 beispiel.pp ergebnis.kml)
erwarte(kein_modul 2 "zekomat-cli: konnte nicht eröffnet werden
BL-Datei: ergebnis.kml
(Modul für GIS-Dateien nicht ladbar: ${modul}: file too short)
")
# A module beside the program comes first: the file that is no module is
# not looked at.
get_filename_component(name "${modul}" NAME)
file(RENAME "${wurzel}/modul" "${ablage}/bin/${name}")
kml_stdout(daneben)
laedt(daneben "${ablage}/bin/${name}" TRUE)

file(GLOB uebrig RELATIVE "${ordner}" "${ordner}/ergebnis.kml*" "${ordner}/.zekomat*")
if(uebrig)
  fehler("a failed run left files behind: ${uebrig}")
endif()

file(REMOVE_RECURSE "${wurzel}")
if(NOT fehler STREQUAL "")
  message(FATAL_ERROR "${fehler}")
endif()
