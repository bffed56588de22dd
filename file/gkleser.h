// Reads a GK file as the Windows C runtime reads a file opened in text mode,
// on every platform: CR LF becomes LF, a lone CR stays, a Ctrl-Z byte (0x1A)
// ends the file. Lines come out as fgets(zeilenpuffer, 501, f) delivers them:
// at most 500 bytes, the LF included where it fits, a longer line in pieces.
// The file is read through a large buffer, never a byte per system call.
//
// A reader given the line buffer keeps it as fgets would have left it after
// each piece, without copying every piece into it: it remembers the pieces
// that still show in the buffer (each one longer than all that came after
// it) and writes them into it only when the read buffer moves on.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "table/feldtabelle.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif
#if defined(_MSC_VER)
#include <intrin.h>
#endif

namespace zekomat {
namespace detail {

constexpr std::size_t kFenster = 64;            // bytes per LF bit mask

// Bit i is set where p[i] is an LF, for the 64 bytes at p.
inline std::uint64_t LfMaske(const char* p) {
#if defined(__SSE2__) || defined(_M_X64)
  const __m128i lf = _mm_set1_epi8('\n');
  std::uint64_t maske = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)));
    maske |= std::uint64_t{bits} << (16 * i);
  }
  return maske;
#else
  std::uint64_t maske = 0;
  for (std::size_t i = 0; i < kFenster; ++i)
    if (p[i] == '\n') maske |= std::uint64_t{1} << i;
  return maske;
#endif
}

inline unsigned ErstesBit(std::uint64_t maske) {
#if defined(_MSC_VER)
  unsigned long index;
  _BitScanForward64(&index, maske);
  return static_cast<unsigned>(index);
#else
  return static_cast<unsigned>(__builtin_ctzll(maske));
#endif
}

}  // namespace detail

class GkLeser {
 public:
  explicit GkLeser(Zeilenpuffer* zeilenpuffer = nullptr);
  ~GkLeser() { schliesse(); }
  GkLeser(const GkLeser&) = delete;
  GkLeser& operator=(const GkLeser&) = delete;

  bool oeffne(const std::string& pfad);
  void schliesse();
  // Back to the first byte of the file, as fseek(f, 0, SEEK_SET), or of the
  // part that begrenze() chose.
  void zurueckspulen();
  // Reads only the bytes [von, bis) of the file from now on, as a file of
  // its own; von should be the start of a line.
  void begrenze(std::uint64_t von, std::uint64_t bis);
  // The offset of the first line that starts at or after `ab`: the byte
  // behind the next LF, or the size of the file.
  std::uint64_t zeilenanfang_ab(std::uint64_t ab);

  // The next line piece, or false at the end of the file or on a read error.
  // The view stays valid until the next call.
  bool naechste_zeile(std::string_view& zeile);
  // The same, stored into `puffer` at once as fgets stores it.
  bool lies_zeile(Zeilenpuffer& puffer);

  // Whole pieces, about `hoechstens` bytes of them, appended to `ziel`, for
  // work done elsewhere; the number of pieces, 0 at the end of the file.
  std::int64_t lies_stuecke(std::vector<char>& ziel, std::size_t hoechstens);

  // The current piece as C sees it: the bytes before its first NUL.
  std::string_view c_zeile() const {
    const char* anfang = daten_ + stueck_anfang_;
    return nul_im_puffer_ ? BisNul(anfang, stueck_laenge_) : std::string_view(anfang, stueck_laenge_);
  }
  // The line buffer's byte at `spalte` with the current piece stored in it
  // (only for a reader given the line buffer).
  char spalte(std::size_t spalte) const {
    if (spalte < stueck_laenge_) return daten_[stueck_anfang_ + spalte];
    if (spalte == stueck_laenge_) return '\0';
    return dahinter(spalte);
  }

  bool lesefehler() const { return lesefehler_; }
  // The text ended at a Ctrl-Z before the end of the file (or part).
  bool strg_z() const { return strg_z_; }
  // Every piece has been read.
  bool am_ende() const { return dateiende_ && pos_ == ende_; }
  // Size of the file and bytes read from it so far, for progress.
  std::uint64_t groesse() const { return groesse_; }
  // Bytes of the part that begrenze() chose, or of the file.
  std::uint64_t bereichsgroesse() const {
    const std::uint64_t bis = bereich_bis_ < groesse_ ? bereich_bis_ : groesse_;
    return bis > bereich_von_ ? bis - bereich_von_ : 0;
  }
  std::uint64_t gelesen() const { return gelesen_; }

 private:
  // A piece that still shows in the line buffer: its place in daten_.
  struct Sichtbar {
    std::uint32_t anfang;
    std::uint32_t laenge;
  };

  static std::string_view BisNul(const char* anfang, std::size_t laenge);
  bool fuelle();
  // The piece that starts at pos_, if it is whole: up to and including its
  // LF, 500 bytes, or the last bytes of the file; else 0.
  std::size_t ganzes_stueck();
  // The first LF in [ab, bis) of the translated bytes, or bis.
  std::size_t naechstes_lf(std::size_t ab, std::size_t bis);
  std::size_t uebersetze(std::size_t von, std::size_t bis, bool letzter_block);
  void merke_stueck(std::size_t anfang, std::size_t laenge);
  char dahinter(std::size_t spalte) const;
  // Writes the remembered pieces into the line buffer.
  void gleiche_puffer_ab();
  void sammle_bis_hier();

  std::FILE* datei_ = nullptr;
  std::vector<char> puffer_;
  const char* daten_;  // puffer_.data(): the translated bytes
  std::size_t pos_ = 0;   // next unread translated byte
  std::size_t ende_ = 0;  // end of the translated bytes
  bool cr_offen_ = false;  // a CR whose successor has not been read yet
  bool dateiende_ = false;
  bool lesefehler_ = false;
  bool strg_z_ = false;
  bool nul_im_puffer_ = false;  // a NUL byte among the translated bytes
  std::uint64_t groesse_ = 0;
  std::uint64_t gelesen_ = 0;  // bytes of the part read so far
  std::uint64_t bereich_von_ = 0;
  std::uint64_t bereich_bis_ = UINT64_MAX;

  // LF positions of one 64-byte window of daten_, as a bit mask.
  static constexpr std::size_t kKeinFenster = ~std::size_t{0};
  std::size_t lf_fenster_ = kKeinFenster;
  std::uint64_t lf_maske_ = 0;

  std::size_t stueck_anfang_ = 0;
  std::size_t stueck_laenge_ = 0;

  Zeilenpuffer* zeilenpuffer_;
  std::array<Sichtbar, kZeilenpufferGroesse> sichtbar_{};
  std::size_t sichtbar_anzahl_ = 0;

  std::vector<char>* sammler_ = nullptr;  // where lies_stuecke collects
  std::size_t sammel_anfang_ = 0;
};

// A comment line begins with "#" or ";"; every other line is a data line.
inline bool IstKommentar(std::string_view zeile) {
  return !zeile.empty() && (zeile[0] == '#' || zeile[0] == ';');
}

// The next piece of a run of whole pieces: up to and including its LF, or
// 500 bytes, or the rest.
inline std::size_t StueckLaenge(const char* anfang, std::size_t verfuegbar) {
  const std::size_t such = verfuegbar < kMaxZeilenstueck ? verfuegbar : kMaxZeilenstueck;
  const void* lf = std::char_traits<char>::find(anfang, such, '\n');
  return lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - anfang) + 1 : such;
}

// The hot path of reading, line by line.

inline std::size_t GkLeser::naechstes_lf(std::size_t ab, std::size_t bis) {
  using detail::kFenster;
  const std::size_t fenster = ab - ab % kFenster;
  if (fenster != lf_fenster_) {
    lf_fenster_ = fenster;
    lf_maske_ = detail::LfMaske(daten_ + fenster);
  }
  std::uint64_t maske = lf_maske_ & (~std::uint64_t{0} << (ab - fenster));
  while (maske == 0) {
    if (lf_fenster_ + kFenster >= bis) return bis;
    lf_fenster_ += kFenster;
    lf_maske_ = maske = detail::LfMaske(daten_ + lf_fenster_);
  }
  return std::min(lf_fenster_ + detail::ErstesBit(maske), bis);
}

inline std::size_t GkLeser::ganzes_stueck() {
  const std::size_t verfuegbar = ende_ - pos_;
  const std::size_t such_ende = pos_ + std::min(verfuegbar, kMaxZeilenstueck);
  const std::size_t lf = naechstes_lf(pos_, such_ende);
  if (lf < such_ende) return lf + 1 - pos_;
  if (verfuegbar >= kMaxZeilenstueck) return kMaxZeilenstueck;
  return dateiende_ ? verfuegbar : 0;
}

// Only pieces longer than every later one still show in the line buffer;
// the new piece hides those that are not longer than itself.
inline void GkLeser::merke_stueck(std::size_t anfang, std::size_t laenge) {
  while (sichtbar_anzahl_ > 0 && sichtbar_[sichtbar_anzahl_ - 1].laenge <= laenge)
    --sichtbar_anzahl_;
  sichtbar_[sichtbar_anzahl_++] = {static_cast<std::uint32_t>(anfang),
                                   static_cast<std::uint32_t>(laenge)};
}

inline bool GkLeser::naechste_zeile(std::string_view& zeile) {
  for (;;) {
    if (const std::size_t laenge = ganzes_stueck()) {
      stueck_anfang_ = pos_;
      stueck_laenge_ = laenge;
      pos_ += laenge;
      if (zeilenpuffer_ != nullptr) merke_stueck(stueck_anfang_, laenge);
      zeile = {daten_ + stueck_anfang_, laenge};
      return true;
    }
    if (!fuelle() && ende_ == pos_) {
      gleiche_puffer_ab();
      return false;
    }
  }
}

}  // namespace zekomat
