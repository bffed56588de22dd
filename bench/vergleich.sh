#!/usr/bin/env bash
# Speed comparison in one run: zekomat-cli with one thread and with all
# cores against PROJ's cs2cs on the same 1,000,000-point file, on the
# classical route and on the official transformation (-e ETRS89, and into
# UTM with -e UTM32 and -e UTM33, checked point for point against cs2cs);
# the same
# points as a semicolon file with decimal commas against the columns, and
# as GeoJSON and CSV files against the BL text; the start-up of a call of
# ten points against cs2cs; the column analysis against plain reading
# passes; the scaling from one thread to all cores; peak memory; and the proof
# that the 10,000,000-point BL file is the same from one thread, from all
# cores, from the semicolon file and from the straightforward run.
#
#   bench/vergleich.sh            (WIEDERHOLUNGEN=5 bench/vergleich.sh for more runs)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"

ZEKOMAT_PACKAGES+=(time bc)
zekomat_install_packages
zekomat_build

WIEDERHOLUNGEN=${WIEDERHOLUNGEN:-3}
DATEN="$ZEKOMAT_ROOT/bench/data"
CLI="$ZEKOMAT_BUILD/cli/zekomat-cli"
REFERENZ="$ZEKOMAT_BUILD/bench/zekomat-referenz"
KERNE=$(nproc)
ARBEIT=$(mktemp -d)
trap 'rm -rf "$ARBEIT"' EXIT
mkdir -p "$DATEN"

for punkte in 1000000 10000000; do
  datei="$DATEN/punkte-$punkte.pp"
  [[ -f $datei ]] || "$ZEKOMAT_BUILD/bench/zekomat-punktdatei" "$punkte" "$datei"
  datei="$DATEN/punkte-$punkte.csv"
  [[ -f $datei ]] || "$ZEKOMAT_BUILD/bench/zekomat-punktdatei" --semikolon "$punkte" "$datei"
done
P1M="$DATEN/punkte-1000000.pp"
P10M="$DATEN/punkte-10000000.pp"
C1M="$DATEN/punkte-1000000.csv"
C10M="$DATEN/punkte-10000000.csv"

# cs2cs converts one zone at a time: the points of each zone as "x y" lines.
awk -v ordner="$ARBEIT" 'NR > 1 { print $2, $3 > (ordner "/zone" int($2 / 1000000) ".txt") }' "$P1M"
cat > "$ARBEIT/cs2cs.sh" <<SKRIPT
for zone in 2 3 4 5; do
  cs2cs -f %.6f +proj=tmerc +lat_0=0 +lon_0=\$((3 * zone)) +k=1 +x_0=\$((zone * 1000000 + 500000)) \\
    +y_0=0 +ellps=bessel +towgs84=591.28,81.35,396.39,1.477,-0.0736,-1.458,9.82 +units=m +no_defs \\
    +to +proj=longlat +datum=WGS84 +no_defs "$ARBEIT/zone\$zone.txt"
done
SKRIPT

# messe NAME COMMAND...: the fastest of the repetitions (wall clock seconds)
# and the largest peak memory (KiB), into ZEIT[NAME] and SPEICHER[NAME].
# With WEG=FILE the file is removed before each repetition, untimed.
declare -A ZEIT SPEICHER
messe() {
  local name=$1 beste="" meiste=0 i anfang dauer rss
  shift
  for ((i = 0; i < WIEDERHOLUNGEN; i++)); do
    [[ -z ${WEG:-} ]] || rm -f "$WEG"
    anfang=$EPOCHREALTIME
    # Exit code 3: points marked "* *", as outside the grid on the official route.
    /usr/bin/time -f %M -o "$ARBEIT/rss" "$@" > "$ARBEIT/ausgabe" 2> /dev/null || (($? == 3))
    dauer=$(echo "$EPOCHREALTIME - $anfang" | bc -l)
    rss=$(tail -n 1 "$ARBEIT/rss")
    if [[ -z $beste ]] || (( $(echo "$dauer < $beste" | bc -l) )); then beste=$dauer; fi
    (( rss > meiste )) && meiste=$rss
  done
  ZEIT[$name]=$beste
  SPEICHER[$name]=$meiste
}
rate() { echo "$1 / ${ZEIT[$2]}" | bc -l; }
# zeiten TEXT CS2CS EINS ALLE ZIEL_EINS ZIEL_ALLE: time, rate and peak
# memory of the 1,000,000 points by cs2cs (named TEXT), by zekomat-cli on one
# thread and on all cores, and the ratios to cs2cs with their goals.
zeiten() {
  local -a namen=("$1" "zekomat-cli -j 1" "zekomat-cli ($KERNE threads)")
  local i=0 messung
  for messung in "$2" "$3" "$4"; do
    printf "  %-30s %8.3f s %12.0f points/s %8d KiB peak\n" "${namen[i++]}" "${ZEIT[$messung]}" \
      "$(rate 1000000 "$messung")" "${SPEICHER[$messung]}"
  done
  printf "  one thread / cs2cs:   %5.2f   (goal at least %s)\n" \
    "$(echo "$(rate 1000000 "$3") / $(rate 1000000 "$2")" | bc -l)" "$5"
  printf "  all cores / cs2cs:    %5.2f   (goal at least %s)\n" \
    "$(echo "$(rate 1000000 "$4") / $(rate 1000000 "$2")" | bc -l)" "$6"
}

echo "Machine: $KERNE cores; $WIEDERHOLUNGEN repetitions, fastest counts."
echo
messe cs2cs bash "$ARBEIT/cs2cs.sh"
messe cli1 "$CLI" -j 1 -x 2 -y 3 -e WGS84 "$P1M" "$ARBEIT/eins.bl"
messe cliN "$CLI" -x 2 -y 3 -e WGS84 "$P1M" "$ARBEIT/alle.bl"

echo "1,000,000 points, GK (Bessel) -> WGS84, whole call (zekomat-cli: analysis and run)"
zeiten "cs2cs (4 zones)" cs2cs cli1 cliN 5 8
printf "  all cores / one:      %5.2f   (goal at least 1.8 on 2 cores)\n" \
  "$(echo "$(rate 1000000 cliN) / $(rate 1000000 cli1)" | bc -l)"
echo

# The official transformation DHDN -> ETRS89 with the grid BeTA2007: cs2cs
# with the EPSG codes of the zones (northing first), one zone at a time.
awk -v ordner="$ARBEIT" 'NR > 1 { print $3, $2 > (ordner "/amtlich" int($2 / 1000000) ".txt") }' "$P1M"
cat > "$ARBEIT/cs2cs-amtlich.sh" <<SKRIPT
for zone in 2 3 4 5; do
  cs2cs -f %.6f EPSG:\$((31464 + zone)) EPSG:4258 "$ARBEIT/amtlich\$zone.txt"
done
SKRIPT
messe cs2cs_amtlich bash "$ARBEIT/cs2cs-amtlich.sh"
messe amtlich1 "$CLI" -j 1 -x 2 -y 3 -e ETRS89 "$P1M" "$ARBEIT/amtlich-eins.bl"
messe amtlichN "$CLI" -x 2 -y 3 -e ETRS89 "$P1M" "$ARBEIT/amtlich-alle.bl"
echo "1,000,000 points, DHDN -> ETRS89 with BeTA2007 (zekomat-cli -e ETRS89, whole call)"
zeiten "cs2cs (4 zones)" cs2cs_amtlich amtlich1 amtlichN 3 5
# Point for point against cs2cs limited to the area of "DHDN to ETRS89 (8)"
# (EPSG:3339, Germany onshore), where it takes no other operation: its lines
# back in file order, "lon lat" or "* *" for a point outside the grid.
for zone in 2 3 4 5; do
  cs2cs -f %.6f --area EPSG:3339 EPSG:$((31464 + zone)) EPSG:4258 "$ARBEIT/amtlich$zone.txt" \
    > "$ARBEIT/cs2cs-amtlich$zone.txt"
done
awk -v ordner="$ARBEIT" 'NR > 1 {
  datei = ordner "/cs2cs-amtlich" int($2 / 1000000) ".txt"
  getline zeile < datei
  split(zeile, wert, /[ \t]+/)
  print (wert[1] == "*" ? "* *" : wert[2] " " wert[1])
}' "$P1M" > "$ARBEIT/cs2cs-amtlich.bl"
if cmp -s "$ARBEIT/amtlich-eins.bl" "$ARBEIT/amtlich-alle.bl" &&
   cmp -s "$ARBEIT/amtlich-eins.bl" "$ARBEIT/cs2cs-amtlich.bl"; then
  echo "  BL files of one thread and all cores: identical to cs2cs --area EPSG:3339," \
       "$(grep -c '^\* \*$' "$ARBEIT/amtlich-eins.bl") points outside the grid"
else
  echo "  BL files DIFFER between the threads or from cs2cs --area EPSG:3339"
  exit 1
fi
echo

# The official transformation into ETRS89 / UTM zone 32 and 33 (EPSG:25832,
# 25833): cs2cs with three decimals, limited to the area of "DHDN to ETRS89
# (8)" as above, one zone at a time, timed and checked point for point
# ("easting northing", "* *" outside the grid), against zekomat-cli with
# one thread, three and all cores. With --zonenkennung the easting carries
# the zone in front: the file must be the one without, the zone's millions
# added to its millimetres; cs2cs into EPSG:4647 and 5650 adds them before
# it rounds, and the lines where that gives a millimetre more or less are
# counted.
cat > "$ARBEIT/cs2cs-utm.sh" <<SKRIPT
for zone in 2 3 4 5; do
  cs2cs -f %.3f --area EPSG:3339 EPSG:\$((31464 + zone)) EPSG:\$1 "$ARBEIT/amtlich\$zone.txt" \\
    > "$ARBEIT/cs2cs-\$1-\$zone.txt"
done
SKRIPT
# utm_bl CODE: cs2cs's lines into EPSG:CODE back in file order, as a BL file.
# mit_zone ZONE FILE: the BL file's eastings with the zone in front, added in
# decimal (exact in awk's doubles: below 2^53 millimetres).
utm_bl() {
  awk -v ordner="$ARBEIT" -v code="$1" 'NR > 1 {
    datei = ordner "/cs2cs-" code "-" int($2 / 1000000) ".txt"
    getline zeile < datei
    split(zeile, wert, /[ \t]+/)
    print (wert[1] == "*" ? "* *" : wert[1] " " wert[2])
  }' "$P1M" > "$ARBEIT/cs2cs-$1.bl"
}
mit_zone() {
  awk -v zone="$1" '$1 == "*" { print; next } {
    ost = $1; vorzeichen = 1
    if (substr(ost, 1, 1) == "-") { vorzeichen = -1; ost = substr(ost, 2) }
    split(ost, teil, ".")
    mm = zone * 1000000000 + vorzeichen * (teil[1] * 1000 + teil[2])
    printf "%d.%03d %s\n", int(mm / 1000), mm % 1000, $2
  }' "$2"
}
for utm in 32 33; do
  code_zone=$([[ $utm == 32 ]] && echo 4647 || echo 5650)
  messe cs2cs_utm bash "$ARBEIT/cs2cs-utm.sh" "258$utm"
  messe utm1 "$CLI" -j 1 -x 2 -y 3 -e "UTM$utm" "$P1M" "$ARBEIT/utm-eins.bl"
  messe utmN "$CLI" -x 2 -y 3 -e "UTM$utm" "$P1M" "$ARBEIT/utm-alle.bl"
  "$CLI" -j 3 -x 2 -y 3 -e "UTM$utm" "$P1M" "$ARBEIT/utm-drei.bl" 2> /dev/null || (($? == 3))
  "$CLI" -x 2 -y 3 -e "UTM$utm" --zonenkennung "$P1M" "$ARBEIT/utm-zone.bl" 2> /dev/null ||
    (($? == 3))
  bash "$ARBEIT/cs2cs-utm.sh" "$code_zone"
  utm_bl "258$utm"
  utm_bl "$code_zone"
  mit_zone "$utm" "$ARBEIT/utm-eins.bl" > "$ARBEIT/utm-eins-zone.bl"
  echo "1,000,000 points, DHDN -> ETRS89/UTM $utm with BeTA2007 (zekomat-cli -e UTM$utm, whole call)"
  zeiten "cs2cs --area (4 zones)" cs2cs_utm utm1 utmN 3 5
  if cmp -s "$ARBEIT/utm-eins.bl" "$ARBEIT/utm-alle.bl" &&
     cmp -s "$ARBEIT/utm-eins.bl" "$ARBEIT/utm-drei.bl" &&
     cmp -s "$ARBEIT/utm-eins.bl" "$ARBEIT/cs2cs-258$utm.bl" &&
     cmp -s "$ARBEIT/utm-zone.bl" "$ARBEIT/utm-eins-zone.bl"; then
    echo "  BL files of 1, 3 and $KERNE threads: identical to cs2cs --area EPSG:3339 into EPSG:258$utm," \
         "$(grep -c '^\* \*$' "$ARBEIT/utm-eins.bl") points outside the grid;" \
         "with --zonenkennung the same with the zone in front"
    echo "  with --zonenkennung against cs2cs into EPSG:$code_zone:" \
         "$(diff "$ARBEIT/utm-zone.bl" "$ARBEIT/cs2cs-$code_zone.bl" | grep -c '^<' || true) lines 1 mm apart"
  else
    echo "  BL files DIFFER between the threads, from cs2cs --area EPSG:3339 into EPSG:258$utm" \
         "or with --zonenkennung"
    exit 1
  fi
  echo
done

# The same points, fields parted by semicolons, decimal commas, a header line.
messe csv1 "$CLI" -j 1 -x 2 -y 3 -e WGS84 "$C1M" "$ARBEIT/csv-eins.bl"
messe csvN "$CLI" -x 2 -y 3 -e WGS84 "$C1M" "$ARBEIT/csv-alle.bl"
echo "The same 1,000,000 points as a semicolon file (decimal commas, header line)"
printf "  %-30s %8.3f s %12.0f points/s %8d KiB peak = %.2f of columns (goal at least 0.8)\n" \
  "zekomat-cli -j 1" "${ZEIT[csv1]}" "$(rate 1000000 csv1)" "${SPEICHER[csv1]}" \
  "$(echo "${ZEIT[cli1]} / ${ZEIT[csv1]}" | bc -l)"
printf "  %-30s %8.3f s %12.0f points/s %8d KiB peak = %.2f of columns (goal at least 0.8)\n" \
  "zekomat-cli ($KERNE threads)" "${ZEIT[csvN]}" "$(rate 1000000 csvN)" "${SPEICHER[csvN]}" \
  "$(echo "${ZEIT[cliN]} / ${ZEIT[csvN]}" | bc -l)"
if cmp -s "$ARBEIT/eins.bl" "$ARBEIT/csv-eins.bl" && cmp -s "$ARBEIT/eins.bl" "$ARBEIT/csv-alle.bl"; then
  echo "  BL files: identical to that of the columns"
else
  echo "  BL files DIFFER from that of the columns"
  exit 1
fi
echo

# The same points as files for GIS programs in the two text formats, against
# the BL text of the same run; the files of one thread and of all cores must
# be the same, and GDAL must read every point of them back. They have the
# same name, which a GeoJSON file holds.
mkdir -p "$ARBEIT/eins" "$ARBEIT/alle"
for format in geojson csv; do
  messe "${format}1" "$CLI" -j 1 -x 2 -y 3 -e WGS84 "$P1M" "$ARBEIT/eins/punkte.$format"
  messe "${format}N" "$CLI" -x 2 -y 3 -e WGS84 "$P1M" "$ARBEIT/alle/punkte.$format"
done
echo "The same 1,000,000 points as GeoJSON and CSV files (goal: at most 3 x the BL time)"
for format in geojson csv; do
  for lauf in 1 N; do
    bl=$([[ $lauf == 1 ]] && echo cli1 || echo cliN)
    faeden=$([[ $lauf == 1 ]] && echo "-j 1" || echo "$KERNE threads")
    printf "  %-30s %8.3f s %12.0f points/s %8d KiB peak = %.2f x BL\n" "$format, $faeden" \
      "${ZEIT[$format$lauf]}" "$(rate 1000000 "$format$lauf")" "${SPEICHER[$format$lauf]}" \
      "$(echo "${ZEIT[$format$lauf]} / ${ZEIT[$bl]}" | bc -l)"
  done
  gelesen=$(ogrinfo -ro -so -al "$ARBEIT/eins/punkte.$format" | sed -n 's/^Feature Count: //p')
  if cmp -s "$ARBEIT/eins/punkte.$format" "$ARBEIT/alle/punkte.$format" &&
     [[ $gelesen == 1000000 ]]; then
    echo "  $format files of one thread and all cores: identical; ogrinfo reads $gelesen points"
  else
    echo "  $format files DIFFER between the threads, or ogrinfo reads ${gelesen:-no} points"
    exit 1
  fi
done
echo

# Start-up: ten points of one zone (GK zone 4) with cs2cs and with
# zekomat-cli, and the help text; calls this short are timed as the fastest
# of 20.
awk 'NR == 1 || (int($2 / 1000000) == 4 && ++n <= 10)' "$P1M" > "$ARBEIT/zehn.pp"
awk 'NR > 1 { print $3, $2 }' "$ARBEIT/zehn.pp" > "$ARBEIT/zehn.txt"
# kurz NAME COMMAND...: the fastest of 20 calls into ZEIT[NAME], the peak
# memory of one more into SPEICHER[NAME].
kurz() {
  local name=$1 beste="" i anfang dauer
  shift
  for ((i = 0; i < 20; i++)); do
    anfang=$EPOCHREALTIME
    "$@" > /dev/null 2>&1
    dauer=$(echo "$EPOCHREALTIME - $anfang" | bc -l)
    if [[ -z $beste ]] || (( $(echo "$dauer < $beste" | bc -l) )); then beste=$dauer; fi
  done
  /usr/bin/time -f %M -o "$ARBEIT/rss" "$@" > /dev/null 2>&1
  ZEIT[$name]=$beste
  SPEICHER[$name]=$(tail -n 1 "$ARBEIT/rss")
}
kurz cs2cs_zehn cs2cs -f %.6f EPSG:31468 EPSG:4326 "$ARBEIT/zehn.txt"
kurz cli_zehn "$CLI" -x 2 -y 3 -e WGS84 "$ARBEIT/zehn.pp" "$ARBEIT/zehn.bl"
kurz hilfe "$CLI" --help
echo "Start-up (fastest of 20 calls)"
printf "  %-42s %6.1f ms %8d KiB peak\n" "cs2cs EPSG:31468 EPSG:4326, 10 points" \
  "$(echo "${ZEIT[cs2cs_zehn]} * 1000" | bc -l)" "${SPEICHER[cs2cs_zehn]}"
printf "  %-42s %6.1f ms %8d KiB peak = %.2f of cs2cs (goal at most 1)\n" \
  "zekomat-cli, the same 10 points" "$(echo "${ZEIT[cli_zehn]} * 1000" | bc -l)" \
  "${SPEICHER[cli_zehn]}" "$(echo "${ZEIT[cli_zehn]} / ${ZEIT[cs2cs_zehn]}" | bc -l)"
printf "  %-42s %6.1f ms %8d KiB peak (goal under 10 ms)\n" "zekomat-cli --help" \
  "$(echo "${ZEIT[hilfe]} * 1000" | bc -l)" "${SPEICHER[hilfe]}"
echo

messe lesen "$REFERENZ" --zeilen "$P10M"
messe analyse1 "$CLI" -j 1 "$P10M"
messe analyse "$CLI" "$P10M"
messe gross1 "$CLI" -j 1 -x 2 -y 3 -e WGS84 "$P10M" "$ARBEIT/gross-eins.bl"
messe grossN "$CLI" -x 2 -y 3 -e WGS84 "$P10M" "$ARBEIT/gross-alle.bl"
messe csvgross1 "$CLI" -j 1 -x 2 -y 3 -e WGS84 "$C10M" "$ARBEIT/gross-csv-eins.bl"
messe csvgrossN "$CLI" -x 2 -y 3 -e WGS84 "$C10M" "$ARBEIT/gross-csv-alle.bl"
echo "10,000,000 points"
printf "  %-30s %8.3f s\n" "plain fgets pass" "${ZEIT[lesen]}"
printf "  %-30s %8.3f s = %.2f plain passes (goal under 0.4 s) %8d KiB peak\n" \
  "column analysis, -j 1" "${ZEIT[analyse1]}" "$(echo "${ZEIT[analyse1]} / ${ZEIT[lesen]}" | bc -l)" \
  "${SPEICHER[analyse1]}"
printf "  %-30s %8.3f s = %.2f plain passes %8d KiB peak\n" "column analysis, $KERNE threads" \
  "${ZEIT[analyse]}" "$(echo "${ZEIT[analyse]} / ${ZEIT[lesen]}" | bc -l)" "${SPEICHER[analyse]}"
printf "  %-30s %8.3f s %12.0f points/s %8d KiB peak\n" "zekomat-cli -j 1" "${ZEIT[gross1]}" \
  "$(rate 10000000 gross1)" "${SPEICHER[gross1]}"
printf "  %-30s %8.3f s %12.0f points/s %8d KiB peak\n" "zekomat-cli ($KERNE threads)" \
  "${ZEIT[grossN]}" "$(rate 10000000 grossN)" "${SPEICHER[grossN]}"
printf "  %-30s %8.3f s %12.0f points/s %8d KiB peak = %.2f of columns (goal at least 0.8)\n" \
  "semicolon file, -j 1" "${ZEIT[csvgross1]}" "$(rate 10000000 csvgross1)" "${SPEICHER[csvgross1]}" \
  "$(echo "${ZEIT[gross1]} / ${ZEIT[csvgross1]}" | bc -l)"
printf "  %-30s %8.3f s %12.0f points/s %8d KiB peak = %.2f of columns (goal at least 0.8)\n" \
  "semicolon file, $KERNE threads" "${ZEIT[csvgrossN]}" "$(rate 10000000 csvgrossN)" \
  "${SPEICHER[csvgrossN]}" "$(echo "${ZEIT[grossN]} / ${ZEIT[csvgrossN]}" | bc -l)"

# The scaling: the 10,000,000 points with 1, 2, 4, 8, … threads and all
# cores; the speed-up against one thread, and its share of the threads.
faktoren=()
for ((j = 1; j < KERNE; j *= 2)); do faktoren+=("$j"); done
faktoren+=("$KERNE")
# Each run writes a new BL file: replacing one of 264 MB costs the file
# system the freeing of the old one's blocks, timed on its own below.
echo "Scaling, 10,000,000 points (goal: speed-up at least 0.75 x threads)"
for j in "${faktoren[@]}"; do
  WEG="$ARBEIT/gross-j$j.bl" messe "skala$j" "$CLI" -j "$j" -x 2 -y 3 -e WGS84 "$P10M" \
    "$ARBEIT/gross-j$j.bl"
  beschleunigung=$(echo "${ZEIT[skala1]} / ${ZEIT[skala$j]}" | bc -l)
  printf "  -j %-3d %8.3f s  speed-up %5.2f = %.2f a thread %8d KiB peak\n" "$j" \
    "${ZEIT[skala$j]}" "$beschleunigung" "$(echo "$beschleunigung / $j" | bc -l)" \
    "${SPEICHER[skala$j]}"
done
messe ersetzt "$CLI" -j "$KERNE" -x 2 -y 3 -e WGS84 "$P10M" "$ARBEIT/gross-j$KERNE.bl"
printf "  -j %-3d %8.3f s  replacing the BL file of the run before: %.3f s more\n" "$KERNE" \
  "${ZEIT[ersetzt]}" "$(echo "${ZEIT[ersetzt]} - ${ZEIT[skala$KERNE]}" | bc -l)"

"$REFERENZ" -x 2 -y 3 WGS84 "$P10M" "$ARBEIT/gross-referenz.bl"
summen=$(sha256sum "$ARBEIT"/gross-*.bl | cut -d' ' -f1 | sort -u)
if [[ $(wc -l <<< "$summen") -eq 1 ]]; then
  echo "  BL files of every thread count, the semicolon file and the straightforward run: identical ($summen)"
else
  echo "  BL files DIFFER:"; sha256sum "$ARBEIT"/gross-*.bl
  exit 1
fi
