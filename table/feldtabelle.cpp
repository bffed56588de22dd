/*
 * Labels, sets and looks up what a field is assigned to; setting an assignment other than Keins
 * first takes it from the record that had it.
 */
#include "table/feldtabelle.h"

namespace zekomat {

const char* KennzeichenText(Kennzeichen kennzeichen) {
  switch (kennzeichen) {
    case Kennzeichen::Rechtswert: return "X";
    case Kennzeichen::Hochwert: return "Y";
    case Kennzeichen::Punktnummer: return "N";
    case Kennzeichen::Keins: break;
  }
  return "";
}

bool FeldTabelle::setze_kennzeichen(int r, Kennzeichen kennzeichen) {
  if (r < 0 || r >= feld_anzahl()) return false;
  // Keins is left out because any number of records may be unassigned.
  if (kennzeichen != Kennzeichen::Keins)
    for (FeldSatz& satz : feld_liste_)
      if (satz.kennzeichen == kennzeichen) satz.kennzeichen = Kennzeichen::Keins;
  feld_liste_[static_cast<std::size_t>(r)].kennzeichen = kennzeichen;
  return true;
}

std::optional<std::size_t> FeldTabelle::feld_mit(Kennzeichen kennzeichen) const {
  std::optional<std::size_t> feld;
  // No early exit: with X on records 1 and 3 the result is 3.
  for (std::size_t i = 0; i < feld_liste_.size(); ++i)
    if (feld_liste_[i].kennzeichen == kennzeichen) feld = i;
  return feld;
}

std::string Feldname(const FeldSatz& satz, int nummer) {
  return satz.name.empty() ? "Feld" + std::to_string(nummer) : satz.name;
}

}  // namespace zekomat
