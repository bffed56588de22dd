// The module for GIS files (see gisschreiber.h): the writer of a layer of
// points through GDAL/OGR, and the look into a GeoPackage.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include <cpl_error.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "ausgabe/gisfelder.h"
#include "ausgabe/gisschreiber.h"

namespace zekomat {
namespace {

// GDAL writes the text formats to /vsistdout/, which goes to the stream of
// GisDatei's BlDatei.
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

// `text` as NUL-terminated UTF-8 (GisUtf8), kept in `puffer`: GDAL takes C
// strings, which a NUL byte would end. The control characters go to GDAL
// as they are; its writers keep them (GeoJSON as escapes), or leave them
// out where the format cannot hold them (KML, GPX).
const char* Utf8(std::string_view text, std::string& puffer) {
  const std::string_view utf8 = GisUtf8(text, puffer);
  if (utf8.data() != puffer.data()) puffer.assign(utf8.data(), utf8.size());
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


// A Shapefile's field names: 10 bytes.
constexpr std::size_t kDbfName = 10;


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

class GdalSchreiber final : public GisSchreiber {
 public:
  GdalSchreiber(Ausgabeformat format, std::string treiber)
      : format_(format), treiber_(std::move(treiber)) {}
  ~GdalSchreiber() override { schliesse(); }

  bool oeffne(const std::string& pfad, std::FILE* strom, const GisAufbau& aufbau,
              const std::string& ebene) override;
  bool schreibe(const GisPunkt* punkte, std::size_t anzahl) override;
  bool schliesse() override;
  std::int64_t gekuerzte_texte() const override { return gekuerzte_; }
  std::int64_t erste_gekuerzte() const override { return erste_gekuerzte_; }
  const std::string& meldung() const override { return meldung_; }
  int fehlernummer() const override { return fehlernummer_; }

 private:
  bool erstelle(const std::string& pfad, const GisAufbau& aufbau, const std::string& name);
  bool lege_felder_an(const GisAufbau& aufbau);
  bool schreibe(const GisPunkt& punkt);
  void setze_punkt(const GisPunkt& punkt);
  // Sets a text attribute; a Shapefile's is cut to kDbfText bytes, counted.
  void setze_text(int feld, std::string_view text, const GisPunkt& punkt);
  // GDAL's message of the failure; false.
  bool gdal_fehler();

  const Ausgabeformat format_;
  const std::string treiber_;  // GDAL's name of the format's driver
  GDALDatasetUniquePtr datensatz_;
  OGRLayer* ebene_ = nullptr;
  OGRFeatureUniquePtr satz_;  // filled anew for every point
  int nummer_ = -1;           // index of the number's attribute
  std::vector<int> felder_;   // indexes of the other fields' attributes
  bool transaktionen_ = false;
  std::size_t in_transaktion_ = 0;  // records written in the open transaction
  std::FILE* strom_ = nullptr;      // a text format's, where /vsistdout/ leads
  std::string puffer_;
  std::int64_t gekuerzte_ = 0;  // texts cut to GisDatei::kDbfText bytes
  std::int64_t erste_gekuerzte_ = 0;
  Ersatz ersatz_;  // GeoJSON, GPX: the stand-ins of the record being written
  std::string meldung_;
  int fehlernummer_ = 0;
};

bool GdalSchreiber::oeffne(const std::string& pfad, std::FILE* strom, const GisAufbau& aufbau,
                           const std::string& ebene) {
  const CPLErrorHandlerPusher stumm(CPLQuietErrorHandler);
  CPLErrorReset();
  if (format_ == Ausgabeformat::GeoJson || format_ == Ausgabeformat::Gpx) {
    std::random_device zufall;
    ersatz_.format = format_;
    ersatz_.marke = "zekomat" + std::to_string(zufall()) + "x" + std::to_string(zufall()) + "n";
    g_ersatz = &ersatz_;
  }
  strom_ = strom;
  if (strom_ != nullptr) VSIStdoutSetRedirection(SchreibeMitErsatz, strom_);
  return erstelle(strom_ != nullptr ? kGdalStrom : pfad, aufbau, ebene) || gdal_fehler();
}

bool GdalSchreiber::erstelle(const std::string& pfad, const GisAufbau& aufbau,
                             const std::string& name) {
  RegistriereTreiber();
  GDALDriver* treiber = GetGDALDriverManager()->GetDriverByName(treiber_.c_str());
  if (treiber == nullptr) {
    CPLError(CE_Failure, CPLE_AppDefined, "GDAL driver %s not available", treiber_.c_str());
    return false;
  }
  // A GeoPackage copied from one there already is written into; every
  // other file is made anew.
  const char* const nur_gpkg[] = {"GPKG", nullptr};
  datensatz_.reset(
      format_ == Ausgabeformat::GeoPackage && std::filesystem::exists(std::filesystem::u8path(pfad))
          ? GDALDataset::Open(pfad.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nur_gpkg)
          : treiber->Create(pfad.c_str(), 0, 0, 0, GDT_Unknown, DatensatzOptionen(format_)));
  if (!datensatz_) return false;
  if (format_ == Ausgabeformat::GeoPackage) {
    // The file is new or a copy, and removed if the run fails: SQLite need
    // not keep a journal on disk nor wait for the disk.
    for (const char* pragma : {"PRAGMA synchronous = OFF", "PRAGMA journal_mode = MEMORY"})
      datensatz_->ReleaseResultSet(datensatz_->ExecuteSQL(pragma, nullptr, nullptr));
  }
  // KML and GPX are WGS84 by definition: without a reference of ours GDAL
  // transforms nothing.
  OGRSpatialReference bezug;
  const bool mit_bezug = format_ != Ausgabeformat::Kml && format_ != Ausgabeformat::Gpx;
  if (mit_bezug) {
    if (bezug.importFromEPSG(aufbau.epsg) != OGRERR_NONE) return false;
    bezug.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);  // x = longitude or easting
  }
  ebene_ = datensatz_->CreateLayer(name.c_str(), mit_bezug ? &bezug : nullptr, wkbPoint,
                                   EbenenOptionen(format_, aufbau));
  if (ebene_ == nullptr || !lege_felder_an(aufbau)) return false;
  satz_.reset(OGRFeature::CreateFeature(ebene_->GetLayerDefn()));
  transaktionen_ = datensatz_->TestCapability(ODsCTransactions) != 0;
  return !transaktionen_ || datensatz_->StartTransaction() == OGRERR_NONE;
}

bool GdalSchreiber::lege_felder_an(const GisAufbau& aufbau) {
  std::vector<std::string> vergeben = Vorbelegt(format_);
  if (aufbau.mit_nummer) {
    nummer_ = LegeFeldAn(*ebene_, NummerName(format_));
    if (nummer_ < 0) return false;
    vergeben.emplace_back(NummerName(format_));
  }
  std::vector<std::string> namen;
  for (const std::string& name : aufbau.felder) {
    Utf8(name, puffer_);
    namen.push_back(format_ == Ausgabeformat::Gpx ? XmlName(puffer_) : puffer_);
  }
  const std::size_t hoechstens = format_ == Ausgabeformat::Shapefile ? kDbfName : std::string::npos;
  for (const std::string& name : EindeutigeNamen(vergeben, namen, hoechstens)) {
    felder_.push_back(LegeFeldAn(*ebene_, format_ == Ausgabeformat::Kml ? KmlName(name) : name));
    if (felder_.back() < 0) return false;
  }
  return true;
}

bool GdalSchreiber::schreibe(const GisPunkt* punkte, std::size_t anzahl) {
  const CPLErrorHandlerPusher stumm(CPLQuietErrorHandler);
  for (std::size_t i = 0; i < anzahl; ++i) {
    errno = 0;
    if (!schreibe(punkte[i])) return gdal_fehler();
    if (strom_ != nullptr && std::ferror(strom_)) {  // what the stream could not take
      meldung_.clear();
      fehlernummer_ = errno;
      return false;
    }
  }
  return true;
}

void GdalSchreiber::setze_punkt(const GisPunkt& punkt) {
  const std::optional<double> x = Grad(punkt.laenge);
  const std::optional<double> y = Grad(punkt.breite);
  if (!x || !y) {
    satz_->SetGeometryDirectly(nullptr);
    return;
  }
  // One point for all records, made anew only after a record without one.
  if (satz_->GetGeometryRef() == nullptr) satz_->SetGeometryDirectly(new OGRPoint);
  OGRPoint& p = *satz_->GetGeometryRef()->toPoint();
  p.setX(*x);
  p.setY(*y);
}

bool GdalSchreiber::schreibe(const GisPunkt& punkt) {
  setze_punkt(punkt);
  if (satz_->GetGeometryRef() == nullptr && LaesstUngueltigeAus(format_)) return true;
  if (nummer_ >= 0) setze_text(nummer_, punkt.nummer, punkt);
  for (std::size_t i = 0; i < felder_.size(); ++i) setze_text(felder_[i], punkt.felder[i], punkt);
  satz_->SetFID(OGRNullFID);  // a new record, whatever the last one was given
  const OGRErr geschrieben = ebene_->CreateFeature(satz_.get());
  ersatz_.texte.clear();  // the writers of both formats write each record at once
  if (geschrieben != OGRERR_NONE) return false;
  if (!transaktionen_ || ++in_transaktion_ < GisDatei::kTransaktion) return true;
  in_transaktion_ = 0;
  return datensatz_->CommitTransaction() == OGRERR_NONE &&
         datensatz_->StartTransaction() == OGRERR_NONE;
}

void GdalSchreiber::setze_text(int feld, std::string_view text, const GisPunkt& punkt) {
  const char* utf8 = Utf8(text, puffer_);
  if (BrauchtErsatz(format_, puffer_) && ersatz_.texte.size() < 1000000) {
    char nummer[kErsatzStellen + 1];
    std::snprintf(nummer, sizeof nummer, "%06zu", ersatz_.texte.size());
    ersatz_.texte.push_back(puffer_);
    puffer_ = ersatz_.marke + nummer;
    utf8 = puffer_.c_str();
  }
  if (format_ == Ausgabeformat::Shapefile && puffer_.size() > GisDatei::kDbfText) {
    puffer_.resize(Utf8Anfang(puffer_, GisDatei::kDbfText).size());
    utf8 = puffer_.c_str();
    if (gekuerzte_++ == 0) erste_gekuerzte_ = punkt.zeile;
  }
  satz_->SetField(feld, utf8);
}

bool GdalSchreiber::schliesse() {
  const CPLErrorHandlerPusher stumm(CPLQuietErrorHandler);
  CPLErrorReset();
  const bool festgeschrieben =
      !datensatz_ || !transaktionen_ || datensatz_->CommitTransaction() == OGRERR_NONE;
  satz_.reset();
  datensatz_.reset();  // the drivers write the rest of the file here
  transaktionen_ = false;
  const bool fehlerfrei = festgeschrieben && CPLGetLastErrorType() != CE_Failure;
  if (g_ersatz == &ersatz_) g_ersatz = nullptr;
  if (strom_ != nullptr) VSIStdoutSetRedirection(std::fwrite, stdout);
  strom_ = nullptr;
  return fehlerfrei || gdal_fehler();
}

bool GdalSchreiber::gdal_fehler() {
  meldung_ = CPLGetLastErrorMsg();
  fehlernummer_ = 0;
  return false;
}

std::unique_ptr<GisSchreiber> NeuerSchreiber(Ausgabeformat format, const char* treiber) {
  return std::make_unique<GdalSchreiber>(format, treiber);
}

GeoPackageInhalt Inhalt(const std::string& pfad, const std::string& ebene) {
  RegistriereTreiber();
  const CPLErrorHandlerPusher stumm(CPLQuietErrorHandler);
  const char* const nur_gpkg[] = {"GPKG", nullptr};
  const std::unique_ptr<GDALDataset> datensatz(
      GDALDataset::Open(pfad.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nur_gpkg));
  GeoPackageInhalt inhalt;
  if (!datensatz) return inhalt;
  inhalt.ist_geopackage = true;
  if (datensatz->GetLayerByName(ebene.c_str()) != nullptr) inhalt.ebene = ebene;
  return inhalt;
}

constexpr GisModul kModul = {NeuerSchreiber, Inhalt};

}  // namespace

extern "C" const GisModul* zekomat_gis_modul(unsigned schnittstelle) {
  return schnittstelle == kGisSchnittstelle ? &kModul : nullptr;
}

}  // namespace zekomat
