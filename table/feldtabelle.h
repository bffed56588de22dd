// Field table: what the column analysis finds out about the columns of a GK
// file, and what the column assignment writes into it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zekomat {

constexpr int kMaxFelder = 20;        // fields per GK file
constexpr int kMaxFeldbreite = 50;    // columns per field

// How the fields of a GK file are found in its lines: in fixed columns, or
// one after the other, separated by a character (tabs, semicolons and
// commas outside double quotes, or runs of blanks and tabs). Where the
// analysis finds commas, a decimal comma ("2506200,412") separates nothing;
// where the user asks for commas, every comma separates.
enum class Trennung { Spalten, Tabulator, Semikolon, Komma, Leerzeichen, JedesKomma };

// One field of the GK file. Columns are 0-based positions in a line as read;
// they describe the field only where the fields stand in fixed columns.
// What a field is assigned to.
enum class Kennzeichen { Keins, Rechtswert, Hochwert, Punktnummer };

// Its label as the field list shows it and the trace log writes it: "X",
// "Y", "N" or "".
const char* KennzeichenText(Kennzeichen kennzeichen);

struct FeldSatz {
  Kennzeichen kennzeichen = Kennzeichen::Keins;  // what the field is assigned to
  std::string feld;    // the field's characters in the first data line
  int amin = 0;        // leftmost column at which the field begins
  int emax = 0;        // rightmost column at which it ends
  int tr = 0;          // separator column after the field, emax + 1
  bool luecke = false;  // a blank or tab stands inside the field
  std::string name;    // the field's name in the header line, "" if none
};

// The current table: record r describes field r + 1. It knows the GK file
// it was found in, so that a run converts only that file with its columns.
class FeldTabelle {
 public:
  int feld_anzahl() const { return static_cast<int>(feld_liste_.size()); }
  const std::vector<FeldSatz>& feld_liste() const { return feld_liste_; }
  const FeldSatz& satz(int r) const { return feld_liste_.at(static_cast<std::size_t>(r)); }

  // Assigns record r; false (and nothing changed) for a row that has no
  // record. Each assignment stands on one record at most: it is taken from
  // every other record that carries it.
  bool setze_kennzeichen(int r, Kennzeichen kennzeichen);
  // The index of the record that carries `kennzeichen`, if one does; the
  // last in field order where a table filled otherwise has several.
  std::optional<std::size_t> feld_mit(Kennzeichen kennzeichen) const;

  // Replaces the whole table, assignments included, with the records found
  // in the GK file `gk_datei`, whose fields are found as `trennung` says,
  // whose line `kopfzeile` (from 1; 0: none) names them and whose lines
  // `vorspann` (from 1, ascending) are the header's and the titles' above
  // the data; by default the header's line alone.
  void ersetze(std::vector<FeldSatz> neue_saetze, std::string gk_datei,
               Trennung trennung = Trennung::Spalten, std::int64_t kopfzeile = 0,
               std::optional<std::vector<std::int64_t>> vorspann = std::nullopt) {
    feld_liste_ = std::move(neue_saetze);
    gk_datei_ = std::move(gk_datei);
    trennung_ = trennung;
    kopfzeile_ = kopfzeile;
    vorspann_ = vorspann ? std::move(*vorspann)
                         : kopfzeile > 0 ? std::vector<std::int64_t>{kopfzeile}
                                         : std::vector<std::int64_t>{};
  }
  Trennung trennung() const { return trennung_; }
  std::int64_t kopfzeile() const { return kopfzeile_; }
  const std::vector<std::int64_t>& vorspann() const { return vorspann_; }
  // Whether line `zeile` (from 1) belongs to the header or a title: no point.
  bool ist_vorspann(std::int64_t zeile) const {
    return !vorspann_.empty() && zeile <= vorspann_.back() &&
           std::binary_search(vorspann_.begin(), vorspann_.end(), zeile);
  }
  // The GK file the records were found in; empty while the table belongs
  // to no file (none analysed yet, or the last analysis did not complete).
  const std::string& gk_datei() const { return gk_datei_; }
  // The records stay as they are but belong to no file any more.
  void loese_von_datei() { gk_datei_.clear(); }

 private:
  std::vector<FeldSatz> feld_liste_;
  std::string gk_datei_;
  Trennung trennung_ = Trennung::Spalten;
  std::int64_t kopfzeile_ = 0;
  std::vector<std::int64_t> vorspann_;
};

// The name of a field as the field list shows it: its header name, or
// "Feld" and its number (from 1).
std::string Feldname(const FeldSatz& satz, int nummer);

}  // namespace zekomat
