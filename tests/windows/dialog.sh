#!/usr/bin/env bash
# dialog.sh [--bild PNG] ZEKOMAT ZEKOMAT_CLI FENSTERLISTE QUELLE ARBEIT VERSION
#
# The Windows dialog program ZEKOMAT (zekomat.exe) under Wine, driven as a
# user drives it, with the mouse and the keyboard (xdotool), on a virtual X
# server of its own (Xvfb) in Wine's virtual desktop, where windows have a
# title bar and a system menu:
#   - the window "ZEKOMAT" comes up;
#   - a whole job: the GK file's name typed into "GK-File:", "Analyse"
#     (Alt+A), the assignment by clicks (an entry of "Zuweisung X, Y:", then
#     a row of the field list), which the line under the map follows, the
#     BL file's name typed into "Ausgabe BL:",
#     "Start" (Alt+S); once on GRS80, once on WGS84 chosen in "Ellipsoid:".
#     The files are named with umlauts and blanks. Each BL file is, byte for
#     byte, what zekomat-cli writes for the same file and ellipsoid, in CR LF
#     lines; the WGS84 one, with LF, is the golden file of tests/cli;
#   - the map's button "Ausschnitt" turns into "ganz Deutschland" and back;
#   - a GeoPackage, by the BL file's extension ".gpkg", holds the example's
#     12 points (the machine's ogrinfo reads it);
#   - the BL chooser offers the BL text and the six files for GIS programs
#     in its file types;
#   - the trace log zekomat.txt in %USERPROFILE%, the profile folder of a
#     user named with umlauts and a blank, names the files;
#   - the system menu (Alt+Space) has "Info über ZEKOMAT..." (mnemonic I),
#     which opens the about box with the version VERSION (the CMake
#     project's, which names the zip too), and Enter closes it;
#   - Esc ends the program with exit code 0;
#   - a GK file named on the command line is analysed at the start.
# The windows, their controls, texts and places are read through FENSTERLISTE
# (tests/windows/fensterliste.cpp). Every wait has a limit; on failure the
# script prints what it saw and where its screenshots are, and keeps its
# work folder.
#
# --bild PNG: after the jobs, a screenshot of the dialog into PNG.
#
# QUELLE is the source tree (examples/, tests/cli/erwartet/); ARBEIT the
# folder in which each run makes a work folder of its own, with the Wine
# prefix and an empty home folder.
set -uo pipefail

bild=
if [[ ${1:-} == --bild ]]; then
  bild=$(realpath -m "$2")
  shift 2
fi
if (($# != 6)); then
  echo "Aufruf: dialog.sh [--bild PNG] ZEKOMAT ZEKOMAT_CLI FENSTERLISTE QUELLE ARBEIT VERSION" >&2
  exit 2
fi
ZEKOMAT=$1 CLI=$2 FENSTERLISTE=$3 QUELLE=$4 VERSION=$6
for werkzeug in Xvfb wine wineserver xdotool xwd xwdtopnm pnmtopng; do
  if ! command -v "$werkzeug" >/dev/null; then
    echo "FAILED: $werkzeug is missing (scripts/windows installs it)" >&2
    exit 1
  fi
done

mkdir -p "$5"
ARBEIT=$(mktemp -d "$(realpath "$5")/lauf.XXXXXX") || exit 1
mkdir "$ARBEIT/home" "$ARBEIT/bilder"
export HOME="$ARBEIT/home" WINEPREFIX="$ARBEIT/wine" WINEDEBUG=-all
unset DISPLAY
# Wine names the Windows user, and with it the profile folder
# (%USERPROFILE%, C:\users\NAME), after USER: a name of an umlaut and a blank.
export USER='Jürgen Müller'
# No Mono, no Gecko, no menu entries in the home folder.
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"

# The files, in a folder of the prefix's drive C:.
ORDNER="$WINEPREFIX/drive_c/Prüf ordner"
GK='C:\Prüf ordner\Größe 1.pp'
BL_GRS80='C:\Prüf ordner\Länge Breite.bl'
BL_WGS84='C:\Prüf ordner\Länge Breite WGS84.bl'
BL_GPKG='C:\Prüf ordner\Länge Breite.gpkg'
BL_DATEITYPEN='BL (*.bl)
Alle (*.*)
GeoPackage (*.gpkg)
GeoJSON (*.geojson)
KML (*.kml)
GPX (*.gpx)
CSV (*.csv)
Shapefile (*.shp)'
unix_pfad() {
  local name=${1#'C:\Prüf ordner\'}
  echo "$ORDNER/$name"
}

xvfb=
dialog=
fenster_stand="$ARBEIT/fenster.txt"

aufraeumen() {
  [[ -n $dialog ]] && kill "$dialog" 2>/dev/null
  [[ -d $WINEPREFIX ]] && timeout 30 wineserver -k 2>/dev/null
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
}
trap aufraeumen EXIT
# CTest's timeout and Ctrl-C end the script through its EXIT trap too.
trap 'exit 1' TERM INT

# Screenshots of the whole screen and of every window of the dialog program
# (Wine's later windows show only in their own picture under Xvfb).
bildschirm() {
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$ARBEIT/bilder/bildschirm.png"
  local id datei
  for id in $(xdotool search --name . 2>/dev/null); do
    datei="$ARBEIT/bilder/fenster-$id.png"
    xwd -id "$id" -silent 2>/dev/null | xwdtopnm 2>/dev/null | pnmtopng >"$datei" 2>/dev/null
    [[ -s $datei ]] || rm -f "$datei"
  done
}

scheitere() {
  echo "FAILED: $*" >&2
  if [[ -n ${DISPLAY:-} && -d $WINEPREFIX ]]; then
    echo "--- windows of the desktop:" >&2
    fenster_lesen
    cat "$fenster_stand" >&2
    echo "--- X windows (xdotool search --name .):" >&2
    local id
    for id in $(xdotool search --name . 2>/dev/null); do
      echo "$id $(xdotool getwindowname "$id" 2>/dev/null)" >&2
    done
    bildschirm
    echo "--- screenshots: $ARBEIT/bilder/" >&2
  fi
  echo "--- work folder kept: $ARBEIT" >&2
  trap - EXIT
  aufraeumen
  exit 1
}

# warte SEKUNDEN WAS BEFEHL...: runs BEFEHL every tenth of a second until it
# succeeds; after SEKUNDEN the test fails, saying that WAS did not happen.
warte() {
  local sekunden=$1 was=$2
  shift 2
  local ende=$((SECONDS + sekunden))
  until "$@"; do
    ((SECONDS < ende)) || scheitere "$was (waited $sekunden s)"
    sleep 0.1
  done
}

# --- what the desktop shows, through fensterliste ---------------------------

# A program that does not answer holds fensterliste up: ten seconds at most.
fenster_lesen() { timeout 10 wine "$FENSTERLISTE" >"$fenster_stand" 2>/dev/null; }

# The lines of the top-level window titled TITEL and of its controls, up to
# the next top-level window.
fenster() {
  awk -F '\t' -v titel="$1" '
    $1 == "fenster" && $2 == 0 { drin = ($9 == titel) }
    drin' "$fenster_stand"
}

fenster_da() { fenster_lesen && [[ -n $(fenster "$1") ]]; }
fenster_weg() { fenster_lesen && [[ -z $(fenster "$1") ]]; }
# A top-level window of the class KLASSE (a menu is "#32768").
klasse_im_stand() {
  awk -F '\t' -v k="$1" '$1 == "fenster" && $2 == 0 && $3 == k { da = 1 }
    END { exit !da }' "$fenster_stand"
}
klasse_da() { fenster_lesen && klasse_im_stand "$1"; }
klasse_weg() { fenster_lesen && ! klasse_im_stand "$1"; }

# The control of the dialog with the id ID: "left top right bottom text".
steuerelement() {
  fenster ZEKOMAT | awk -F '\t' -v id="$1" '$1 == "fenster" && $2 == 1 && $4 == id {
    print $5, $6, $7, $8, $9; exit }'
}
text_von() { steuerelement "$1" | cut -d ' ' -f 5-; }
text_ist() { fenster_lesen && [[ $(text_von "$1") == "$2" ]]; }
text_beginnt() { fenster_lesen && [[ $(text_von "$1") == "$2"* ]]; }

# The field list's "Format" column, row by row, as "|X|Y|" for four rows.
formate() {
  fenster ZEKOMAT | awk -F '\t' '$1 == "zeile" { n = split($7, s, "|"); printf "%s|", s[n] }'
}
formate_sind() { fenster_lesen && [[ $(formate) == "$1" ]]; }

prozess_weg() { ! kill -0 "$1" 2>/dev/null; }

# klicke LEFT TOP RIGHT BOTTOM: a click into the middle of the rectangle.
klicke() {
  xdotool mousemove $((($1 + $3) / 2)) $((($2 + $4) / 2)) click 1
}

klicke_steuerelement() {
  local r
  read -r -a r <<<"$(steuerelement "$1")"
  ((${#r[@]} >= 4)) || scheitere "no control $1 in the dialog"
  klicke "${r[@]:0:4}"
}

# waehle_eintrag BOX INDEX: opens the combo box BOX by a click on its arrow
# and clicks its entry INDEX in the open list.
waehle_eintrag() {
  local box=$1 index=$2 r
  fenster_lesen
  read -r -a r <<<"$(steuerelement "$box")"
  xdotool mousemove $((r[2] - 8)) $(((r[1] + r[3]) / 2)) click 1
  warte 10 "the list of combo box $box opens" klasse_da ComboLBox
  read -r -a r <<<"$(awk -F '\t' -v i="$index" '$1 == "eintrag" && $2 == i {
    print $3, $4, $5, $6; exit }' "$fenster_stand")"
  ((${#r[@]} == 4)) || scheitere "combo box $box has no entry $index"
  klicke "${r[@]}"
  warte 10 "the list of combo box $box closes" klasse_weg ComboLBox
}

# dateitypen TITEL: the file types of the open chooser TITEL, one a line:
# its box of file types (id 1136) opened by a click on its arrow, read, and
# closed by Esc.
dateitypen() {
  local r
  fenster_lesen
  read -r -a r <<<"$(fenster "$1" | awk -F '\t' '$1 == "fenster" && $3 == "ComboBox" &&
    $4 == 1136 { print $5, $6, $7, $8; exit }')"
  ((${#r[@]} == 4)) || scheitere "the chooser $1 has no box of file types"
  xdotool mousemove $((r[2] - 8)) $(((r[1] + r[3]) / 2)) click 1
  warte 10 "the file types of $1 open" klasse_da ComboLBox
  awk -F '\t' '$1 == "eintrag" { print $7 }' "$fenster_stand"
  xdotool key Escape
  warte 10 "the file types of $1 close" klasse_weg ComboLBox
}

klicke_zeile() {
  local r
  fenster_lesen
  read -r -a r <<<"$(fenster ZEKOMAT | awk -F '\t' -v z="$1" '$1 == "zeile" && $2 == z {
    print $3, $4, $5, $6; exit }')"
  ((${#r[@]} == 4)) || scheitere "the field list has no row $1"
  klicke "${r[@]}"
}

# weise_zu ENTRY ROW FORMATS: the entry of "Zuweisung X, Y:", a click on the
# row, and the "Format" column that this gives.
weise_zu() {
  local eintrag=$1 zeile=$2 erwartet=$3 name
  case $eintrag in
    1) name=Rechtswert ;;
    2) name=Hochwert ;;
  esac
  if [[ $(text_von 1004) != "$name" ]]; then
    waehle_eintrag 1004 "$eintrag"
    warte 10 "\"Zuweisung X, Y:\" shows $name" text_ist 1004 "$name"
  fi
  klicke_zeile "$zeile"
  warte 10 "a click on row $zeile with $name gives the formats $erwartet" formate_sind "$erwartet"
}

# tippe_in ID TEXT: a click into the edit field, its old text selected from
# its end to its start, and TEXT typed over it.
tippe_in() {
  klicke_steuerelement "$1"
  xdotool key End shift+Home
  xdotool type --delay 20 "$2"
  warte 10 "the field $1 shows $2" text_ist "$1" "$2"
}

# umrechnen BL ELLIPSOID: the BL file's name typed, "Start" (Alt+S), and the
# file written as the status line says.
umrechnen() {
  local bl=$1 ellipsoid=$2
  tippe_in 1005 "$bl"
  xdotool key alt+s
  warte 30 "the run writes $bl" test -f "$(unix_pfad "$bl")"
  warte 10 "the status line tells the run on $ellipsoid" text_beginnt 1009 \
    "12 Punkte umgerechnet nach ${bl##*\\} ($ellipsoid) in "
}

# vergleiche_mit_cli BL ARGUMENT...: zekomat-cli with the arguments on the
# GK file writes the same bytes as the dialog wrote into BL, in CR LF lines.
vergleiche_mit_cli() {
  local bl=$1
  shift
  local cli_bl='C:\Prüf ordner\cli.bl'
  rm -f "$(unix_pfad "$cli_bl")"
  timeout 60 wine "$CLI" "$@" "$GK" "$cli_bl" >"$ARBEIT/cli.out" 2>&1 ||
    scheitere "zekomat-cli $* failed: $(cat "$ARBEIT/cli.out")"
  cmp "$(unix_pfad "$cli_bl")" "$(unix_pfad "$bl")" ||
    scheitere "the dialog's $bl differs from what zekomat-cli $* writes"
  local zeilen cr_lf
  zeilen=$(wc -l <"$(unix_pfad "$bl")")
  cr_lf=$(grep -c $'\r$' "$(unix_pfad "$bl")")
  ((zeilen == 12 && cr_lf == 12)) || scheitere "$bl: $zeilen lines, $cr_lf in CR LF, not 12"
}

# starte_dialog [ARGUMENT]: zekomat.exe, up to its window "ZEKOMAT".
starte_dialog() {
  wine "$ZEKOMAT" "$@" >>"$ARBEIT/zekomat.log" 2>&1 &
  dialog=$!
  warte 60 'the window "ZEKOMAT" comes up' fenster_da ZEKOMAT
}

# The analysis of the example: its message box, closed by Enter, the status
# line, and the proposal of Rechtswert and Hochwert in the field list.
analyse_gemeldet() {
  warte 30 'the analysis reports its result' fenster_da "Ergebnis der Analyse"
  [[ $(fenster "Ergebnis der Analyse") == *"Die Punkteatei besteht aus 4 Felder."* ]] ||
    scheitere "the analysis reports no 4 fields"
  xdotool key Return
  warte 10 "the analysis' message box closes" fenster_weg "Ergebnis der Analyse"
  warte 10 "the status line tells the analysis" text_ist 1009 \
    "4 Felder gefunden – Rechtswert und Hochwert vorbelegt (Feld 2, Feld 3)."
  formate_sind '|X|Y||' || scheitere "the analysis proposes no X in row 2, Y in row 3"
}

# Esc, and the program's end with exit code 0.
beende_mit_esc() {
  xdotool key Escape
  warte 30 "Esc ends the program" prozess_weg "$dialog"
  local status=0
  wait "$dialog" || status=$?
  dialog=
  ((status == 0)) || scheitere "the program ended with exit code $status"
}

# --- the X server, the Wine prefix ------------------------------------------

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$ARBEIT/display" \
  2>"$ARBEIT/xvfb.log" &
xvfb=$!
ende=$((SECONDS + 30))
until [[ -s $ARBEIT/display ]]; do
  if ! kill -0 "$xvfb" 2>/dev/null || ((SECONDS >= ende)); then
    cat "$ARBEIT/xvfb.log" >&2
    xvfb=
    scheitere "Xvfb did not start"
  fi
  sleep 0.1
done
export DISPLAY=":$(head -n 1 "$ARBEIT/display")"

timeout 120 wineboot -i >"$ARBEIT/wineboot.log" 2>&1 || scheitere "wineboot failed"
# Every program in the virtual desktop "Default" of the screen's size.
timeout 30 wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 &&
  timeout 30 wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f \
    >/dev/null 2>&1 || scheitere "the virtual desktop could not be set"
# The desktop takes the setting when the Wine session starts anew; from
# then on one Wine server serves every program of the test.
timeout 30 wineserver -k
timeout 30 wineserver -w
wineserver -p

mkdir -p "$ORDNER"
cp "$QUELLE/examples/beispiel.pp" "$(unix_pfad "$GK")"

# --- the dialog -------------------------------------------------------------

starte_dialog
tippe_in 1000 "$GK"
xdotool key alt+a
analyse_gemeldet
# Each label moved away from the proposal by a click and back; the line
# under the map follows: the point numbers as Rechtswert lie in no grid.
warte 10 "the map shows the proposal's points" text_ist 1012 \
  "12 Punkte gezeigt, alle in Deutschland."
weise_zu 1 1 'X||Y||'
warte 10 "the map shows field 1 as Rechtswert outside Germany" text_ist 1012 \
  "12 von 12 Punkten liegen außerhalb Deutschlands."
weise_zu 1 2 '|X|Y||'
weise_zu 2 4 '|X||Y|'
weise_zu 2 3 '|X|Y||'
warte 10 "the map shows the points in Germany again" text_ist 1012 \
  "12 Punkte gezeigt, alle in Deutschland."

text_ist 1008 GRS80 || scheitere '"Ellipsoid:" does not show GRS80 at the start'
umrechnen "$BL_GRS80" GRS80
vergleiche_mit_cli "$BL_GRS80" -x 2 -y 3

waehle_eintrag 1008 1
warte 10 '"Ellipsoid:" shows WGS84' text_ist 1008 WGS84
umrechnen "$BL_WGS84" WGS84
vergleiche_mit_cli "$BL_WGS84" -x 2 -y 3 -e WGS84
tr -d '\r' <"$(unix_pfad "$BL_WGS84")" | cmp - "$QUELLE/tests/cli/erwartet/beispiel_wgs84.bl" ||
  scheitere "the WGS84 BL file, with LF, differs from tests/cli/erwartet/beispiel_wgs84.bl"
# The map's view, zoomed in on the run's points and out again.
klicke_steuerelement 1013
warte 10 '"Ausschnitt" zooms in and becomes "ganz Deutschland"' text_ist 1013 "ganz Deutschland"
klicke_steuerelement 1013
warte 10 '"ganz Deutschland" zooms out and becomes "Ausschnitt"' text_ist 1013 "Ausschnitt"

# The trace log, written into the profile folder at each run's end.
protokoll="$WINEPREFIX/drive_c/users/$USER/zekomat.txt"
[[ -f $protokoll ]] || scheitere "no trace log zekomat.txt in the profile folder C:\\users\\$USER"
for zeile in "m_sIN=$GK" "m_sBL=$BL_GRS80" "m_sBL=$BL_WGS84"; do
  tr -d '\r' <"$protokoll" | grep -qxF "$zeile" ||
    scheitere "the trace log $protokoll has no line $zeile"
done

if [[ -n $bild ]]; then
  # Without the mouse over the dialog: no tooltip.
  xdotool mousemove 1000 740
  warte 10 "the tooltips go" klasse_weg tooltips_class32
  id=$(xdotool search --name '^ZEKOMAT$' | head -n 1)
  mkdir -p "$(dirname "$bild")"
  xwd -id "$id" -silent | xwdtopnm 2>/dev/null | pnmtopng -compression 9 >"$bild" ||
    scheitere "no screenshot of the dialog"
  echo "written: $bild"
fi

# A GeoPackage, by the BL file's extension: the machine's ogrinfo finds the
# example's 12 points in the layer named after the file.
umrechnen "$BL_GPKG" WGS84
ogrinfo -ro -so "$(unix_pfad "$BL_GPKG")" "Länge Breite" 2>&1 | grep -qx 'Feature Count: 12' ||
  scheitere "the dialog's GeoPackage $BL_GPKG has no layer of 12 points"
# The BL chooser offers the BL text and the files for GIS programs, as on
# Linux; Esc closes it.
klicke_steuerelement 1006
warte 10 'the BL chooser opens' fenster_da "BL-Datei auswählen"
typen=$(dateitypen "BL-Datei auswählen")
[[ $typen == "$BL_DATEITYPEN" ]] ||
  scheitere "the BL chooser offers the file types"$'\n'"$typen"$'\n'"not"$'\n'"$BL_DATEITYPEN"
xdotool key Escape
warte 10 'Esc closes the BL chooser' fenster_weg "BL-Datei auswählen"

xdotool key alt+space
warte 10 "Alt+Space opens the system menu" klasse_da '#32768'
xdotool key i
warte 10 '"Info über ZEKOMAT..." opens the about box' fenster_da "Info über ZEKOMAT"
# The whole text of a static control: "Version 1.0" is not "Version 1.0.0.1".
fenster "Info über ZEKOMAT" |
  awk -F '\t' -v text="ZEKOMAT, Version $VERSION" '$9 == text { da = 1 } END { exit !da }' ||
  scheitere "the about box does not name the version $VERSION"
xdotool key Return
warte 10 "Enter closes the about box" fenster_weg "Info über ZEKOMAT"

beende_mit_esc

# A GK file named on the command line is analysed at the start.
starte_dialog "$GK"
analyse_gemeldet
text_ist 1000 "$GK" || scheitere '"GK-File:" does not show the file of the command line'
beende_mit_esc

trap - EXIT
aufraeumen
rm -rf "$ARBEIT"
echo "dialog test passed"
