/*
 * Three layers turn the bytes of an open file into lines: Bytes hands out buffered bytes,
 * Textbytes passes them on or decodes UTF-16 to UTF-8, and Text joins characters into lines. Text
 * first probes the start of the file for its encoding and its line ends. Each probe rewinds the
 * stream, so the buffered reading must not begin until the probes are done and the byte order mark
 * is passed. After that a caller takes lines until zeile() gives false, and only then asks about a
 * Ctrl-Z.
 */
#include "tests/referenz/text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zekomat::referenz {
namespace {

constexpr std::size_t kErsterBlock = 1 << 20;  // the bytes that tell CR line ends
constexpr int kStrgZ = 0x1A;                   // ends the text

// UTF-16 where the file begins with its byte order mark. Reads the file
// from its start again afterwards.
Kodierung KodierungDerDatei(std::FILE* gk) {
  unsigned char bom[2] = {0, 0};
  const std::size_t n = std::fread(bom, 1, 2, gk);
  std::rewind(gk);
  if (n == 2 && bom[0] == 0xFF && bom[1] == 0xFE) return Kodierung::Utf16Le;
  if (n == 2 && bom[0] == 0xFE && bom[1] == 0xFF) return Kodierung::Utf16Be;
  return Kodierung::Bytes;
}

// The code unit of UTF-16 that the bytes a, b make.
unsigned Einheit(unsigned char a, unsigned char b, Kodierung kodierung) {
  return kodierung == Kodierung::Utf16Le ? a + 256u * b : 256u * a + b;
}

// Whether the text in the first MiB of the file, up to a Ctrl-Z, holds a CR
// but no LF (of UTF-16: as code units). Reads the file from its start again
// afterwards.
bool NurCrZeilenenden(std::FILE* gk, Kodierung kodierung) {
  std::string bytes;
  char stueck[4096];
  for (std::size_t n = 1; n > 0 && bytes.size() < kErsterBlock;) {
    n = std::fread(stueck, 1, std::min(sizeof stueck, kErsterBlock - bytes.size()), gk);
    bytes.append(stueck, n);
  }
  std::rewind(gk);
  std::vector<unsigned> einheiten;
  if (kodierung == Kodierung::Bytes) {
    for (const char c : bytes) einheiten.push_back(static_cast<unsigned char>(c));
  } else {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
      einheiten.push_back(Einheit(static_cast<unsigned char>(bytes[i]),
                                  static_cast<unsigned char>(bytes[i + 1]), kodierung));
  }
  const auto ende = std::find(einheiten.begin(), einheiten.end(), unsigned{kStrgZ});
  return std::find(einheiten.begin(), ende, unsigned{'\n'}) == ende &&
         std::find(einheiten.begin(), ende, unsigned{'\r'}) != ende;
}

// Passes over the byte order mark at the start of the file: of UTF-16, or
// of UTF-8 if it has one.
void UeberspringeBom(std::FILE* gk, Kodierung kodierung) {
  char bom[3];
  if (kodierung != Kodierung::Bytes) {
    std::fread(bom, 1, 2, gk);
    return;
  }
  // A file shorter than three bytes has no such mark either; the rewind gives back what was read
  // of it.
  if (std::fread(bom, 1, 3, gk) != 3 || std::memcmp(bom, "\xEF\xBB\xBF", 3) != 0)
    std::rewind(gk);
}

// A character in UTF-8.
std::string Utf8(std::uint32_t zeichen) {
  if (zeichen < 0x80) return std::string(1, static_cast<char>(zeichen));
  static const unsigned kErstesByte[] = {0, 0xC0, 0xE0, 0xF0};  // by the bytes that follow
  const int folgende = zeichen < 0x800 ? 1 : zeichen < 0x10000 ? 2 : 3;
  // U+FFFD has two following bytes: 0xE0 | 0xF gives EF, then the loop adds BF and BD.
  std::string text(1, static_cast<char>(kErstesByte[folgende] | zeichen >> (6 * folgende)));
  for (int i = folgende - 1; i >= 0; --i)
    text += static_cast<char>(0x80 | ((zeichen >> (6 * i)) & 0x3F));
  return text;
}

bool IstZeilenendeOderStrgZ(int c) { return c == '\n' || c == '\r' || c == kStrgZ; }

}  // namespace

bool Bytes::fuelle() {
  errno = 0;
  const std::size_t n = std::fread(stueck_.data(), 1, kStueck, datei_);
  pos_ = stueck_.data();
  ende_ = pos_ + n;
  // Bytes that came before the error are handed out first; the error is noted by the call that
  // gets none.
  if (n == 0 && std::ferror(datei_)) fehlernummer_ = errno != 0 ? errno : EIO;
  return n > 0;
}

void Bytes::ueberspringe_bis_zeilenende() {
  while (pos_ != ende_ || fuelle()) {
    pos_ = std::find_if(pos_, ende_, IstZeilenendeOderStrgZ);
    if (pos_ != ende_) return;
  }
}

int Textbytes::naechstes() {
  if (kodierung_ == Kodierung::Bytes) return bytes_.naechstes();
  if (pos_ == zeichen_.size() && !lies_zeichen()) return EOF;
  return static_cast<unsigned char>(zeichen_[pos_++]);
}

// One step back is possible only after a byte, not after EOF: a new character is decoded just
// before its first byte is returned, so that byte still lies in zeichen_.
void Textbytes::zurueck() {
  if (kodierung_ == Kodierung::Bytes)
    bytes_.zurueck();
  else
    --pos_;
}

void Textbytes::ueberspringe_bis_zeilenende() {
  if (kodierung_ == Kodierung::Bytes) return bytes_.ueberspringe_bis_zeilenende();
  for (;;) {
    for (; pos_ < zeichen_.size(); ++pos_)
      if (IstZeilenendeOderStrgZ(zeichen_[pos_])) return;
    if (!lies_zeichen()) return;
  }
}

int Textbytes::einheit() {
  if (vorrat_ != kKeine) {
    const int einheit = vorrat_;
    vorrat_ = kKeine;
    return einheit;
  }
  const int a = bytes_.naechstes();
  if (a == EOF) return EOF;
  const int b = bytes_.naechstes();
  if (b == EOF) return kUngerade;
  return static_cast<int>(
      Einheit(static_cast<unsigned char>(a), static_cast<unsigned char>(b), kodierung_));
}

bool Textbytes::lies_zeichen() {
  constexpr std::uint32_t kErsatz = 0xFFFD;
  const auto hoch = [](int e) { return e >= 0xD800 && e <= 0xDBFF; };
  const auto tief = [](int e) { return e >= 0xDC00 && e <= 0xDFFF; };
  const int e = einheit();
  if (e == EOF) return false;
  std::uint32_t zeichen = kErsatz;
  // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. If no low surrogate follows, the
  // unit read is kept in vorrat_, as it may be a line end or begin a pair itself.
  if (hoch(e)) {
    const int f = einheit();
    if (tief(f))
      zeichen = 0x10000 + (static_cast<std::uint32_t>(e - 0xD800) << 10) +
                static_cast<std::uint32_t>(f - 0xDC00);
    else if (f != EOF)
      vorrat_ = f;
  } else if (e != kUngerade && !tief(e)) {
    zeichen = static_cast<std::uint32_t>(e);
  }
  zeichen_ = Utf8(zeichen);
  pos_ = 0;
  return true;
}

Text::Text(std::FILE* gk)
    : kodierung_(KodierungDerDatei(gk)),
      bytes_(gk, kodierung_),
      cr_zeilenenden_(NurCrZeilenenden(gk, kodierung_)) {
  UeberspringeBom(gk, kodierung_);
}

bool Text::zeile(std::string& zeile) {
  zeile.clear();
  danach_.clear();
  int c = zeichen();
  if (c == EOF) return false;
  lang_ = false;
  for (; c != EOF && c != '\n'; c = zeichen()) {
    // The limit counts bytes of UTF-8, so a cut can split a character. Of a line of 600 bytes, 499
    // go to zeile, two to danach_, one is dropped here and the rest is skipped.
    if (zeile.size() < kZeichen) {
      zeile += static_cast<char>(c);
    } else if (danach_.size() < 2) {
      lang_ = true;
      danach_ += static_cast<char>(c);
    } else {
      // The skip stops at a CR or Ctrl-Z too, because only zeichen() can tell whether it ends the
      // line; after a CR that does not, the loop skips on.
      bytes_.ueberspringe_bis_zeilenende();
    }
  }
  mit_lf_ = c == '\n';
  return true;
}

int Text::zeichen() {
  if (ende_) return EOF;
  int c = bytes_.naechstes();
  if (c == '\r') {
    const int danach = bytes_.naechstes();
    if (danach == '\n' || cr_zeilenenden_) c = '\n';
    // The byte behind a lone CR is judged by the next call: it may be another CR or a Ctrl-Z. EOF
    // took no byte, so there is none to give back.
    if (danach != '\n' && danach != EOF) bytes_.zurueck();
  }
  strg_z_ = c == kStrgZ;
  ende_ = c == EOF || strg_z_;
  return ende_ ? EOF : c;
}

bool Text::text_hinter_strg_z() {
  if (!strg_z_) return false;
  // Reads from bytes_ directly, since zeichen() gives nothing but EOF once ende_ is set.
  for (int c = bytes_.naechstes(); c != EOF; c = bytes_.naechstes())
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != kStrgZ) return true;
  return false;
}

}  // namespace zekomat::referenz
