// Reads a GK file as the Windows C runtime reads a file opened in text mode,
// on every platform: CR LF becomes LF, a Ctrl-Z byte (0x1A) ends the file.
// A file whose first MiB holds no LF but CRs has CR line ends; elsewhere
// a lone CR is a character of its line. A file that begins with a UTF-16
// byte order mark (FF FE little endian, as Excel saves "Unicode-Text", or
// FE FF big endian) is read as the text its code units make, in UTF-8, and
// these rules hold for that text (U+001A ends it); a lone surrogate and an
// odd last byte become U+FFFD. Lines come out whole, up to and
// including their LF; a line of more than 499 characters comes out as its
// first 499 and an LF, and is counted; the run learns which lines were cut
// and how they went on. For the run, whole read blocks of lines come out
// instead, which its threads count and cut. The file is read through a
// large buffer, never a byte per system call.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "meldung/fehlergrund.h"
#include "table/zeile.h"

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

// A line of more than 499 characters, which the reader gives as its first
// 499: its number (from 1, in the file or part) and the characters behind
// the cut, two at most (fewer where the line ends before), which tell
// whether a field runs on behind it.
// `lang`: it counts among the long lines, being no comment and not blank.
struct Schnitt {
  std::int64_t zeile = 0;
  std::array<char, 2> zeichen{};
  std::size_t anzahl = 0;
  bool lang = false;

  std::string_view danach() const { return {zeichen.data(), anzahl}; }
};

// Whether a line of more than 499 characters counts among the long lines:
// `kopf` its first 499, `rest_leer` whether the rest holds nothing but
// blanks. Comments are not counted, nor lines of nothing but blanks.
inline bool ZaehltAlsLangeZeile(std::string_view kopf, bool rest_leer, Trennung trennung) {
  const bool kommentar = !IstLeerzeile(kopf) && !IstDatenzeile(kopf, trennung);
  return !kommentar && !(rest_leer && IstLeerzeile(kopf));
}

class GkLeser {
 public:
  GkLeser();
  ~GkLeser() { schliesse(); }
  GkLeser(const GkLeser&) = delete;
  GkLeser& operator=(const GkLeser&) = delete;

  // False when the file cannot be opened; fehlernummer() says why.
  bool oeffne(const std::string& pfad);
  // Opens the file that `ganzes` has open to read only its bytes [von, bis)
  // (see begrenze), taking what `ganzes` found out about its line ends: a
  // part reads through a buffer of about its own size.
  bool oeffne_teil(const std::string& pfad, const GkLeser& ganzes, std::uint64_t von,
                   std::uint64_t bis);
  void schliesse();
  // Back to the first byte of the file, or of the part that begrenze() chose.
  void zurueckspulen();
  // Reads only the bytes [von, bis) of the file from now on, as a file of
  // its own; von should be the start of a line.
  void begrenze(std::uint64_t von, std::uint64_t bis);
  // The offset of the first line that starts at or after `ab`: the byte
  // behind the next line end, or the size of the file.
  std::uint64_t zeilenanfang_ab(std::uint64_t ab);

  // The next line, or false at the end of the file, on a read error or when
  // cancelled. The view stays valid until the next call.
  bool naechste_zeile(std::string_view& zeile);
  // Asked after every block read while the rest of a long line is passed
  // over (a line may never end); false cancels: the reading ends there.
  void setze_weiter(std::function<bool()> weiter) { weiter_ = std::move(weiter); }
  bool abgebrochen() const { return abgebrochen_; }
  // The whole lines of the next read block, appended to `ziel` up to the
  // last line end in it; false at the end. Neither counted nor cut: a line
  // of more than 499 characters stays whole, unless it runs on beyond the
  // block; then it comes first in the next call, as naechste_zeile gives
  // it, its cut noted in `schnitte` as line 1 (from 1 among the lines of
  // the call). zeilen() and lange_zeilen() count what naechste_zeile
  // gives; after lies_block, strg_z_zeile_nach() takes the count of lines.
  bool lies_block(std::vector<char>& ziel, std::vector<Schnitt>& schnitte);
  // How the fields of the lines are separated, for counting long lines:
  // where semicolons separate them, a line that begins with ";" is a data
  // line, not a comment. Fixed columns until set.
  void setze_trennung(Trennung trennung) { trennung_ = trennung; }

  // The line naechste_zeile gave last, valid as long as its view.
  std::string_view zeile() const { return zeile_; }
  // Lines read since the start of the file or part.
  std::int64_t zeilen() const { return zeilen_; }
  // Lines of more than 499 characters that are no comment and not blank,
  // and the number (from 1, in the file or part) of the first.
  std::int64_t lange_zeilen() const { return lange_zeilen_; }
  std::int64_t erste_lange_zeile() const { return erste_lange_zeile_; }

  bool lesefehler() const { return lesefehler_; }
  // The errno of a failed open or read, or kKeinDateiname, kKeineRegulaereDatei.
  int fehlernummer() const { return fehlernummer_; }
  // The text ended at a Ctrl-Z before the end of the file (or part).
  bool strg_z() const { return strg_z_; }
  // Once every line is read: the number (from 1) of the line the Ctrl-Z
  // stands in.
  std::int64_t strg_z_zeile() const { return strg_z_zeile_nach(zeilen_); }
  // The same, where the text held `zeilen` lines (read by lies_block).
  std::int64_t strg_z_zeile_nach(std::int64_t zeilen) const {
    return zeilen + (letzte_mit_lf_ ? 1 : 0);
  }
  // Whether anything but blanks, tabs, line ends and further Ctrl-Z bytes
  // follows the Ctrl-Z up to the end of the file. Moves the read position.
  bool text_hinter_strg_z();
  // Every line has been read.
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
  // Opens the file and takes its size; false when it cannot be opened.
  bool oeffne_datei(const std::string& pfad);
  void bemesse_puffer(std::size_t blockgroesse);
  // UTF-16 behind a byte order mark at the start of the file, else bytes.
  void erkenne_kodierung();
  // Bytes of one code unit, and the code unit at `p` (a byte, or two).
  std::size_t einheitsbreite() const { return kodierung_ == Kodierung::Bytes ? 1 : 2; }
  std::uint32_t einheit(const char* p) const;
  bool fuelle();
  // The text of the `n` bytes just read from offset `stelle` of the file, at
  // `text` (where the bytes stand, or in roh_ for UTF-16): its length. A
  // Ctrl-Z ends it and the file.
  std::size_t text_der_bytes(char* text, std::size_t n, std::uint64_t stelle);
  std::size_t dekodiere(char* text, std::size_t n, std::uint64_t stelle);
  // Whether the first MiB of the file has CRs but no LF.
  bool hat_nur_cr_zeilenenden();
  // The first LF in [ab, bis) of the translated bytes, or bis.
  std::size_t naechstes_lf(std::size_t ab, std::size_t bis);
  std::size_t uebersetze(std::size_t von, std::size_t bis, bool letzter_block);
  bool nimm_zeile(std::size_t laenge, std::string_view& zeile);
  // A line longer than 499 characters from pos_ on: its first 499 and an
  // LF, the rest passed over.
  bool lange_zeile(std::string_view& zeile);
  // lies_block takes the lines that stand one behind the other in the
  // buffer as one run of bytes: what lies before pos_ since the last time.
  void sammle_bis_hier();
  // Moves pos_ behind the last LF of the unread bytes; false where they
  // hold none.
  bool bis_letztes_lf();

  // How the bytes of the file make its text: as they are (UTF-8, or a code
  // page of one byte per character), or as UTF-16 code units.
  enum class Kodierung { Bytes, Utf16Le, Utf16Be };

  std::FILE* datei_ = nullptr;
  Kodierung kodierung_ = Kodierung::Bytes;
  std::size_t blockgroesse_ = 0;  // bytes per read
  // Filled by every read before it is looked at: no zeroing needed.
  std::unique_ptr<char[]> puffer_;
  std::size_t puffergroesse_ = 0;
  const char* daten_ = nullptr;  // puffer_.get(): the translated bytes
  // UTF-16: the bytes of a block before they are decoded into puffer_, and
  // a high surrogate at the end of the last block, whose low one comes in
  // the next (0: none).
  std::unique_ptr<char[]> roh_;
  std::uint32_t hohes_surrogat_ = 0;
  std::size_t pos_ = 0;   // next unread translated byte
  std::size_t ende_ = 0;  // end of the translated bytes
  bool cr_offen_ = false;  // a CR whose successor has not been read yet
  bool cr_zeilenenden_ = false;  // a lone CR ends a line
  bool dateiende_ = false;
  bool lesefehler_ = false;
  bool abgebrochen_ = false;
  std::function<bool()> weiter_;
  int fehlernummer_ = 0;
  bool strg_z_ = false;
  std::uint64_t strg_z_stelle_ = 0;  // offset of the Ctrl-Z in the file
  std::uint64_t groesse_ = 0;
  std::uint64_t gelesen_ = 0;  // bytes of the part read so far
  std::uint64_t bereich_von_ = 0;
  std::uint64_t bereich_bis_ = UINT64_MAX;

  // LF positions of one 64-byte window of daten_, as a bit mask.
  static constexpr std::size_t kKeinFenster = ~std::size_t{0};
  std::size_t lf_fenster_ = kKeinFenster;
  std::uint64_t lf_maske_ = 0;

  std::string_view zeile_;
  std::int64_t zeilen_ = 0;
  bool letzte_mit_lf_ = true;  // the last line read ended in an LF (or there was none)
  std::int64_t lange_zeilen_ = 0;
  std::int64_t erste_lange_zeile_ = 0;
  std::array<char, kMaxZeilenlaenge + 1> lange_zeile_{};  // the first 499 characters and an LF
  Trennung trennung_ = Trennung::Spalten;
  std::vector<Schnitt>* schnitte_ = nullptr;  // where lies_block notes the cut lines

  std::vector<char>* sammler_ = nullptr;  // where lies_block collects
  std::size_t sammel_anfang_ = 0;
};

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

inline bool GkLeser::nimm_zeile(std::size_t laenge, std::string_view& zeile) {
  zeile = zeile_ = {daten_ + pos_, laenge};
  pos_ += laenge;
  ++zeilen_;
  letzte_mit_lf_ = zeile.back() == '\n';
  return true;
}

inline bool GkLeser::naechste_zeile(std::string_view& zeile) {
  for (;;) {
    const std::size_t verfuegbar = ende_ - pos_;
    const std::size_t such_ende = pos_ + std::min(verfuegbar, kMaxZeilenlaenge + 1);
    const std::size_t lf = naechstes_lf(pos_, such_ende);
    if (lf < such_ende) return nimm_zeile(lf + 1 - pos_, zeile);
    if (verfuegbar > kMaxZeilenlaenge) return lange_zeile(zeile);
    if (!fuelle()) {
      if (pos_ == ende_) return false;
      return nimm_zeile(ende_ - pos_, zeile);  // the last line, without LF
    }
  }
}

}  // namespace zekomat
