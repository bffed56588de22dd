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
// Whether the bytes hold a CR, a Ctrl-Z or a NUL.
bool HatSonderzeichen(const char* p, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__) || defined(_M_X64)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i strg_z = _mm_set1_epi8(kStrgZ);
  const __m128i nul = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i treffer = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(b, cr), _mm_cmpeq_epi8(b, strg_z)), _mm_cmpeq_epi8(b, nul));
    if (_mm_movemask_epi8(treffer) != 0) return true;
  }
#endif
  for (; i < n; ++i)
    if (p[i] == '\r' || p[i] == kStrgZ || p[i] == '\0') return true;
  return false;
}

}  // namespace

// The buffer holds a block, the unread rest before it, a CR carried over,
// and room for reading a whole LF window behind the last byte.
GkLeser::GkLeser(Zeilenpuffer* zeilenpuffer)
    : puffer_(kBlockgroesse + kMaxZeilenstueck + 1 + detail::kFenster),
      daten_(puffer_.data()),
      zeilenpuffer_(zeilenpuffer) {}

bool GkLeser::oeffne(const std::string& pfad) {
  schliesse();
#if !defined(_WIN32)
  // A folder, a pipe or a socket is no file that can be read again from its
  // start (opening a pipe would even wait for a writer); Windows does not
  // open them as files either.
  struct stat info;
  if (stat(pfad.c_str(), &info) == 0 &&
      (S_ISDIR(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)))
    return false;
#endif
  datei_ = std::fopen(pfad.c_str(), "rb");
  if (datei_ == nullptr) return false;
  if (std::fseek(datei_, 0, SEEK_END) == 0) {
    const long ende = std::ftell(datei_);
    groesse_ = ende > 0 ? static_cast<std::uint64_t>(ende) : 0;
  }
  std::setvbuf(datei_, nullptr, _IONBF, 0);  // reads go straight into puffer_
  zurueckspulen();
  return true;
}

void GkLeser::schliesse() {
  gleiche_puffer_ab();
  if (datei_ != nullptr) std::fclose(datei_);
  datei_ = nullptr;
}

// fseek to any offset, also beyond 2 GiB.
bool Suche(std::FILE* datei, std::uint64_t pos) {
#if defined(_WIN32)
  return _fseeki64(datei, static_cast<__int64>(pos), SEEK_SET) == 0;
#else
  return fseeko(datei, static_cast<off_t>(pos), SEEK_SET) == 0;
#endif
}

void GkLeser::begrenze(std::uint64_t von, std::uint64_t bis) {
  bereich_von_ = von;
  bereich_bis_ = bis;
  zurueckspulen();
}

std::uint64_t GkLeser::zeilenanfang_ab(std::uint64_t ab) {
  if (datei_ == nullptr || ab == 0 || ab >= groesse_) return ab == 0 ? 0 : groesse_;
  std::clearerr(datei_);
  if (!Suche(datei_, ab)) return groesse_;
  char stueck[4096];
  for (std::uint64_t pos = ab;;) {
    const std::size_t n = std::fread(stueck, 1, sizeof stueck, datei_);
    if (n == 0) return groesse_;
    if (const void* lf = std::memchr(stueck, '\n', n))
      return pos + static_cast<std::uint64_t>(static_cast<const char*>(lf) - stueck) + 1;
    pos += n;
  }
}

void GkLeser::zurueckspulen() {
  gleiche_puffer_ab();
  if (datei_ != nullptr) {
    std::clearerr(datei_);
    Suche(datei_, bereich_von_);
  }
  pos_ = ende_ = 0;
  lf_fenster_ = kKeinFenster;
  stueck_anfang_ = stueck_laenge_ = 0;
  gelesen_ = 0;
  cr_offen_ = dateiende_ = lesefehler_ = strg_z_ = nul_im_puffer_ = false;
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
    dateiende_ = strg_z_ = true;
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
  // The pieces before pos_ are about to be overwritten.
  sammle_bis_hier();
  gleiche_puffer_ab();
  char* const p = puffer_.data();
  const std::size_t rest = ende_ - pos_;
  if (rest != 0 && pos_ != 0) std::memmove(p, p + pos_, rest);
  pos_ = 0;
  ende_ = rest;
  sammel_anfang_ = 0;

  std::size_t neu_ab = rest;
  if (cr_offen_) {
    p[neu_ab++] = '\r';
    cr_offen_ = false;
  }
  const std::uint64_t bereich_rest = bereich_bis_ - bereich_von_ - gelesen_;
  const std::size_t wunsch =
      bereich_rest < kBlockgroesse ? static_cast<std::size_t>(bereich_rest) : kBlockgroesse;
  const bool dateianfang = bereich_von_ + gelesen_ == 0;
  const std::size_t roh = std::fread(p + neu_ab, 1, wunsch, datei_);
  gelesen_ += roh;
  std::size_t gelesen = roh;
  // A UTF-8 byte order mark at the start of the file is no part of the first
  // line's columns.
  if (dateianfang && gelesen >= 3 && std::memcmp(p + neu_ab, "\xEF\xBB\xBF", 3) == 0) {
    std::memmove(p + neu_ab, p + neu_ab + 3, gelesen - 3);
    gelesen -= 3;
  }
  if (roh < wunsch || wunsch < kBlockgroesse) {
    if (std::ferror(datei_)) lesefehler_ = true;
    dateiende_ = true;
  }
  // Most blocks hold no CR, Ctrl-Z or NUL at all: one scan tells.
  if (HatSonderzeichen(p + rest, neu_ab + gelesen - rest)) {
    ende_ = uebersetze(rest, neu_ab + gelesen, dateiende_);
    nul_im_puffer_ = std::memchr(p, '\0', ende_) != nullptr;
  } else {
    ende_ = neu_ab + gelesen;
    nul_im_puffer_ = std::memchr(p, '\0', rest) != nullptr;
  }
  lf_fenster_ = kKeinFenster;
  return ende_ > rest || !dateiende_;
}




bool GkLeser::lies_zeile(Zeilenpuffer& puffer) {
  std::string_view zeile;
  if (!naechste_zeile(zeile)) return false;
  puffer.speichere(zeile.data(), zeile.size());
  return true;
}

std::int64_t GkLeser::lies_stuecke(std::vector<char>& ziel, std::size_t hoechstens) {
  sammler_ = &ziel;
  sammel_anfang_ = pos_;
  std::int64_t stuecke = 0;
  std::string_view zeile;
  while (ziel.size() + (pos_ - sammel_anfang_) < hoechstens && naechste_zeile(zeile)) ++stuecke;
  sammle_bis_hier();
  sammler_ = nullptr;
  return stuecke;
}

void GkLeser::sammle_bis_hier() {
  if (sammler_ == nullptr) return;
  sammler_->insert(sammler_->end(), daten_ + sammel_anfang_, daten_ + pos_);
  sammel_anfang_ = pos_;
}

std::string_view GkLeser::BisNul(const char* anfang, std::size_t laenge) {
  if (const void* nul = std::memchr(anfang, '\0', laenge))
    laenge = static_cast<std::size_t>(static_cast<const char*>(nul) - anfang);
  return {anfang, laenge};
}


// A column behind the current piece's NUL: it shows the latest earlier
// piece that reached it, or what the line buffer held before.
char GkLeser::dahinter(std::size_t spalte) const {
  for (std::size_t i = sichtbar_anzahl_; i-- > 0;) {
    const Sichtbar& s = sichtbar_[i];
    if (s.laenge > spalte) return daten_[s.anfang + spalte];
    if (s.laenge == spalte) return '\0';
  }
  return (*zeilenpuffer_)[spalte];
}

void GkLeser::gleiche_puffer_ab() {
  for (std::size_t i = 0; i < sichtbar_anzahl_; ++i)
    zeilenpuffer_->speichere(daten_ + sichtbar_[i].anfang, sichtbar_[i].laenge);
  sichtbar_anzahl_ = 0;
}

}  // namespace zekomat
