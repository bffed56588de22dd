#include "ausgabe/gisdatei.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>
#include <system_error>

#include <cpl_error.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "ausgabe/temporaer.h"
#include "meldung/fehlergrund.h"
#include "plattform/dateien.h"
#include "plattform/signale.h"

namespace zekomat {
namespace {

namespace fs = std::filesystem;

// GDAL writes the text formats to /vsistdout/, which goes to the stream of
// a BlDatei.
constexpr char kGdalStrom[] = "/vsistdout/";

void RegistriereTreiber() {
  static std::once_flag einmal;
  std::call_once(einmal, GDALAllRegister);
}

// The number a six-decimal text of the BL file shows: the double nearest to
// it, so that the file holds exactly the BL file's numbers. Empty for "*"
// and any other text that is no finite number as a whole.
std::optional<double> Grad(std::string_view text) {
  double wert = 0;
  const char* ende = text.data() + text.size();
  const std::from_chars_result r = std::from_chars(text.data(), ende, wert);
  if (r.ec != std::errc() || r.ptr != ende || !std::isfinite(wert)) return std::nullopt;
  return wert;
}

constexpr char kErsatzzeichen[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

bool IstUtf8(const std::string& text) {
  return CPLIsUTF8(text.c_str(), static_cast<int>(text.size())) != 0;
}

// A text without NUL bytes, read as Windows-1252, in UTF-8.
std::string AusWindows1252(const std::string& text) {
  char* umgewandelt = CPLRecode(text.c_str(), "CP1252", CPL_ENC_UTF8);
  std::string utf8 = umgewandelt;
  CPLFree(umgewandelt);
  return utf8;
}

// `text` as NUL-terminated UTF-8, kept in `puffer`: as it is where it is
// UTF-8, else read as Windows-1252, the code page of Windows programs'
// text exports. GDAL takes C strings, which a NUL byte would end: each NUL
// becomes U+FFFD, the replacement character, and the text goes on behind
// it. The other control characters go to GDAL as they are; its writers
// keep them (GeoJSON as escapes), or leave them out where the format
// cannot hold them (KML, GPX).
const char* Utf8(std::string_view text, std::string& puffer) {
  puffer.assign(text.data(), text.size());
  if (puffer.find('\0') == std::string::npos) {
    if (!IstUtf8(puffer)) puffer = AusWindows1252(puffer);
    return puffer.c_str();
  }
  std::vector<std::string> stuecke;  // the texts between the NUL bytes
  bool utf8 = true;
  for (std::size_t anfang = 0;;) {
    const std::size_t nul = std::min(text.find('\0', anfang), text.size());
    stuecke.emplace_back(text.substr(anfang, nul - anfang));
    utf8 = utf8 && IstUtf8(stuecke.back());
    if (nul == text.size()) break;
    anfang = nul + 1;
  }
  puffer.clear();
  for (std::size_t i = 0; i < stuecke.size(); ++i) {
    if (i > 0) puffer += kErsatzzeichen;
    puffer += utf8 ? stuecke[i] : AusWindows1252(stuecke[i]);
  }
  return puffer.c_str();
}

// KML and GPX name each placemark or waypoint in a field "name".
const char* NummerName(Ausgabeformat format) {
  return format == Ausgabeformat::Kml || format == Ausgabeformat::Gpx ? "name" : "nr";
}

// Names the format keeps for itself: the columns of the record number and
// the geometry of a GeoPackage, the coordinate columns of a CSV file.
std::vector<std::string> Vorbelegt(Ausgabeformat format) {
  if (format == Ausgabeformat::GeoPackage) return {"fid", "geom"};
  if (format == Ausgabeformat::Csv) return {"X", "Y"};
  return {};
}

// The first `bytes` bytes of the UTF-8 text at most, cut before a
// character that would not fit whole.
std::string_view Utf8Anfang(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t ende = bytes;
  while (ende > 0 && (static_cast<unsigned char>(text[ende]) & 0xC0) == 0x80) --ende;
  return text.substr(0, ende);
}

// A Shapefile's field names: 10 bytes.
constexpr std::size_t kDbfName = 10;

// `namen` in their order, each that `vergeben` or an earlier one has
// already, in any letter case, with "_2", "_3", … behind it; with
// `hoechstens`, each cut to that many bytes of UTF-8 first, and cut further
// where the number behind it needs the room.
std::vector<std::string> EindeutigeNamen(std::vector<std::string> vergeben,
                                         const std::vector<std::string>& namen,
                                         std::size_t hoechstens = std::string::npos) {
  const auto frei = [&vergeben](const std::string& name) {
    return std::none_of(vergeben.begin(), vergeben.end(),
                        [&name](const std::string& v) { return EQUAL(v.c_str(), name.c_str()); });
  };
  std::vector<std::string> eindeutig;
  for (const std::string& name : namen) {
    std::string neu(Utf8Anfang(name, hoechstens));
    for (int n = 2; !frei(neu); ++n) {
      const std::string hinten = "_" + std::to_string(n);
      const std::size_t platz = hoechstens > hinten.size() ? hoechstens - hinten.size() : 0;
      neu = std::string(Utf8Anfang(name, platz)) + hinten;
    }
    vergeben.push_back(neu);
    eindeutig.push_back(neu);
  }
  return eindeutig;
}

// The code point of the UTF-8 character at `text[i]`, whose length goes to
// `laenge`; the text is valid UTF-8.
char32_t Zeichen(std::string_view text, std::size_t i, std::size_t& laenge) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char erstes = byte(0);
  laenge = erstes < 0x80 ? 1 : erstes < 0xE0 ? 2 : erstes < 0xF0 ? 3 : 4;
  if (laenge == 1) return erstes;
  char32_t zeichen = erstes & (0x7F >> laenge);
  for (std::size_t k = 1; k < laenge; ++k) zeichen = (zeichen << 6) | (byte(k) & 0x3F);
  return zeichen;
}

// Whether XML lets an element's name begin with `c` (NameStartChar of XML
// 1.0, without the colon of namespaces).
bool XmlNamensanfang(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || c == 0x200C ||
         c == 0x200D || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) ||
         (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Whether XML lets `c` stand inside an element's name (NameChar).
bool XmlNamenszeichen(char32_t c) {
  return XmlNamensanfang(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

// A GPX file holds each attribute as an element named after it: `name`
// (UTF-8) with "_" for every character that no XML name may hold, and "_"
// before it where it would begin with a character no name may begin with,
// or with "xml", which XML keeps for itself. Several "_" in a row become
// one and none ends the name, so that it reads as the header's
// ("Höhe (m)": "Höhe_m").
std::string XmlName(std::string_view name) {
  std::string xml;
  const auto haenge_an = [&xml](std::string_view zeichen) {
    if (zeichen != "_" || xml.empty() || xml.back() != '_') xml.append(zeichen);
  };
  for (std::size_t i = 0, laenge = 0; i < name.size(); i += laenge) {
    const char32_t c = Zeichen(name, i, laenge);
    if (i == 0 && (!XmlNamensanfang(c) || EQUALN(name.data(), "xml", 3))) haenge_an("_");
    haenge_an(XmlNamenszeichen(c) ? name.substr(i, laenge) : "_");
  }
  while (xml.size() > 1 && xml.back() == '_') xml.pop_back();
  return xml.empty() ? "_" : xml;
}

// GDAL's KML writer puts a name into the attributes of SimpleField and
// SimpleData as it is: escaped here, so that the file stays well-formed and
// a reader finds the name itself; GDAL would drop a '"'. Control
// characters, which no XML text holds, become "_".
std::string KmlName(std::string_view name) {
  std::string kml;
  for (const char c : name) {
    switch (c) {
      case '&': kml += "&amp;"; break;
      case '<': kml += "&lt;"; break;
      case '>': kml += "&gt;"; break;
      case '"': kml += "&quot;"; break;
      default: kml += static_cast<unsigned char>(c) < 0x20 ? '_' : c;
    }
  }
  return kml;
}

// GDAL's GeoJSON writer writes a text that reads as a JSON array or object
// as that array or object (GDAL 3.6 has no option against it), and its GPX
// writer embeds a text that reads as XML as elements (and a comment as a
// comment, which readers pass over). Such a text goes to GDAL as a stand-in,
// a mark of the file's own with the text's number behind it, and the stream
// of the text formats gives the text in its place, escaped for the format.
struct Ersatz {
  Ausgabeformat format = Ausgabeformat::GeoJson;
  std::string marke;               // letters and digits, written by GDAL as they are
  std::vector<std::string> texte;  // the record's texts behind the stand-ins
};
constexpr std::size_t kErsatzStellen = 6;  // digits of a text's number behind the mark

// The stand-ins of the text format being written (one at a time, as
// /vsistdout/ is one for the process).
Ersatz* g_ersatz = nullptr;

bool BrauchtErsatz(Ausgabeformat format, const std::string& text) {
  if (text.size() < 2) return false;
  if (format == Ausgabeformat::GeoJson)
    return (text.front() == '[' && text.back() == ']') ||
           (text.front() == '{' && text.back() == '}');
  return format == Ausgabeformat::Gpx && text.front() == '<' && text.back() == '>';
}

// `text` as a JSON string's content or as XML character data. XML holds
// no control character but tab, line feed and carriage return: the others
// are left out, and a carriage return is written as a reference, which a
// reader does not turn into a line feed.
std::string Escaped(Ausgabeformat format, std::string_view text) {
  std::string e;
  for (const char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (format == Ausgabeformat::GeoJson) {
      switch (c) {
        case '"': e += "\\\""; break;
        case '\\': e += "\\\\"; break;
        case '\n': e += "\\n"; break;
        case '\r': e += "\\r"; break;
        case '\t': e += "\\t"; break;
        default:
          if (b < 0x20) {
            char u[8];
            std::snprintf(u, sizeof u, "\\u%04x", b);
            e += u;
          } else {
            e += c;
          }
      }
      continue;
    }
    switch (c) {
      case '&': e += "&amp;"; break;
      case '<': e += "&lt;"; break;
      case '>': e += "&gt;"; break;
      case '\r': e += "&#13;"; break;
      default:
        if (b >= 0x20 || c == '\t' || c == '\n') e += c;
    }
  }
  return e;
}

// The stream of the text formats: what GDAL writes, with each stand-in
// replaced by its text.
std::size_t SchreibeMitErsatz(const void* daten, std::size_t groesse, std::size_t anzahl,
                              std::FILE* strom) {
  const std::string_view text(static_cast<const char*>(daten), groesse * anzahl);
  const Ersatz* ersatz = g_ersatz;
  if (ersatz == nullptr || ersatz->texte.empty() || text.find(ersatz->marke) == text.npos)
    return std::fwrite(daten, groesse, anzahl, strom);
  std::string ausgabe;
  for (std::size_t pos = 0;;) {
    const std::size_t fund = text.find(ersatz->marke, pos);
    const std::size_t nummer_pos = fund + ersatz->marke.size();
    if (fund == text.npos || nummer_pos + kErsatzStellen > text.size()) {
      ausgabe.append(text.substr(pos));
      break;
    }
    ausgabe.append(text.substr(pos, fund - pos));
    std::size_t nummer = 0;
    std::from_chars(text.data() + nummer_pos, text.data() + nummer_pos + kErsatzStellen, nummer);
    if (nummer < ersatz->texte.size()) ausgabe += Escaped(ersatz->format, ersatz->texte[nummer]);
    pos = nummer_pos + kErsatzStellen;
  }
  return std::fwrite(ausgabe.data(), 1, ausgabe.size(), strom) == ausgabe.size() ? anzahl : 0;
}

// Formats that have no record without a point.
bool LaesstUngueltigeAus(Ausgabeformat format) {
  return format == Ausgabeformat::Kml || format == Ausgabeformat::Gpx ||
         format == Ausgabeformat::Shapefile;
}

CPLStringList DatensatzOptionen(Ausgabeformat format) {
  CPLStringList optionen;
  if (format == Ausgabeformat::Gpx) optionen.SetNameValue("GPX_USE_EXTENSIONS", "YES");
  return optionen;
}

CPLStringList EbenenOptionen(Ausgabeformat format, const GisAufbau& aufbau) {
  CPLStringList optionen;
  switch (format) {
    case Ausgabeformat::GeoPackage:
      optionen.SetNameValue("SPATIAL_INDEX", aufbau.raeumlicher_index ? "YES" : "NO");
      // In a GeoPackage there already, the layer of that name is replaced.
      optionen.SetNameValue("OVERWRITE", "YES");
      break;
    case Ausgabeformat::GeoJson:
      optionen.SetNameValue("COORDINATE_PRECISION", aufbau.meter ? "3" : "6");
      break;
    case Ausgabeformat::Csv: optionen.SetNameValue("GEOMETRY", "AS_XY"); break;
    case Ausgabeformat::Shapefile: optionen.SetNameValue("ENCODING", "UTF-8"); break;
    default: break;
  }
  return optionen;
}

// Adds a text attribute; its index, or -1. GPX has fields of its own, such
// as "name": a field of that name is the one it has.
int LegeFeldAn(OGRLayer& ebene, const std::string& name) {
  const int vorher = ebene.GetLayerDefn()->GetFieldCount();
  OGRFieldDefn feld(name.c_str(), OFTString);
  if (ebene.CreateField(&feld) != OGRERR_NONE) return -1;
  const OGRFeatureDefn& felder = *ebene.GetLayerDefn();
  // A new field is the last, whatever name the driver gave it (a
  // Shapefile's are ten characters at most).
  return felder.GetFieldCount() > vorher ? vorher : felder.GetFieldIndex(name.c_str());
}

// The layer's name: the file's, without extension. A GeoPackage's layer is
// an SQLite table, whose name GDAL refuses where it begins with "gpkg" or a
// special character, and SQLite where it begins with "sqlite_": such a name
// gets "punkte_" before it. Paths are UTF-8 here, as GDAL takes them.
std::string Ebenenname(const std::string& pfad, Ausgabeformat format) {
  const std::string stamm = fs::u8path(pfad).stem().u8string();
  if (stamm.empty()) return "punkte";
  const bool vorbehalten =
      format == Ausgabeformat::GeoPackage &&
      (EQUALN(stamm.c_str(), "gpkg", 4) || EQUALN(stamm.c_str(), "sqlite_", 7) ||
       std::strchr("`~!@#$%^&*()+-={}|[]\\:\";'<>?,./", stamm[0]) != nullptr);
  return vorbehalten ? "punkte_" + stamm : stamm;
}

// The name of the file GDAL writes for `ziel`: its own, and for a Shapefile
// with ".shp" at the end, which GDAL needs to write one layer into files of
// that name.
fs::path Hauptname(const fs::path& ziel, Ausgabeformat format) {
  fs::path name = ziel.filename();
  if (format == Ausgabeformat::Shapefile && FormatNachDateiname(name.u8string()) != format)
    name += ".shp";
  return name;
}

// The files GDAL writes for `haupt`.
std::vector<fs::path> Teile(const fs::path& haupt, Ausgabeformat format) {
  if (format != Ausgabeformat::Shapefile) return {haupt};
  std::vector<fs::path> teile;
  for (const char* endung : {".shp", ".shx", ".dbf", ".prj", ".cpg"})
    teile.push_back(fs::path(haupt).replace_extension(endung));
  return teile;
}

// Why the file at `platz` cannot be replaced; 0 where it can or where there
// is none yet. A device (on Windows also one by its name, such as NUL) holds
// no file that GDAL could write.
int Hindernis(const fs::path& platz) {
  std::error_code fehler;
  const fs::file_status status = fs::status(platz, fehler);
  if (IstGeraet(platz, status)) return kKeineRegulaereDatei;
  if (!fs::exists(status)) return 0;
  return DarfSchreiben(platz) ? 0 : errno;
}

// A new folder with a short name beside `ziel`; empty, with the reason in
// `fehler`, if none can be made.
fs::path NeuerOrdner(const fs::path& ziel, std::error_code& fehler) {
  // What killed runs left there goes first.
  RaeumeVerwaisteAuf(ziel.parent_path());
  std::random_device zufall;
  for (int versuch = 0; versuch < 10; ++versuch) {
    const fs::path ordner = TemporaererPlatz(ziel.parent_path(), zufall(), "");
    if (fs::create_directory(ordner, fehler)) return ordner;
    if (fehler) return {};
  }
  fehler = std::make_error_code(std::errc::file_exists);
  return {};
}

}  // namespace

bool GisDateienEnthalten() { return true; }

GeoPackageInhalt Inhalt(const std::string& pfad) {
  RegistriereTreiber();
  const CPLErrorHandlerPusher stumm(CPLQuietErrorHandler);
  const char* const nur_gpkg[] = {"GPKG", nullptr};
  const std::unique_ptr<GDALDataset> datensatz(
      GDALDataset::Open(pfad.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nur_gpkg));
  GeoPackageInhalt inhalt;
  if (!datensatz) return inhalt;
  inhalt.ist_geopackage = true;
  const std::string name = Ebenenname(pfad, Ausgabeformat::GeoPackage);
  if (datensatz->GetLayerByName(name.c_str()) != nullptr) inhalt.ebene = name;
  return inhalt;
}

struct GisDatei::Gdal {
  explicit Gdal(Ausgabeformat f) : format(f) {}

  bool oeffne(const std::string& pfad, const GisAufbau& aufbau, const std::string& name);
  bool lege_felder_an(const GisAufbau& aufbau);
  bool schreibe(const GisPunkt& punkt);
  void setze_punkt(const GisPunkt& punkt);
  // Sets a text attribute; a Shapefile's is cut to kDbfText bytes, counted.
  void setze_text(int feld, std::string_view text, const GisPunkt& punkt);
  // Commits the last transaction and closes the dataset; false if GDAL
  // failed.
  bool schliesse();

  const Ausgabeformat format;
  GDALDatasetUniquePtr datensatz;
  OGRLayer* ebene = nullptr;
  OGRFeatureUniquePtr satz;  // filled anew for every point
  int nummer = -1;           // index of the number's attribute
  std::vector<int> felder;   // indexes of the other fields' attributes
  bool transaktionen = false;
  std::size_t in_transaktion = 0;  // records written in the open transaction
  std::string puffer;
  std::int64_t gekuerzte = 0;  // texts cut to kDbfText bytes
  std::int64_t erste_gekuerzte = 0;
  Ersatz ersatz;  // GeoJSON, GPX: the stand-ins of the record being written
};

bool GisDatei::Gdal::oeffne(const std::string& pfad, const GisAufbau& aufbau,
                            const std::string& name) {
  RegistriereTreiber();
  GDALDriver* treiber = GetGDALDriverManager()->GetDriverByName(FormatName(format));
  if (treiber == nullptr) {
    CPLError(CE_Failure, CPLE_AppDefined, "GDAL driver %s not available", FormatName(format));
    return false;
  }
  // A GeoPackage copied from one there already is written into; every
  // other file is made anew.
  const char* const nur_gpkg[] = {"GPKG", nullptr};
  datensatz.reset(
      format == Ausgabeformat::GeoPackage && fs::exists(fs::u8path(pfad))
          ? GDALDataset::Open(pfad.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nur_gpkg)
          : treiber->Create(pfad.c_str(), 0, 0, 0, GDT_Unknown, DatensatzOptionen(format)));
  if (!datensatz) return false;
  if (format == Ausgabeformat::GeoPackage) {
    // The file is new or a copy, and removed if the run fails: SQLite need
    // not keep a journal on disk nor wait for the disk.
    for (const char* pragma : {"PRAGMA synchronous = OFF", "PRAGMA journal_mode = MEMORY"})
      datensatz->ReleaseResultSet(datensatz->ExecuteSQL(pragma, nullptr, nullptr));
  }
  // KML and GPX are WGS84 by definition: without a reference of ours GDAL
  // transforms nothing.
  OGRSpatialReference bezug;
  const bool mit_bezug = format != Ausgabeformat::Kml && format != Ausgabeformat::Gpx;
  if (mit_bezug) {
    if (bezug.importFromEPSG(aufbau.epsg) != OGRERR_NONE) return false;
    bezug.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);  // x = longitude or easting
  }
  ebene = datensatz->CreateLayer(name.c_str(), mit_bezug ? &bezug : nullptr, wkbPoint,
                                 EbenenOptionen(format, aufbau));
  if (ebene == nullptr || !lege_felder_an(aufbau)) return false;
  satz.reset(OGRFeature::CreateFeature(ebene->GetLayerDefn()));
  transaktionen = datensatz->TestCapability(ODsCTransactions) != 0;
  return !transaktionen || datensatz->StartTransaction() == OGRERR_NONE;
}

bool GisDatei::Gdal::lege_felder_an(const GisAufbau& aufbau) {
  std::vector<std::string> vergeben = Vorbelegt(format);
  if (aufbau.mit_nummer) {
    nummer = LegeFeldAn(*ebene, NummerName(format));
    if (nummer < 0) return false;
    vergeben.emplace_back(NummerName(format));
  }
  std::vector<std::string> namen;
  for (const std::string& name : aufbau.felder) {
    Utf8(name, puffer);
    namen.push_back(format == Ausgabeformat::Gpx ? XmlName(puffer) : puffer);
  }
  const std::size_t hoechstens =
      format == Ausgabeformat::Shapefile ? kDbfName : std::string::npos;
  for (const std::string& name : EindeutigeNamen(vergeben, namen, hoechstens)) {
    felder.push_back(LegeFeldAn(*ebene, format == Ausgabeformat::Kml ? KmlName(name) : name));
    if (felder.back() < 0) return false;
  }
  return true;
}

void GisDatei::Gdal::setze_punkt(const GisPunkt& punkt) {
  const std::optional<double> x = Grad(punkt.laenge);
  const std::optional<double> y = Grad(punkt.breite);
  if (!x || !y) {
    satz->SetGeometryDirectly(nullptr);
    return;
  }
  // One point for all records, made anew only after a record without one.
  if (satz->GetGeometryRef() == nullptr) satz->SetGeometryDirectly(new OGRPoint);
  OGRPoint& p = *satz->GetGeometryRef()->toPoint();
  p.setX(*x);
  p.setY(*y);
}

bool GisDatei::Gdal::schreibe(const GisPunkt& punkt) {
  setze_punkt(punkt);
  if (satz->GetGeometryRef() == nullptr && LaesstUngueltigeAus(format)) return true;
  if (nummer >= 0) setze_text(nummer, punkt.nummer, punkt);
  for (std::size_t i = 0; i < felder.size(); ++i) setze_text(felder[i], punkt.felder[i], punkt);
  satz->SetFID(OGRNullFID);  // a new record, whatever the last one was given
  const OGRErr geschrieben = ebene->CreateFeature(satz.get());
  ersatz.texte.clear();  // the writers of both formats write each record at once
  if (geschrieben != OGRERR_NONE) return false;
  if (!transaktionen || ++in_transaktion < kTransaktion) return true;
  in_transaktion = 0;
  return datensatz->CommitTransaction() == OGRERR_NONE &&
         datensatz->StartTransaction() == OGRERR_NONE;
}

void GisDatei::Gdal::setze_text(int feld, std::string_view text, const GisPunkt& punkt) {
  const char* utf8 = Utf8(text, puffer);
  if (BrauchtErsatz(format, puffer) && ersatz.texte.size() < 1000000) {
    char nummer[kErsatzStellen + 1];
    std::snprintf(nummer, sizeof nummer, "%06zu", ersatz.texte.size());
    ersatz.texte.push_back(puffer);
    puffer = ersatz.marke + nummer;
    utf8 = puffer.c_str();
  }
  if (format == Ausgabeformat::Shapefile && puffer.size() > kDbfText) {
    puffer.resize(Utf8Anfang(puffer, kDbfText).size());
    utf8 = puffer.c_str();
    if (gekuerzte++ == 0) erste_gekuerzte = punkt.zeile;
  }
  satz->SetField(feld, utf8);
}

bool GisDatei::Gdal::schliesse() {
  CPLErrorReset();
  const bool festgeschrieben = !transaktionen || datensatz->CommitTransaction() == OGRERR_NONE;
  satz.reset();
  datensatz.reset();  // the drivers write the rest of the file here
  return festgeschrieben && CPLGetLastErrorType() != CE_Failure;
}

GisDatei::GisDatei() = default;

GisDatei::~GisDatei() { schliesse(false); }

void GisDatei::fange_an(Ausgabeformat format) {
  schliesse(false);
  fehlernummer_ = 0;
  gdal_meldung_.clear();
  gekuerzte_ = erste_gekuerzte_ = 0;
  format_ = format;
}

bool GisDatei::oeffne(const std::string& pfad, Ausgabeformat format, const GisAufbau& aufbau) {
  if (pfad == "-") return nimm(stdout, format, aufbau);
  fange_an(format);
  if (!IstTextformat(format)) return oeffne_im_ordner(pfad, format, aufbau);
  if (!text_.oeffne(pfad)) {
    merke_fehler(text_.fehlernummer());
    return false;
  }
  return beginne(kGdalStrom, format, aufbau, Ebenenname(pfad, format));
}

bool GisDatei::nimm(std::FILE* strom, Ausgabeformat format, const GisAufbau& aufbau) {
  fange_an(format);
  if (!IstTextformat(format)) {
    merke_fehler(kKeineRegulaereDatei);
    return false;
  }
  text_.nimm(strom);
  return beginne(kGdalStrom, format, aufbau, "punkte");
}

bool GisDatei::oeffne_im_ordner(const std::string& pfad, Ausgabeformat format,
                                const GisAufbau& aufbau) {
  if (pfad.empty()) {
    merke_fehler(kKeinDateiname);
    return false;
  }
  const fs::path echt = FolgeVerweisen(fs::u8path(pfad));
  ziel_ = echt.parent_path() / Hauptname(echt, format);
  for (const fs::path& platz : {echt, ziel_}) {
    if (const int hindernis = Hindernis(platz); hindernis != 0) {
      merke_fehler(hindernis);
      return false;
    }
  }
  std::error_code fehler;
  ordner_ = NeuerOrdner(ziel_, fehler);
  if (ordner_.empty()) {
    merke_fehler(fehler.value());
    return false;
  }
  const fs::path haupt = ordner_ / ziel_.filename();
  std::vector<fs::path> temporaere = Teile(haupt, format);
  temporaere.push_back(ordner_);
  MerkeTemporaere(temporaere);
  // A GeoPackage there already keeps its other layers: the run writes its
  // layer into a copy, which takes the file's place only when the run has
  // completed, so that a failed or cancelled run leaves it as it was.
  if (format == Ausgabeformat::GeoPackage && Inhalt(ziel_.u8string()).ist_geopackage &&
      !fs::copy_file(ziel_, haupt, fehler)) {
    merke_fehler(fehler.value());
    schliesse(false);
    return false;
  }
  return beginne(haupt.u8string(), format, aufbau, Ebenenname(pfad, format));
}

bool GisDatei::beginne(const std::string& gdal_pfad, Ausgabeformat format,
                       const GisAufbau& aufbau, const std::string& ebene) {
  const CPLErrorHandlerPusher stumm(CPLQuietErrorHandler);
  CPLErrorReset();
  gdal_ = std::make_unique<Gdal>(format);
  if (format == Ausgabeformat::GeoJson || format == Ausgabeformat::Gpx) {
    std::random_device zufall;
    gdal_->ersatz.format = format;
    gdal_->ersatz.marke = "zekomat" + std::to_string(zufall()) + "x" + std::to_string(zufall()) + "n";
    g_ersatz = &gdal_->ersatz;
  }
  if (text_.strom() != nullptr) VSIStdoutSetRedirection(SchreibeMitErsatz, text_.strom());
  if (gdal_->oeffne(gdal_pfad, aufbau, ebene)) return true;
  merke_gdal_fehler();
  schliesse(false);
  return false;
}

bool GisDatei::schreibe(const GisPunkt* punkte, std::size_t anzahl) {
  if (!gdal_ || !fehlerfrei()) return false;
  const CPLErrorHandlerPusher stumm(CPLQuietErrorHandler);
  std::FILE* const strom = text_.strom();
  for (std::size_t i = 0; i < anzahl; ++i) {
    errno = 0;
    if (!gdal_->schreibe(punkte[i])) {
      merke_gdal_fehler();
      return false;
    }
    if (strom != nullptr && std::ferror(strom)) {  // what the stream could not take
      merke_fehler(errno);
      return false;
    }
  }
  return true;
}

bool GisDatei::schliesse(bool uebernehmen) {
  const CPLErrorHandlerPusher stumm(CPLQuietErrorHandler);
  if (gdal_ && !gdal_->schliesse()) merke_gdal_fehler();
  if (gdal_ && g_ersatz == &gdal_->ersatz) g_ersatz = nullptr;
  if (gdal_) {
    gekuerzte_ = gdal_->gekuerzte;
    erste_gekuerzte_ = gdal_->erste_gekuerzte;
  }
  gdal_.reset();
  const bool fertig = uebernehmen && fehlerfrei();
  if (text_.strom() != nullptr) {
    VSIStdoutSetRedirection(std::fwrite, stdout);
    if (!text_.schliesse(fertig)) merke_fehler(text_.fehlernummer());
  }
  if (!ordner_.empty()) {
    if (fertig) uebernimm();
    VergissTemporaere();
    std::error_code fehler;
    fs::remove_all(ordner_, fehler);
    ordner_.clear();
  }
  return fehlerfrei();
}

void GisDatei::uebernimm() {
  std::error_code fehler;
  std::vector<fs::path> neue;
  for (const fs::directory_entry& eintrag : fs::directory_iterator(ordner_, fehler))
    neue.push_back(eintrag.path());
  for (const fs::path& neu : neue) {
    const fs::path platz = ziel_.parent_path() / neu.filename();
    const fs::path& alt = fs::exists(platz) ? platz : ziel_;
    if (fs::exists(alt)) GibRechteWeiter(alt, neu);
    ErsetzeDatei(neu, platz, fehler);
    if (fehler) break;
  }
  if (fehler) {
    merke_fehler(fehler.value());
    return;
  }
  // A spatial index of the old Shapefile would find the old points.
  if (format_ == Ausgabeformat::Shapefile)
    for (const char* endung : {".qix", ".sbn", ".sbx"})
      fs::remove(fs::path(ziel_).replace_extension(endung), fehler);
}

std::int64_t GisDatei::gekuerzte_texte() const { return gdal_ ? gdal_->gekuerzte : gekuerzte_; }

std::int64_t GisDatei::erste_gekuerzte() const {
  return gdal_ ? gdal_->erste_gekuerzte : erste_gekuerzte_;
}

bool GisDatei::direkt() const { return IstTextformat(format_) && text_.direkt(); }

std::string GisDatei::fehlergrund() const {
  return gdal_meldung_.empty() ? Fehlergrund(fehlernummer_) : gdal_meldung_;
}

void GisDatei::merke_fehler(int fehlernummer) {
  if (fehlerfrei()) fehlernummer_ = fehlernummer != 0 ? fehlernummer : EIO;
}

void GisDatei::merke_gdal_fehler() {
  if (!fehlerfrei()) return;
  gdal_meldung_ = CPLGetLastErrorMsg();
  if (gdal_meldung_.empty()) fehlernummer_ = EIO;
}

}  // namespace zekomat
