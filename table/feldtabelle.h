// Field table: what the column analysis finds out about the columns of a GK
// file, and what the column assignment writes into it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zekomat {

constexpr int kMaxFelder = 20;        // fields per GK file
constexpr int kMaxFeldbreite = 50;    // columns per field

// One field of the GK file. Columns are 0-based positions in a line as read.
struct FeldSatz {
  std::string format;  // assignment: "X" Rechtswert, "Y" Hochwert, "" none
  std::string feld;    // the field's characters in the first data line
  int amin = 0;        // leftmost column at which the field begins
  int emax = 0;        // rightmost column at which it ends
  int tr = 0;          // separator column after the field, emax + 1
  int err = 0;         // 1: a blank or tab stands inside the field
};

// The current table: record r describes field r + 1. It knows the GK file
// it was found in, so that a run converts only that file with its columns.
class FeldTabelle {
 public:
  int feld_anzahl() const { return static_cast<int>(feld_liste_.size()); }
  const std::vector<FeldSatz>& feld_liste() const { return feld_liste_; }
  const FeldSatz& satz(int r) const { return feld_liste_.at(static_cast<std::size_t>(r)); }

  // Writes an assignment label; false (and nothing changed) for a row that
  // has no record. "X" and "Y" stand on one record at most: the label is
  // taken from every other record that carries it.
  bool setze_format(int r, std::string_view label);

  // Replaces the whole table, assignments included, with the records found
  // in the GK file `gk_datei`.
  void ersetze(std::vector<FeldSatz> neue_saetze, std::string gk_datei) {
    feld_liste_ = std::move(neue_saetze);
    gk_datei_ = std::move(gk_datei);
  }
  // The GK file the records were found in; empty while the table belongs
  // to no file (none analysed yet, or the last analysis did not complete).
  const std::string& gk_datei() const { return gk_datei_; }
  // The records stay as they are but belong to no file any more.
  void loese_von_datei() { gk_datei_.clear(); }

 private:
  std::vector<FeldSatz> feld_liste_;
  std::string gk_datei_;
};

}  // namespace zekomat
