// The straightforward reading of a GK file, shared by the yardsticks: the
// text a character at a time, with the rules of a text file opened by the
// Windows C runtime (CR LF reads as LF, a Ctrl-Z ends the text; a file whose
// text in its first MiB holds CRs but no LF has CR line ends; a UTF-8 byte
// order mark at the start is skipped). A file that begins with a UTF-16
// byte order mark (FF FE, FE FF) is the text of its code units, in UTF-8,
// and the rules hold for that text. It shares no code with the engine's
// reader.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zekomat::referenz {

constexpr std::size_t kZeichen = 499;  // characters of a line that are read

struct DateiSchliessen {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using Datei = std::unique_ptr<std::FILE, DateiSchliessen>;

// The bytes of a file one at a time, read in pieces of 64 KiB: getc would
// take a lock for every byte.
class Bytes {
 public:
  static constexpr std::size_t kStueck = std::size_t{1} << 16;

  explicit Bytes(std::FILE* datei) : datei_(datei) {}

  // The next byte, EOF at the end of the file or on a read error.
  int naechstes() {
    if (pos_ == ende_ && !fuelle()) return EOF;
    return *pos_++;
  }
  // Gives back the byte naechstes() has just returned.
  void zurueck() { --pos_; }
  // Passes over the bytes up to the next LF, CR or Ctrl-Z, which stays
  // unread, or up to the end of the file: the rest of an over-long line,
  // which nobody reads, need not come a byte at a time.
  void ueberspringe_bis_zeilenende();
  // The errno of a read error, 0 while there was none.
  int fehlernummer() const { return fehlernummer_; }

 private:
  // Reads the next piece; false at the end of the file or on a read error.
  bool fuelle();

  std::FILE* datei_;
  std::vector<unsigned char> stueck_ = std::vector<unsigned char>(kStueck);
  const unsigned char* pos_ = nullptr;
  const unsigned char* ende_ = nullptr;
  int fehlernummer_ = 0;
};

// How the bytes of a file make its text.
enum class Kodierung { Bytes, Utf16Le, Utf16Be };

// The text of a file as UTF-8, a byte at a time: the file's bytes as they
// are, or its UTF-16 code units decoded a character at a time (a surrogate
// without its partner and an odd last byte give U+FFFD).
class Textbytes {
 public:
  Textbytes(std::FILE* datei, Kodierung kodierung) : bytes_(datei), kodierung_(kodierung) {}

  // As Bytes does it, for the bytes of the text.
  int naechstes();
  void zurueck();
  void ueberspringe_bis_zeilenende();
  int fehlernummer() const { return bytes_.fehlernummer(); }

 private:
  static constexpr int kUngerade = -2;  // an odd last byte, no code unit
  static constexpr int kKeine = -3;     // no code unit read ahead

  // The next code unit, kUngerade or EOF.
  int einheit();
  // The next character of UTF-16 into zeichen_; false at the end.
  bool lies_zeichen();

  Bytes bytes_;
  Kodierung kodierung_;
  int vorrat_ = kKeine;   // the code unit read behind a high surrogate, not its low one
  std::string zeichen_;   // the UTF-8 bytes of the character being read
  std::size_t pos_ = 0;   // the next of them
};

// The text of a GK file, from its start, a character at a time.
class Text {
 public:
  explicit Text(std::FILE* gk);

  // The next line without its line end, its first 499 characters at most;
  // false at the end of the text.
  bool zeile(std::string& zeile);
  // Of the line zeile() gave last: whether it had more than 499
  // characters, and whether an LF ended it.
  bool lang() const { return lang_; }
  bool mit_lf() const { return mit_lf_; }
  // Of a line of more than 499 characters: the two behind the 499th (one
  // where the line ends behind the first).
  const std::string& danach() const { return danach_; }
  // At the end of the text: whether a Ctrl-Z ended it, and whether anything
  // but blanks, tabs, line ends and further Ctrl-Z follows up to the end of
  // the file. Reads on.
  bool strg_z() const { return strg_z_; }
  bool text_hinter_strg_z();
  // The errno of a read error, 0 while there was none.
  int fehlernummer() const { return bytes_.fehlernummer(); }

 private:
  // The next character, EOF at the end of the file or at a Ctrl-Z. CR LF
  // reads as LF, and so does a lone CR where CRs end the lines.
  int zeichen();

  Kodierung kodierung_;
  Textbytes bytes_;
  bool cr_zeilenenden_;
  bool ende_ = false;
  bool strg_z_ = false;
  bool lang_ = false;
  bool mit_lf_ = false;
  std::string danach_;
};

}  // namespace zekomat::referenz
