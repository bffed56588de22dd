#include "ausgabe/bldatei.h"

#include <optional>
#include <random>

#include "ausgabe/temporaer.h"
#include "meldung/fehlergrund.h"
#include "plattform/dateien.h"
#include "plattform/signale.h"

namespace zekomat {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kAusgabepuffer = 1 << 20;

}  // namespace

fs::path FolgeVerweisen(fs::path pfad) {
  std::error_code fehler;
  for (int i = 0; i < 40 && fs::is_symlink(pfad, fehler); ++i) {
    const fs::path verweis = fs::read_symlink(pfad, fehler);
    if (fehler) break;
    pfad = verweis.is_absolute() ? verweis : pfad.parent_path() / verweis;
  }
  return pfad;
}

void GibRechteWeiter(const fs::path& alt, const fs::path& neu) {
  std::error_code fehler;
  fs::permissions(neu, fs::status(alt, fehler).permissions(), fehler);
  GibEigentuemerWeiter(alt, neu);
}

bool BlDatei::oeffne(const std::string& pfad) {
  schliesse(false);
  fehlernummer_ = 0;
  if (pfad.empty()) {
    fehlernummer_ = kKeinDateiname;
    return false;
  }
  eigen_ = true;
  direkt_ = true;
  errno = 0;
  if (const std::optional<std::FILE*> strom = StromAufDeskriptor(pfad)) {
    strom_ = *strom;
    return beginne();
  }
  ziel_ = FolgeVerweisen(fs::u8path(pfad));
  std::error_code fehler;
  const fs::file_status status = fs::status(ziel_, fehler);
  if (IstGeraet(ziel_, status)) {
    strom_ = OeffneDatei(pfad, "w");  // written where it stands
    return beginne();
  }
  if (fs::exists(status) && !DarfSchreiben(ziel_)) return beginne();
  direkt_ = false;
  oeffne_temporaer(status);
  if (strom_ == nullptr && fs::exists(status)) {
    // No new file can be made beside it, but it can be written: in place,
    // without the old content's protection.
    direkt_ = true;
    fehlernummer_ = 0;
    strom_ = OeffneDatei(ziel_.u8string(), "w");
  }
  return beginne();
}

void BlDatei::oeffne_temporaer(const fs::file_status& status) {
  // A short name in the same folder, so that a BL name of the longest length
  // still gets one; "x": a file someone else made is never overwritten.
  // What killed runs left there goes first.
  RaeumeVerwaisteAuf(ziel_.parent_path());
  std::random_device zufall;
  for (int versuch = 0; versuch < 10 && strom_ == nullptr; ++versuch) {
    temporaer_ = TemporaererPlatz(ziel_.parent_path(), zufall(), ".bl");
    strom_ = OeffneDatei(temporaer_.u8string(), "wx");
  }
  if (strom_ == nullptr) {
    merke_fehler(errno);
    temporaer_.clear();
    return;
  }
  MerkeTemporaere({temporaer_});
  if (fs::exists(status)) GibRechteWeiter(ziel_, temporaer_);
}

bool BlDatei::beginne() {
  if (strom_ == nullptr) {
    merke_fehler(errno);
    return false;
  }
  std::setvbuf(strom_, nullptr, _IOFBF, kAusgabepuffer);
  return true;
}

void BlDatei::nimm(std::FILE* strom) {
  schliesse(false);
  strom_ = strom;
  eigen_ = false;
  direkt_ = true;
}

bool BlDatei::schliesse(bool uebernehmen) {
  if (strom_ == nullptr) return true;
  errno = 0;
  bool ok = std::fflush(strom_) == 0 && !std::ferror(strom_);
  if (eigen_) ok = std::fclose(strom_) == 0 && ok;
  if (!ok) merke_fehler(errno);
  strom_ = nullptr;
  if (!temporaer_.empty()) {
    VergissTemporaere();
    std::error_code fehler;
    if (uebernehmen && ok) {
      ErsetzeDatei(temporaer_, ziel_, fehler);
      ok = !fehler;
      if (fehler) merke_fehler(fehler.value());
    }
    if (!uebernehmen || !ok) fs::remove(temporaer_, fehler);
    temporaer_.clear();
  }
  return ok;
}

}  // namespace zekomat
