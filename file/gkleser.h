// Reads a GK file as the Windows C runtime reads a file opened in text mode,
// on every platform: CR LF becomes LF, a lone CR stays, a Ctrl-Z byte (0x1A)
// ends the file. Lines come out as fgets(zeilenpuffer, 501, f) delivers them:
// at most 500 bytes, the LF included where it fits, a longer line in pieces.
// The file is read through a large buffer, never a byte per system call.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "table/feldtabelle.h"

namespace zekomat {

class GkLeser {
 public:
  GkLeser();
  ~GkLeser() { schliesse(); }
  GkLeser(const GkLeser&) = delete;
  GkLeser& operator=(const GkLeser&) = delete;

  bool oeffne(const std::string& pfad);
  void schliesse();
  // Back to the first byte of the file, as fseek(f, 0, SEEK_SET).
  void zurueckspulen();

  // The next line piece, or false at the end of the file or on a read error.
  // The view stays valid until the next call.
  bool naechste_zeile(std::string_view& zeile);
  // The same, stored into the line buffer as fgets stores it.
  bool lies_zeile(Zeilenpuffer& puffer);

  bool lesefehler() const { return lesefehler_; }
  // Size of the file and bytes read from it so far, for progress.
  std::uint64_t groesse() const { return groesse_; }
  std::uint64_t gelesen() const { return gelesen_; }

 private:
  bool fuelle();
  std::size_t uebersetze(std::size_t von, std::size_t bis, bool letzter_block);

  std::FILE* datei_ = nullptr;
  std::vector<char> puffer_;
  std::size_t pos_ = 0;   // next unread translated byte
  std::size_t ende_ = 0;  // end of the translated bytes
  bool cr_offen_ = false;  // a CR whose successor has not been read yet
  bool dateiende_ = false;
  bool lesefehler_ = false;
  std::uint64_t groesse_ = 0;
  std::uint64_t gelesen_ = 0;
};

// A comment line begins with "#" or ";"; every other line is a data line.
inline bool IstKommentar(std::string_view zeile) {
  return !zeile.empty() && (zeile[0] == '#' || zeile[0] == ';');
}

}  // namespace zekomat
