#include "ausgabe/gisdatei.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#include "ausgabe/gisschreiber.h"
#include "ausgabe/temporaer.h"
#include "core/core.h"
#include "meldung/fehlergrund.h"
#include "plattform/dateien.h"
#include "plattform/signale.h"

namespace zekomat {
namespace {

namespace fs = std::filesystem;

// The layer's name: the file's, without extension. A GeoPackage's layer is
// an SQLite table, whose name GDAL refuses where it begins with "gpkg" or a
// special character, and SQLite where it begins with "sqlite_": such a name
// gets "punkte_" before it. Paths are UTF-8 here, as GDAL takes them.
std::string Ebenenname(const std::string& pfad, Ausgabeformat format) {
  const std::string stamm = fs::u8path(pfad).stem().u8string();
  if (stamm.empty()) return "punkte";
  const auto beginnt_mit = [&stamm](std::string_view anfang) {
    return GleichOhneFall(std::string_view(stamm).substr(0, anfang.size()), anfang);
  };
  const bool vorbehalten = format == Ausgabeformat::GeoPackage &&
                           (beginnt_mit("gpkg") || beginnt_mit("sqlite_") ||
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
  std::string grund;
  const GisModul* modul = LadeGisModul(grund);
  if (modul == nullptr) return {};
  return modul->inhalt(pfad, Ebenenname(pfad, Ausgabeformat::GeoPackage));
}

GisDatei::GisDatei() = default;

GisDatei::~GisDatei() { schliesse(false); }

bool GisDatei::fange_an(Ausgabeformat format) {
  schliesse(false);
  fehlernummer_ = 0;
  meldung_.clear();
  gekuerzte_ = erste_gekuerzte_ = 0;
  format_ = format;
  modul_ = LadeGisModul(meldung_);
  return modul_ != nullptr;
}

bool GisDatei::oeffne(const std::string& pfad, Ausgabeformat format, const GisAufbau& aufbau) {
  if (pfad == "-") return nimm(stdout, format, aufbau);
  if (!fange_an(format)) return false;
  if (!IstTextformat(format)) return oeffne_im_ordner(pfad, format, aufbau);
  if (!text_.oeffne(pfad)) {
    merke_fehler(text_.fehlernummer());
    return false;
  }
  return beginne(pfad, aufbau, Ebenenname(pfad, format));
}

bool GisDatei::nimm(std::FILE* strom, Ausgabeformat format, const GisAufbau& aufbau) {
  if (!fange_an(format)) return false;
  if (!IstTextformat(format)) {
    merke_fehler(kKeineRegulaereDatei);
    return false;
  }
  text_.nimm(strom);
  return beginne("-", aufbau, "punkte");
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
  return beginne(haupt.u8string(), aufbau, Ebenenname(pfad, format));
}

bool GisDatei::beginne(const std::string& pfad, const GisAufbau& aufbau, const std::string& ebene) {
  schreiber_ = modul_->schreiber(format_, FormatName(format_));
  if (schreiber_->oeffne(pfad, text_.strom(), aufbau, ebene)) return true;
  merke_schreiberfehler();
  schliesse(false);
  return false;
}

bool GisDatei::schreibe(const GisPunkt* punkte, std::size_t anzahl) {
  if (!schreiber_ || !fehlerfrei()) return false;
  if (schreiber_->schreibe(punkte, anzahl)) return true;
  merke_schreiberfehler();
  return false;
}

bool GisDatei::schliesse(bool uebernehmen) {
  if (schreiber_) {
    if (!schreiber_->schliesse()) merke_schreiberfehler();
    gekuerzte_ = schreiber_->gekuerzte_texte();
    erste_gekuerzte_ = schreiber_->erste_gekuerzte();
    schreiber_.reset();
  }
  const bool fertig = uebernehmen && fehlerfrei();
  if (text_.strom() != nullptr) {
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

std::int64_t GisDatei::gekuerzte_texte() const {
  return schreiber_ ? schreiber_->gekuerzte_texte() : gekuerzte_;
}

std::int64_t GisDatei::erste_gekuerzte() const {
  return schreiber_ ? schreiber_->erste_gekuerzte() : erste_gekuerzte_;
}

bool GisDatei::direkt() const { return IstTextformat(format_) && text_.direkt(); }

std::string GisDatei::fehlergrund() const {
  return meldung_.empty() ? Fehlergrund(fehlernummer_) : meldung_;
}

void GisDatei::merke_fehler(int fehlernummer) {
  if (fehlerfrei()) fehlernummer_ = fehlernummer != 0 ? fehlernummer : EIO;
}

void GisDatei::merke_schreiberfehler() {
  if (!fehlerfrei()) return;
  meldung_ = schreiber_->meldung();
  if (meldung_.empty()) merke_fehler(schreiber_->fehlernummer());
}

}  // namespace zekomat
