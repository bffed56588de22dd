#include "tests/referenz/text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zekomat::referenz {
namespace {

constexpr std::size_t kErsterBlock = 1 << 20;  // the bytes that tell CR line ends
constexpr int kStrgZ = 0x1A;                   // ends the text

// Whether the text in the first MiB of the file, up to a Ctrl-Z, holds a CR
// but no LF. Reads the file from its start again afterwards.
bool NurCrZeilenenden(std::FILE* gk) {
  std::string text;
  char stueck[4096];
  for (std::size_t n = 1; n > 0 && text.size() < kErsterBlock;) {
    n = std::fread(stueck, 1, std::min(sizeof stueck, kErsterBlock - text.size()), gk);
    text.append(stueck, n);
  }
  std::rewind(gk);
  text.resize(std::min(text.find(static_cast<char>(kStrgZ)), text.size()));
  return text.find('\n') == std::string::npos && text.find('\r') != std::string::npos;
}

// Passes over a UTF-8 byte order mark at the start of the file.
void UeberspringeBom(std::FILE* gk) {
  char bom[3];
  if (std::fread(bom, 1, 3, gk) != 3 || std::memcmp(bom, "\xEF\xBB\xBF", 3) != 0)
    std::rewind(gk);
}

}  // namespace

bool Bytes::fuelle() {
  errno = 0;
  const std::size_t n = std::fread(stueck_.data(), 1, kStueck, datei_);
  pos_ = stueck_.data();
  ende_ = pos_ + n;
  if (n == 0 && std::ferror(datei_)) fehlernummer_ = errno != 0 ? errno : EIO;
  return n > 0;
}

void Bytes::ueberspringe_bis_zeilenende() {
  while (pos_ != ende_ || fuelle()) {
    pos_ = std::find_if(pos_, ende_, [](int c) { return c == '\n' || c == '\r' || c == kStrgZ; });
    if (pos_ != ende_) return;
  }
}

Text::Text(std::FILE* gk) : bytes_(gk), cr_zeilenenden_(NurCrZeilenenden(gk)) {
  UeberspringeBom(gk);
}

bool Text::zeile(std::string& zeile) {
  zeile.clear();
  danach_.clear();
  int c = zeichen();
  if (c == EOF) return false;
  lang_ = false;
  for (; c != EOF && c != '\n'; c = zeichen()) {
    if (zeile.size() < kZeichen) {
      zeile += static_cast<char>(c);
    } else if (danach_.size() < 2) {
      lang_ = true;
      danach_ += static_cast<char>(c);
    } else {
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
    if (danach != '\n' && danach != EOF) bytes_.zurueck();
  }
  strg_z_ = c == kStrgZ;
  ende_ = c == EOF || strg_z_;
  return ende_ ? EOF : c;
}

bool Text::text_hinter_strg_z() {
  if (!strg_z_) return false;
  for (int c = bytes_.naechstes(); c != EOF; c = bytes_.naechstes())
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != kStrgZ) return true;
  return false;
}

}  // namespace zekomat::referenz
