#include "cli/aufruf.h"

#include <charconv>
#include <set>

#include "ausgabe/gisdatei.h"
#include "plattform/dateien.h"
#include "umrechnung/threads.h"

namespace zekomat::cli {
namespace {

std::optional<int> LeseFeldnummer(const std::string& text) {
  int wert = 0;
  const char* ende = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), ende, wert);
  if (ec != std::errc() || ptr != ende || wert < 1) return std::nullopt;
  return wert;
}

// One option with a value: "-x 3", "-x3", "--rechtswert 3", "--rechtswert=3".
struct Option {
  const char* kurz;  // null if there is no short form
  const char* lang;
};

const Option kRechtswert{"-x", "--rechtswert"};
const Option kHochwert{"-y", "--hochwert"};
const Option kNummer{"-n", "--punktnummer"};
const Option kEllipsoid{"-e", "--ellipsoid"};
const Option kProtokoll{nullptr, "--protokoll"};
const Option kThreads{"-j", "--threads"};
const Option kTrennzeichen{nullptr, "--trennzeichen"};
const Option kFormat{nullptr, "--format"};

// The way of finding fields that --trennzeichen names, in any letter case.
std::optional<Trennung> LeseTrennung(const std::string& wert) {
  struct Name {
    const char* text;
    Trennung trennung;
  };
  static constexpr Name kNamen[] = {{"TAB", Trennung::Tabulator},
                                    {"SEMIKOLON", Trennung::Semikolon},
                                    {"KOMMA", Trennung::JedesKomma},
                                    {"LEER", Trennung::Leerzeichen},
                                    {"SPALTEN", Trennung::Spalten}};
  for (const Name& name : kNamen)
    if (GleichOhneFall(wert, name.text)) return name.trennung;
  return std::nullopt;
}

// True if argumente[i] is the option; its value goes into `wert` (taken from
// the next argument where needed, then i moves on).
bool PasstOption(const Option& option, const std::vector<std::string>& argumente,
                 std::size_t& i, std::optional<std::string>& wert) {
  const std::string& arg = argumente[i];
  const std::string lang = option.lang;
  if (arg.compare(0, lang.size() + 1, lang + "=") == 0) {
    wert = arg.substr(lang.size() + 1);
    return true;
  }
  const bool kurz_mit_wert = option.kurz != nullptr && arg.size() > 2 &&
                             arg.compare(0, 2, option.kurz) == 0;
  if (kurz_mit_wert) {
    wert = arg.substr(2);
    return true;
  }
  if (arg != lang && (option.kurz == nullptr || arg != option.kurz)) return false;
  wert.reset();
  if (i + 1 < argumente.size()) wert = argumente[++i];
  return true;
}

// Every option counts once: a second one is wrong usage, not an override.
bool ErstesMal(const Option& option, std::set<std::string>& gesehen, std::string& fehler) {
  if (gesehen.insert(option.lang).second) return true;
  fehler = std::string("Die Option ") + (option.kurz != nullptr ? option.kurz : option.lang) +
           " ist mehrfach angegeben.";
  return false;
}

// `name` with its article: "den Rechtswert", "die Punktnummer".
bool LeseFeldoption(const std::optional<std::string>& wert, const char* name,
                    std::optional<int>& feld, std::string& fehler) {
  if (!wert) {
    fehler = std::string("Die Option für ") + name + " braucht eine Feldnummer.";
    return false;
  }
  feld = LeseFeldnummer(*wert);
  if (!feld)
    fehler = std::string("Ungültige Feldnummer für ") + name + ": \"" + *wert +
             "\" (erwartet wird eine ganze Zahl ab 1).";
  return feld.has_value();
}

// "A, B und C" (`letzter` " und "), "A|B|C" (both "|").
std::string Aufzaehlung(const std::vector<const char*>& namen, const char* trenner,
                        const char* letzter) {
  std::string text;
  for (std::size_t i = 0; i < namen.size(); ++i) {
    if (i > 0) text += i + 1 == namen.size() ? letzter : trenner;
    text += namen[i];
  }
  return text;
}

// The names -e takes, in the order of the routes.
std::vector<const char*> RoutenNamen() {
  std::vector<const char*> namen;
  for (const Route& route : kRouten) namen.push_back(route.name);
  return namen;
}

// -e: a route this build contains.
bool LeseRoute(const std::optional<std::string>& wert, Aufruf& aufruf, std::string& fehler) {
  const Route* route = wert ? RouteNachName(*wert) : nullptr;
  if (route == nullptr) {
    fehler = wert ? "Unbekanntes Ellipsoid \"" + *wert + "\": erlaubt sind " +
                        Aufzaehlung(RoutenNamen(), ", ", " und ") + "."
                  : "Die Option -e braucht ein Ellipsoid: " +
                        Aufzaehlung(RoutenNamen(), ", ", " oder ") + ".";
    return false;
  }
  if (!route->enthalten()) {
    fehler = route->fehlt;
    return false;
  }
  aufruf.route = route;
  return true;
}

}  // namespace

std::optional<Aufruf> LeseAufruf(const std::vector<std::string>& argumente,
                                 std::string& fehler) {
  Aufruf aufruf;
  std::optional<Ausgabeformat> erzwungen;  // --format
  std::vector<std::string> dateien;
  std::set<std::string> gesehen;
  bool nur_dateien = false;
  for (std::size_t i = 0; i < argumente.size(); ++i) {
    const std::string& arg = argumente[i];
    std::optional<std::string> wert;
    if (nur_dateien || arg == "-" || arg.empty() || arg[0] != '-') {
      dateien.push_back(arg);
    } else if (arg == "--") {
      nur_dateien = true;
    } else if (arg == "-h" || arg == "--help" || arg == "--hilfe") {
      aufruf.hilfe = true;
    } else if (PasstOption(kRechtswert, argumente, i, wert)) {
      if (!ErstesMal(kRechtswert, gesehen, fehler)) return std::nullopt;
      if (!LeseFeldoption(wert, "den Rechtswert", aufruf.rechtswert_feld, fehler))
        return std::nullopt;
    } else if (PasstOption(kHochwert, argumente, i, wert)) {
      if (!ErstesMal(kHochwert, gesehen, fehler)) return std::nullopt;
      if (!LeseFeldoption(wert, "den Hochwert", aufruf.hochwert_feld, fehler))
        return std::nullopt;
    } else if (PasstOption(kNummer, argumente, i, wert)) {
      if (!ErstesMal(kNummer, gesehen, fehler)) return std::nullopt;
      if (!LeseFeldoption(wert, "die Punktnummer", aufruf.nummer_feld, fehler))
        return std::nullopt;
    } else if (PasstOption(kEllipsoid, argumente, i, wert)) {
      if (!ErstesMal(kEllipsoid, gesehen, fehler)) return std::nullopt;
      if (!LeseRoute(wert, aufruf, fehler)) return std::nullopt;
    } else if (PasstOption(kThreads, argumente, i, wert)) {
      if (!ErstesMal(kThreads, gesehen, fehler)) return std::nullopt;
      const std::optional<int> anzahl = wert ? LeseFeldnummer(*wert) : std::nullopt;
      if (!anzahl) {
        fehler = "Die Option -j braucht eine Anzahl von Threads (eine ganze Zahl ab 1).";
        return std::nullopt;
      }
      if (static_cast<unsigned>(*anzahl) > HoechstensThreads()) {
        fehler = "Zu viele Threads (-j): mehr als vier je Prozessorkern, höchstens 64, "
                 "helfen nicht.";
        return std::nullopt;
      }
      aufruf.threads = static_cast<unsigned>(*anzahl);
    } else if (PasstOption(kTrennzeichen, argumente, i, wert)) {
      if (!ErstesMal(kTrennzeichen, gesehen, fehler)) return std::nullopt;
      aufruf.trennung = wert ? LeseTrennung(*wert) : std::nullopt;
      if (!aufruf.trennung) {
        fehler = wert ? "Unbekanntes Trennzeichen \"" + *wert +
                            "\": erlaubt sind TAB, SEMIKOLON, KOMMA, LEER und SPALTEN."
                      : "Die Option --trennzeichen braucht einen Wert: TAB, SEMIKOLON, "
                        "KOMMA, LEER oder SPALTEN.";
        return std::nullopt;
      }
    } else if (PasstOption(kFormat, argumente, i, wert)) {
      if (!ErstesMal(kFormat, gesehen, fehler)) return std::nullopt;
      erzwungen = wert ? FormatNachName(*wert) : std::nullopt;
      if (!erzwungen) {
        fehler = wert ? "Unbekanntes Format \"" + *wert +
                            "\": erlaubt sind GPKG, GeoJSON, KML, GPX, CSV, "
                            "\"ESRI Shapefile\" und BL."
                      : "Die Option --format braucht einen Wert: GPKG, GeoJSON, KML, GPX, "
                        "CSV, \"ESRI Shapefile\" oder BL.";
        return std::nullopt;
      }
    } else if (PasstOption(kProtokoll, argumente, i, wert)) {
      if (!ErstesMal(kProtokoll, gesehen, fehler)) return std::nullopt;
      if (!wert || wert->empty()) {
        fehler = "Die Option --protokoll braucht einen Dateinamen.";
        return std::nullopt;
      }
      aufruf.protokoll = wert;
    } else {
      fehler = "Unbekannte Option \"" + arg + "\".";
      return std::nullopt;
    }
  }
  if (aufruf.hilfe) return aufruf;

  if (aufruf.rechtswert_feld.has_value() != aufruf.hochwert_feld.has_value()) {
    fehler = "Für die Umrechnung werden beide Felder gebraucht: -x (Rechtswert) und -y (Hochwert).";
    return std::nullopt;
  }
  if (aufruf.umrechnen() && aufruf.rechtswert_feld == aufruf.hochwert_feld) {
    fehler = "Rechtswert und Hochwert müssen in verschiedenen Feldern stehen.";
    return std::nullopt;
  }
  if (aufruf.nummer_feld && !aufruf.umrechnen()) {
    fehler = "Eine Punktnummer (-n) gibt es nur bei der Umrechnung (-x und -y).";
    return std::nullopt;
  }
  if (erzwungen && !aufruf.umrechnen()) {
    fehler = "Ein Ausgabeformat (--format) gibt es nur bei der Umrechnung (-x und -y).";
    return std::nullopt;
  }
  if (aufruf.nummer_feld &&
      (aufruf.nummer_feld == aufruf.rechtswert_feld || aufruf.nummer_feld == aufruf.hochwert_feld)) {
    fehler = "Die Punktnummer muss in einem anderen Feld stehen als Rechtswert und Hochwert.";
    return std::nullopt;
  }
  if (dateien.empty()) {
    fehler = "Es fehlt die GK-Datei.";
    return std::nullopt;
  }
  const std::size_t erlaubt = aufruf.umrechnen() ? 2 : 1;
  if (dateien.size() > erlaubt) {
    fehler = aufruf.umrechnen()
                 ? "Zu viele Dateien: erwartet werden GK-DATEI und höchstens eine BL-DATEI."
                 : "Eine BL-Datei gibt es nur bei der Umrechnung (-x und -y).";
    return std::nullopt;
  }
  aufruf.gk_datei = dateien[0];
  if (dateien.size() == 2 && dateien[1] != "-") aufruf.bl_datei = dateien[1];
  aufruf.format = erzwungen ? *erzwungen
                  : aufruf.bl_datei ? FormatNachDateiname(*aufruf.bl_datei)
                                    : Ausgabeformat::Bl;
  if (!aufruf.bl_datei && !IstTextformat(aufruf.format)) {
    fehler = std::string("Das Format ") + FormatName(aufruf.format) +
             " kann nicht auf die Standardausgabe geschrieben werden: bitte eine BL-DATEI "
             "angeben.";
    return std::nullopt;
  }
  if (aufruf.format != Ausgabeformat::Bl && !GisDateienEnthalten()) {
    fehler = "Dateien für GIS-Programme (GPKG, GeoJSON, KML, GPX, CSV, \"ESRI Shapefile\") sind "
             "in diesem Programm nicht enthalten.";
    return std::nullopt;
  }
  if (aufruf.protokoll && (IstDieselbeDatei(*aufruf.protokoll, aufruf.gk_datei) ||
                           (aufruf.bl_datei && IstDieselbeDatei(*aufruf.protokoll, *aufruf.bl_datei)))) {
    fehler = "Die Protokolldatei darf weder die GK-Datei noch die BL-Datei sein.";
    return std::nullopt;
  }
  return aufruf;
}

std::string Hilfetext(const std::string& p) {
  return "Aufruf:\n"
         "  " + p + " [--protokoll DATEI] GK-DATEI\n"
         "      Spaltenanalyse: zeigt die Felder der GK-Datei mit dem Text der\n"
         "      ersten Datenzeile und ihrem Namen (aus der Kopfzeile, sonst FeldN).\n"
         "  " + p + " -x N -y M [-n K] [-e " + Aufzaehlung(RoutenNamen(), "|", "|") +
         "] [--format NAME]\n"
         "      [--protokoll DATEI] GK-DATEI [BL-DATEI]\n"
         "      Umrechnung der Gauß-Krüger-Koordinaten (Bessel) in Länge und Breite.\n"
         "\n"
         "Optionen:\n"
         "  -x, --rechtswert N    Feld N enthält den Rechtswert\n"
         "  -y, --hochwert M      Feld M enthält den Hochwert\n"
         "  -n, --punktnummer K   Feld K enthält die Punktnummer; sie steht vor\n"
         "                        Länge und Breite jeder Zeile\n"
         "  -e, --ellipsoid NAME  Zielellipsoid GRS80 (Vorgabe) oder WGS84;\n"
         "                        Bessel: ohne Datumsübergang;\n"
         "                        ETRS89: amtliche Transformation mit dem\n"
         "                        Gitter BeTA2007 (PROJ, Paket proj-data)\n"
         "      --protokoll DATEI Ablaufprotokoll in DATEI schreiben\n"
         "  -j, --threads N       mit N Threads umrechnen (Vorgabe: einer je Prozessorkern)\n"
         "      --trennzeichen ART\n"
         "                        die Felder nur so suchen: durch TAB, SEMIKOLON,\n"
         "                        KOMMA oder LEER (Leerzeichen) getrennt, oder in\n"
         "                        SPALTEN (spaltenbündig); ohne die Option\n"
         "                        entscheidet die Analyse\n"
         "      --format NAME     die BL-DATEI in diesem Format schreiben: GPKG\n"
         "                        (GeoPackage), GeoJSON, KML, GPX, CSV, \"ESRI\n"
         "                        Shapefile\" oder BL (Text); ohne die Option nach\n"
         "                        ihrer Endung: .gpkg, .geojson, .kml, .gpx, .csv,\n"
         "                        .shp, jede andere: BL\n" +
         std::string(GisDateienEnthalten() ? ""
                                           : "                        (die Formate für GIS-Programme\n"
                                             "                        sind in diesem Programm nicht\n"
                                             "                        enthalten)\n") +
         "  -h, --help            diese Hilfe\n"
         "\n"
         "Ohne BL-DATEI oder mit \"-\" geht das Ergebnis auf die Standardausgabe:\n"
         "je Datenzeile eine Zeile \"Länge Breite\" in Dezimalgrad, mit -n\n"
         "\"Punktnummer Länge Breite\". Die Formate für GIS-Programme haben je\n"
         "Datenzeile einen Punkt mit der Punktnummer (nr) und den übrigen Feldern.\n"
         "\n"
         "Rückgabewert: 0 alles umgerechnet, 1 falscher Aufruf, 2 Analyse\n"
         "abgebrochen, Datei nicht lesbar oder schreibbar oder Feld nicht\n"
         "vorhanden, 3 umgerechnet, aber Zeilen mit * markiert oder hinter\n"
         "einem Dateiende-Zeichen (Strg-Z) nicht gelesen.\n";
}

}  // namespace zekomat::cli
