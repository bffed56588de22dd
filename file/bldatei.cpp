/*
 * Writes the BL output so that an existing regular file is replaced only once the new one is
 * complete. Opening creates a temporary file beside the target, and closing either renames it over
 * the target or removes it. Devices and borrowed streams are written directly, so discarding
 * cannot take back their output. Opening or borrowing a stream first discards the one still held.
 */
#include "file/bldatei.h"

#include <random>

#include "file/fehlergrund.h"

namespace zekomat {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kAusgabepuffer = 1 << 20;

// The file a path names, through any chain of links.
fs::path FolgeVerweisen(fs::path pfad) {
  std::error_code fehler;
  // The limit ends a circle of links. A relative target counts from the link's folder: /a/l
  // pointing to b/x gives /a/b/x.
  for (int i = 0; i < 40 && fs::is_symlink(pfad, fehler); ++i) {
    const fs::path verweis = fs::read_symlink(pfad, fehler);
    if (fehler) break;
    pfad = verweis.is_absolute() ? verweis : pfad.parent_path() / verweis;
  }
  return pfad;
}

}  // namespace

bool BlDatei::oeffne(const std::string& pfad) {
  schliesse(false);
  fehlernummer_ = 0;
  if (pfad.empty()) {
    fehlernummer_ = kKeinDateiname;
    return false;
  }
  ziel_ = FolgeVerweisen(pfad);
  std::error_code fehler;
  const fs::file_status status = fs::status(ziel_, fehler);
  eigen_ = true;
  direkt_ = fs::exists(status) && !fs::is_regular_file(status);
  errno = 0;
  if (direkt_) {
    strom_ = std::fopen(pfad.c_str(), "w");
  } else {
    // A short name in the same folder, so that a BL name of the longest
    // length still gets one; "x": a file someone else made is never
    // overwritten.
    std::random_device zufall;
    for (int versuch = 0; versuch < 10 && strom_ == nullptr; ++versuch) {
      temporaer_ = ziel_.parent_path() / (".zekomat-" + std::to_string(zufall()) + ".bl");
      strom_ = std::fopen(temporaer_.string().c_str(), "wx");
    }
    // The rename puts this file in the old one's place, so it takes over the permissions
    // beforehand.
    if (strom_ != nullptr && fs::exists(status))
      fs::permissions(temporaer_, status.permissions(), fehler);
  }
  if (strom_ == nullptr) {
    merke_fehler(errno);
    temporaer_.clear();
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
  // fclose stands before ok so that an owned stream is closed even after a failed flush; a
  // borrowed one stays open.
  if (eigen_) ok = std::fclose(strom_) == 0 && ok;
  if (!ok) merke_fehler(errno);
  strom_ = nullptr;
  if (!temporaer_.empty()) {
    std::error_code fehler;
    if (uebernehmen && ok) {
      fs::rename(temporaer_, ziel_, fehler);
      ok = !fehler;
      if (fehler) merke_fehler(fehler.value());
    }
    if (!uebernehmen || !ok) fs::remove(temporaer_, fehler);
    temporaer_.clear();
  }
  return ok;
}

}  // namespace zekomat
