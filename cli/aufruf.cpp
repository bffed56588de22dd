#include "cli/aufruf.h"

#include <charconv>
#include <set>

#include "plattform/dateien.h"

namespace zekomat::cli {
namespace {

// What the arguments have given so far.
struct Einlesung {
  Aufruf aufruf;
  std::optional<Ausgabeformat> erzwungen;  // --format
  std::vector<std::string> dateien;
};

// An option's value; none where the arguments end before it.
using Wert = std::optional<std::string>;

// One option, as the parser takes it and the usage text shows it. One with
// a value is taken as "-x 3", "-x3", "--rechtswert 3" and "--rechtswert=3"
// and counts once; one without it only as its names, as often as given.
struct Option {
  const char* kurz;   // null if there is no short form
  const char* lang;
  const char* wert;   // the value's name in the usage text; null: takes none
  std::string hilfe;  // the usage text's lines behind the names
  // Takes the value into the call; false, with `fehler`, for a wrong one.
  bool (*lies)(const Wert& wert, Einlesung& einlesung, std::string& fehler);
  const char* auch = nullptr;  // another long form, not in the usage text
};

// The names of a table's rows in its order, as "A, B und C" (`letzter`
// " und ") or "A|B|C" (both "|").
template <typename Zeile, std::size_t n>
std::string Aufzaehlung(const Zeile (&zeilen)[n], const char* const Zeile::*name,
                        const char* trenner, const char* letzter) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) text += i + 1 == n ? letzter : trenner;
    text += zeilen[i].*name;
  }
  return text;
}

// The ways of finding fields that --trennzeichen names, in any letter case.
struct Trennname {
  const char* text;
  Trennung trennung;
};
constexpr Trennname kTrennnamen[] = {{"TAB", Trennung::Tabulator},
                                     {"SEMIKOLON", Trennung::Semikolon},
                                     {"KOMMA", Trennung::JedesKomma},
                                     {"LEER", Trennung::Leerzeichen},
                                     {"SPALTEN", Trennung::Spalten}};

// The whole text must be one int of at least 1. from_chars takes no leading blank or plus sign,
// "3x" leaves ptr short of the end, "0" and "-2" fail the lower bound, and a number too large for
// int comes back as an error. The thread count of -j is read here too.
std::optional<int> LeseFeldnummer(const std::string& text) {
  int wert = 0;
  const char* ende = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), ende, wert);
  if (ec != std::errc() || ptr != ende || wert < 1) return std::nullopt;
  return wert;
}

// `name` with its article: "den Rechtswert", "die Punktnummer".
bool LeseFeldoption(const Wert& wert, const char* name, std::optional<int>& feld,
                    std::string& fehler) {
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

// -e: a route this build contains.
bool LeseRoute(const Wert& wert, Einlesung& einlesung, std::string& fehler) {
  const Route* route = wert ? RouteNachName(*wert) : nullptr;
  if (route == nullptr) {
    fehler = wert ? "Unbekanntes Ellipsoid \"" + *wert + "\": erlaubt sind " +
                        Aufzaehlung(kRouten, &Route::name, ", ", " und ") + "."
                  : "Die Option -e braucht ein Ellipsoid: " +
                        Aufzaehlung(kRouten, &Route::name, ", ", " oder ") + ".";
    return false;
  }
  einlesung.aufruf.route = route;
  return true;
}

bool LeseThreads(const Wert& wert, Einlesung& einlesung, std::string& fehler) {
  const std::optional<int> anzahl = wert ? LeseFeldnummer(*wert) : std::nullopt;
  if (!anzahl) {
    fehler = "Die Option -j braucht eine Anzahl von Threads (eine ganze Zahl ab 1).";
    return false;
  }
  if (static_cast<unsigned>(*anzahl) > HoechstensThreads()) {
    fehler = "Zu viele Threads (-j): mehr als vier je Prozessorkern, höchstens 64, helfen nicht.";
    return false;
  }
  einlesung.aufruf.threads = static_cast<unsigned>(*anzahl);
  return true;
}

bool LeseTrennung(const Wert& wert, Einlesung& einlesung, std::string& fehler) {
  for (const Trennname& name : kTrennnamen)
    if (wert && GleichOhneFall(*wert, name.text)) {
      einlesung.aufruf.trennung = name.trennung;
      return true;
    }
  fehler = wert ? "Unbekanntes Trennzeichen \"" + *wert + "\": erlaubt sind " +
                      Aufzaehlung(kTrennnamen, &Trennname::text, ", ", " und ") + "."
                : "Die Option --trennzeichen braucht einen Wert: " +
                      Aufzaehlung(kTrennnamen, &Trennname::text, ", ", " oder ") + ".";
  return false;
}

bool LeseFormat(const Wert& wert, Einlesung& einlesung, std::string& fehler) {
  einlesung.erzwungen = wert ? FormatNachName(*wert) : std::nullopt;
  if (!einlesung.erzwungen)
    fehler = wert ? "Unbekanntes Format \"" + *wert +
                        "\": erlaubt sind GPKG, GeoJSON, KML, GPX, CSV, \"ESRI Shapefile\" und BL."
                  : "Die Option --format braucht einen Wert: GPKG, GeoJSON, KML, GPX, CSV, "
                    "\"ESRI Shapefile\" oder BL.";
  return einlesung.erzwungen.has_value();
}

bool LeseProtokoll(const Wert& wert, Einlesung& einlesung, std::string& fehler) {
  if (!wert || wert->empty()) {
    fehler = "Die Option --protokoll braucht einen Dateinamen.";
    return false;
  }
  einlesung.aufruf.protokoll = wert;
  return true;
}

// Where the usage text says the grid BeTA2007 comes from: on Windows the
// zip's folder of PROJ's data, which PROJ looks for beside the programs'.
#if defined(_WIN32)
constexpr char kGitterHerkunft[] =
    "Gitter BeTA2007 (PROJ; der Ordner share\\proj\n"
    "aus dem ZIP-Archiv neben dem Ordner bin);\n";
#else
constexpr char kGitterHerkunft[] = "Gitter BeTA2007 (PROJ, Paket proj-data);\n";
#endif

// Every option, in the order of the usage text.
const std::vector<Option>& Optionen() {
  static const std::vector<Option> optionen = {
      {"-x", "--rechtswert", "N", "Feld N enthält den Rechtswert",
       [](const Wert& w, Einlesung& e, std::string& f) {
         return LeseFeldoption(w, "den Rechtswert", e.aufruf.rechtswert_feld, f);
       }},
      {"-y", "--hochwert", "M", "Feld M enthält den Hochwert",
       [](const Wert& w, Einlesung& e, std::string& f) {
         return LeseFeldoption(w, "den Hochwert", e.aufruf.hochwert_feld, f);
       }},
      {"-n", "--punktnummer", "K",
       "Feld K enthält die Punktnummer; sie steht vor\n"
       "Länge und Breite jeder Zeile",
       [](const Wert& w, Einlesung& e, std::string& f) {
         return LeseFeldoption(w, "die Punktnummer", e.aufruf.nummer_feld, f);
       }},
      {"-e", "--ellipsoid", "NAME",
       std::string("Zielellipsoid GRS80 (Vorgabe) oder WGS84;\n"
                   "Bessel: ohne Datumsübergang;\n"
                   "ETRS89: amtliche Transformation mit dem\n") +
           kGitterHerkunft +
           "UTM32, UTM33: ebenso, nach ETRS89/UTM Zone\n"
           "32 oder 33 (Ostwert und Nordwert in Metern)",
       LeseRoute},
      {nullptr, "--zonenkennung", nullptr,
       "bei UTM32 und UTM33 den Ostwert mit der\n"
       "Zonennummer davor schreiben (32512345.678)",
       [](const Wert&, Einlesung& e, std::string&) {
         e.aufruf.zonenkennung = true;
         return true;
       }},
      {nullptr, "--protokoll", "DATEI", "Ablaufprotokoll in DATEI schreiben", LeseProtokoll},
      {"-j", "--threads", "N", "mit N Threads umrechnen (Vorgabe: einer je Prozessorkern)",
       LeseThreads},
      {nullptr, "--trennzeichen", "ART",
       "die Felder nur so suchen: durch TAB, SEMIKOLON,\n"
       "KOMMA oder LEER (Leerzeichen) getrennt, oder in\n"
       "SPALTEN (spaltenbündig); ohne die Option\n"
       "entscheidet die Analyse",
       LeseTrennung},
      {nullptr, "--format", "NAME",
       std::string("die BL-DATEI in diesem Format schreiben: GPKG\n"
                   "(GeoPackage), GeoJSON, KML, GPX, CSV, \"ESRI\n"
                   "Shapefile\" oder BL (Text); ohne die Option nach\n"
                   "ihrer Endung: .gpkg, .geojson, .kml, .gpx, .csv,\n"
                   ".shp, jede andere: BL") +
           (GisDateienEnthalten() ? ""
                                  : "\n(die Formate für GIS-Programme\n"
                                    "sind in diesem Programm nicht\n"
                                    "enthalten)"),
       LeseFormat},
      {"-h", "--help", nullptr, "diese Hilfe",
       [](const Wert&, Einlesung& e, std::string&) {
         e.aufruf.hilfe = true;
         return true;
       },
       "--hilfe"},
  };
  return optionen;
}

// True if argumente[i] is the option; its value goes into `wert` (taken from
// the next argument where needed, then i moves on).
bool PasstOption(const Option& option, const std::vector<std::string>& argumente,
                 std::size_t& i, Wert& wert) {
  const std::string& arg = argumente[i];
  const auto ist = [&](const char* name) { return name != nullptr && arg == name; };
  const bool genau = ist(option.lang) || ist(option.kurz) || ist(option.auch);
  if (option.wert == nullptr) return genau;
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
  if (!genau) return false;
  wert.reset();
  if (i + 1 < argumente.size()) wert = argumente[++i];
  return true;
}

// Every option with a value counts once: a second one is wrong usage, not
// an override.
bool ErstesMal(const Option& option, std::set<std::string>& gesehen, std::string& fehler) {
  if (option.wert == nullptr || gesehen.insert(option.lang).second) return true;
  fehler = std::string("Die Option ") + (option.kurz != nullptr ? option.kurz : option.lang) +
           " ist mehrfach angegeben.";
  return false;
}

// The option argumente[i] and its value.
bool LeseOption(const std::vector<std::string>& argumente, std::size_t& i,
                std::set<std::string>& gesehen, Einlesung& einlesung, std::string& fehler) {
  for (const Option& option : Optionen()) {
    Wert wert;
    if (PasstOption(option, argumente, i, wert))
      return ErstesMal(option, gesehen, fehler) && option.lies(wert, einlesung, fehler);
  }
  fehler = "Unbekannte Option \"" + argumente[i] + "\".";
  return false;
}

// The options and the files in the order given; behind "--" only files.
bool LeseArgumente(const std::vector<std::string>& argumente, Einlesung& einlesung,
                   std::string& fehler) {
  std::set<std::string> gesehen;
  bool nur_dateien = false;
  for (std::size_t i = 0; i < argumente.size(); ++i) {
    const std::string& arg = argumente[i];
    if (nur_dateien || arg == "-" || arg.empty() || arg[0] != '-')
      einlesung.dateien.push_back(arg);
    else if (arg == "--")
      nur_dateien = true;
    else if (!LeseOption(argumente, i, gesehen, einlesung, fehler))
      return false;
  }
  return true;
}

// How the options of the fields, the format and the route go together: both
// of Rechtswert and Hochwert or neither, each field once, a point number
// and a format only with the conversion, the zone in front of the easting
// only on a UTM route.
bool PruefeZusammenspiel(const Einlesung& einlesung, std::string& fehler) {
  const Aufruf& aufruf = einlesung.aufruf;
  if (aufruf.rechtswert_feld.has_value() != aufruf.hochwert_feld.has_value())
    fehler = "Für die Umrechnung werden beide Felder gebraucht: -x (Rechtswert) und -y (Hochwert).";
  else if (aufruf.umrechnen() && aufruf.rechtswert_feld == aufruf.hochwert_feld)
    fehler = "Rechtswert und Hochwert müssen in verschiedenen Feldern stehen.";
  else if (aufruf.nummer_feld && !aufruf.umrechnen())
    fehler = "Eine Punktnummer (-n) gibt es nur bei der Umrechnung (-x und -y).";
  else if (einlesung.erzwungen && !aufruf.umrechnen())
    fehler = "Ein Ausgabeformat (--format) gibt es nur bei der Umrechnung (-x und -y).";
  else if (aufruf.nummer_feld && (aufruf.nummer_feld == aufruf.rechtswert_feld ||
                                  aufruf.nummer_feld == aufruf.hochwert_feld))
    fehler = "Die Punktnummer muss in einem anderen Feld stehen als Rechtswert und Hochwert.";
  else if (aufruf.zonenkennung && !aufruf.route->utm())
    fehler = "Eine Zonenkennung (--zonenkennung) gibt es nur bei der Umrechnung nach UTM "
             "(-e UTM32 oder -e UTM33).";
  else
    return true;
  return false;
}

// The GK file and, for the conversion, the BL file, and with it the format
// of the output: --format, else the BL file's extension.
bool NimmDateien(Einlesung& einlesung, std::string& fehler) {
  Aufruf& aufruf = einlesung.aufruf;
  const std::vector<std::string>& dateien = einlesung.dateien;
  if (dateien.empty()) {
    fehler = "Es fehlt die GK-Datei.";
    return false;
  }
  if (dateien.size() > (aufruf.umrechnen() ? 2u : 1u)) {
    fehler = aufruf.umrechnen()
                 ? "Zu viele Dateien: erwartet werden GK-DATEI und höchstens eine BL-DATEI."
                 : "Eine BL-Datei gibt es nur bei der Umrechnung (-x und -y).";
    return false;
  }
  aufruf.gk_datei = dateien[0];
  if (dateien.size() == 2 && dateien[1] != "-") aufruf.bl_datei = dateien[1];
  aufruf.format = einlesung.erzwungen ? *einlesung.erzwungen
                  : aufruf.bl_datei   ? FormatNachDateiname(*aufruf.bl_datei)
                                      : Ausgabeformat::Bl;
  return true;
}

// Whether the output can be written as asked: a format that standard output
// takes, one this build contains, a trace log that is neither of the files.
bool PruefeAusgabe(const Aufruf& aufruf, std::string& fehler) {
  if (!aufruf.bl_datei && !IstTextformat(aufruf.format)) {
    fehler = std::string("Das Format ") + FormatName(aufruf.format) +
             " kann nicht auf die Standardausgabe geschrieben werden: bitte eine BL-DATEI "
             "angeben.";
    return false;
  }
  if (aufruf.protokoll && (IstDieselbeDatei(*aufruf.protokoll, aufruf.gk_datei) ||
                           (aufruf.bl_datei && IstDieselbeDatei(*aufruf.protokoll, *aufruf.bl_datei)))) {
    fehler = "Die Protokolldatei darf weder die GK-Datei noch die BL-Datei sein.";
    return false;
  }
  return true;
}

// Whether this build contains the route and the format the call asks for.
bool PruefeEnthalten(const Aufruf& aufruf, std::string& fehler) {
  if (!aufruf.route->enthalten())
    fehler = aufruf.route->fehlt;
  else if (aufruf.format != Ausgabeformat::Bl && !GisDateienEnthalten())
    fehler =
        "Dateien für GIS-Programme (GPKG, GeoJSON, KML, GPX, CSV, \"ESRI Shapefile\") sind "
        "in diesem Programm nicht enthalten.";
  else
    return true;
  return false;
}

// An option's lines in the usage text: its names, then its help from the
// 25th column on, below them where they reach it.
std::string Hilfezeilen(const Option& option) {
  constexpr std::size_t kSpalte = 24;
  std::string zeilen =
      "  " + (option.kurz != nullptr ? option.kurz + std::string(", ") : "    ") + option.lang;
  if (option.wert != nullptr) zeilen += std::string(" ") + option.wert;
  if (zeilen.size() < kSpalte)
    zeilen.append(kSpalte - zeilen.size(), ' ');
  else
    zeilen += "\n" + std::string(kSpalte, ' ');
  for (const char c : option.hilfe) {
    zeilen += c;
    if (c == '\n') zeilen.append(kSpalte, ' ');
  }
  return zeilen + "\n";
}

}  // namespace

std::optional<Aufruf> LeseAufruf(const std::vector<std::string>& argumente, Aufruffehler& fehler) {
  Einlesung einlesung;
  if (!LeseArgumente(argumente, einlesung, fehler.text)) return std::nullopt;
  if (einlesung.aufruf.hilfe) return einlesung.aufruf;
  if (!PruefeZusammenspiel(einlesung, fehler.text) || !NimmDateien(einlesung, fehler.text) ||
      !PruefeAusgabe(einlesung.aufruf, fehler.text))
    return std::nullopt;
  fehler.mit_hilfetext = PruefeEnthalten(einlesung.aufruf, fehler.text);
  if (!fehler.mit_hilfetext) return std::nullopt;
  return einlesung.aufruf;
}

std::string Hilfetext(const std::string& p) {
  std::string optionen;
  for (const Option& option : Optionen()) optionen += Hilfezeilen(option);
  return "Aufruf:\n"
         "  " + p + " [--protokoll DATEI] GK-DATEI\n"
         "      Spaltenanalyse: zeigt die Felder der GK-Datei mit dem Text der\n"
         "      ersten Datenzeile und ihrem Namen (aus der Kopfzeile, sonst FeldN).\n"
         "  " + p + " -x N -y M [-n K] [-e " + Aufzaehlung(kRouten, &Route::name, "|", "|") +
         "]\n"
         "      [--zonenkennung] [--format NAME] [--protokoll DATEI] GK-DATEI [BL-DATEI]\n"
         "      Umrechnung der Gauß-Krüger-Koordinaten (Bessel) in Länge und Breite\n"
         "      oder in UTM-Koordinaten.\n"
         "\n"
         "Optionen:\n" +
         optionen +
         "\n"
         "Ohne BL-DATEI oder mit \"-\" geht das Ergebnis auf die Standardausgabe:\n"
         "je Datenzeile eine Zeile \"Länge Breite\" in Dezimalgrad, mit -n\n"
         "\"Punktnummer Länge Breite\"; nach UTM \"Ostwert Nordwert\" in Metern mit\n"
         "drei Nachkommastellen. Die Formate für GIS-Programme haben je\n"
         "Datenzeile einen Punkt mit der Punktnummer (nr) und den übrigen Feldern.\n"
         "\n"
         "Rückgabewert: 0 alles umgerechnet, 1 falscher Aufruf, 2 Analyse\n"
         "abgebrochen, Datei nicht lesbar oder schreibbar oder Feld nicht\n"
         "vorhanden, 3 umgerechnet, aber Zeilen mit * markiert oder hinter\n"
         "einem Dateiende-Zeichen (Strg-Z) nicht gelesen.\n";
}

}  // namespace zekomat::cli
