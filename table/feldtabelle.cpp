/*
 * Moves assignment labels between the records of the table and makes a display name for a field.
 */
#include "table/feldtabelle.h"

namespace zekomat {

bool FeldTabelle::setze_format(int r, std::string_view label) {
  if (r < 0 || r >= feld_anzahl()) return false;
  if (label == "X" || label == "Y" || label == "N")
    for (FeldSatz& satz : feld_liste_)
      if (satz.format == label) satz.format.clear();
  // Must follow the loop, which would otherwise clear the label just written.
  feld_liste_[static_cast<std::size_t>(r)].format.assign(label);
  return true;
}

std::string Feldname(const FeldSatz& satz, int nummer) {
  return satz.name.empty() ? "Feld" + std::to_string(nummer) : satz.name;
}

}  // namespace zekomat
