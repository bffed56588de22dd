// Field table and line buffer: what the column analysis finds out about the
// columns of a GK file, what the column assignment writes into it, and the
// 501-byte line buffer that the analysis and the conversion run share.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zekomat {

constexpr int kMaxFelder = 20;        // fields per GK file
constexpr int kMaxFeldbreite = 50;    // columns per field
constexpr std::size_t kZeilenpufferGroesse = 501;
constexpr std::size_t kMaxZeilenstueck = kZeilenpufferGroesse - 1;

// One field of the GK file. Columns are 0-based positions in a line as read.
struct FeldSatz {
  std::string format;  // assignment: "X" Rechtswert, "Y" Hochwert, "" none
  std::string feld;    // the field's characters in the first data line
  int amin = 0;        // leftmost column at which the field begins
  int emax = 0;        // rightmost column at which it ends
  int tr = 0;          // separator column after the field, emax + 1
  int err = 0;         // 1: a blank or tab stands inside the field
};

// The current table: record r describes field r + 1.
class FeldTabelle {
 public:
  int feld_anzahl() const { return static_cast<int>(feld_liste_.size()); }
  const std::vector<FeldSatz>& feld_liste() const { return feld_liste_; }
  const FeldSatz& satz(int r) const { return feld_liste_.at(static_cast<std::size_t>(r)); }

  // Writes an assignment label; false (and nothing changed) for a row that
  // has no record.
  bool setze_format(int r, std::string_view label);

  // Replaces the whole table, assignments included.
  void ersetze(std::vector<FeldSatz> neue_saetze) { feld_liste_ = std::move(neue_saetze); }

 private:
  std::vector<FeldSatz> feld_liste_;
};

// The line buffer `zeilenpuffer`. A line is stored as fgets stores it: at most
// 500 bytes at the front and a NUL behind them; nothing behind that NUL is
// touched, so the columns after a short line keep what longer lines (of this
// file or of one read before) left there. It is never cleared.
class Zeilenpuffer {
 public:
  // Stores one line piece of at most 500 bytes and its terminating NUL.
  void speichere(const char* zeile, std::size_t laenge);
  // Takes the columns 0 to `bis` (included) from another buffer.
  void uebernimm(const Zeilenpuffer& von, std::size_t bis);

  char operator[](std::size_t spalte) const { return zeichen_[spalte]; }
  const char* daten() const { return zeichen_.data(); }
  // The line as C sees it: the bytes before the first NUL.
  std::string_view zeile() const;

 private:
  std::array<char, kZeilenpufferGroesse> zeichen_{};
};

}  // namespace zekomat
