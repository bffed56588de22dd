#include "file/gkleser.h"

#include <algorithm>
#include <cstring>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace zekomat {
namespace {

constexpr std::size_t kBlockgroesse = 1 << 20;  // bytes per read
constexpr char kStrgZ = 0x1A;                   // ends a file read as text

}  // namespace

GkLeser::GkLeser() : puffer_(kBlockgroesse + kMaxZeilenstueck + 1) {}

bool GkLeser::oeffne(const std::string& pfad) {
  schliesse();
  datei_ = std::fopen(pfad.c_str(), "rb");
  if (datei_ == nullptr) return false;
#if !defined(_WIN32)
  // A folder opens on POSIX systems but is no file to read.
  struct stat info;
  if (fstat(fileno(datei_), &info) == 0 && S_ISDIR(info.st_mode)) {
    schliesse();
    return false;
  }
#endif
  if (std::fseek(datei_, 0, SEEK_END) == 0) {
    const long ende = std::ftell(datei_);
    groesse_ = ende > 0 ? static_cast<std::uint64_t>(ende) : 0;
  }
  std::setvbuf(datei_, nullptr, _IONBF, 0);  // reads go straight into puffer_
  zurueckspulen();
  return true;
}

void GkLeser::schliesse() {
  if (datei_ != nullptr) std::fclose(datei_);
  datei_ = nullptr;
}

void GkLeser::zurueckspulen() {
  if (datei_ != nullptr) {
    std::clearerr(datei_);
    std::fseek(datei_, 0, SEEK_SET);
  }
  pos_ = ende_ = 0;
  gelesen_ = 0;
  cr_offen_ = dateiende_ = lesefehler_ = false;
}

// Text-mode translation of puffer_[von, bis) in place: the data ends at a
// Ctrl-Z, and a CR directly before an LF is dropped. A CR at the very end of
// a block waits for the next block to tell whether an LF follows it.
// Returns the end of the translated bytes.
std::size_t GkLeser::uebersetze(std::size_t von, std::size_t bis,
                                bool letzter_block) {
  char* const p = puffer_.data();
  if (const void* z = std::memchr(p + von, kStrgZ, bis - von)) {
    bis = static_cast<std::size_t>(static_cast<const char*>(z) - p);
    dateiende_ = true;
    letzter_block = true;
  }
  std::size_t lesen = von;
  std::size_t schreiben = von;
  while (lesen < bis) {
    const void* cr = std::memchr(p + lesen, '\r', bis - lesen);
    const std::size_t stueck_ende =
        cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - p) : bis;
    if (schreiben != lesen) std::memmove(p + schreiben, p + lesen, stueck_ende - lesen);
    schreiben += stueck_ende - lesen;
    lesen = stueck_ende;
    if (lesen == bis) break;
    // p[lesen] is a CR.
    if (lesen + 1 == bis && !letzter_block) {
      cr_offen_ = true;
      break;
    }
    if (lesen + 1 < bis && p[lesen + 1] == '\n') {
      ++lesen;  // CR LF reads as LF
      continue;
    }
    p[schreiben++] = '\r';  // a lone CR stays
    ++lesen;
  }
  return schreiben;
}

// Moves the unread rest to the front and reads the next block behind it.
// False when nothing more can come.
bool GkLeser::fuelle() {
  if (dateiende_ || datei_ == nullptr) return false;
  char* const p = puffer_.data();
  const std::size_t rest = ende_ - pos_;
  if (rest != 0 && pos_ != 0) std::memmove(p, p + pos_, rest);
  pos_ = 0;
  ende_ = rest;

  std::size_t neu_ab = rest;
  if (cr_offen_) {
    p[neu_ab++] = '\r';
    cr_offen_ = false;
  }
  const std::size_t gelesen = std::fread(p + neu_ab, 1, kBlockgroesse, datei_);
  gelesen_ += gelesen;
  if (gelesen < kBlockgroesse) {
    if (std::ferror(datei_)) lesefehler_ = true;
    dateiende_ = true;
  }
  ende_ = uebersetze(rest, neu_ab + gelesen, dateiende_);
  return ende_ > rest || !dateiende_;
}

bool GkLeser::naechste_zeile(std::string_view& zeile) {
  for (;;) {
    const char* const p = puffer_.data() + pos_;
    const std::size_t verfuegbar = ende_ - pos_;
    const std::size_t suchlaenge = std::min(verfuegbar, kMaxZeilenstueck);
    if (const void* lf = std::memchr(p, '\n', suchlaenge)) {
      const std::size_t laenge = static_cast<std::size_t>(static_cast<const char*>(lf) - p) + 1;
      zeile = {p, laenge};
      pos_ += laenge;
      return true;
    }
    if (verfuegbar >= kMaxZeilenstueck || (dateiende_ && verfuegbar > 0)) {
      zeile = {p, suchlaenge};  // a 500-byte piece, or the last line without LF
      pos_ += suchlaenge;
      return true;
    }
    if (!fuelle()) {
      if (ende_ > pos_) continue;  // the last bytes, now that the end is known
      return false;
    }
  }
}

bool GkLeser::lies_zeile(Zeilenpuffer& puffer) {
  std::string_view zeile;
  if (!naechste_zeile(zeile)) return false;
  puffer.speichere(zeile.data(), zeile.size());
  return true;
}

}  // namespace zekomat
