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

bool FeldTabelle::setze_format(int r, Kennzeichen kennzeichen) {
  if (r < 0 || r >= feld_anzahl()) return false;
  const std::string label = KennzeichenText(kennzeichen);
  if (kennzeichen != Kennzeichen::Keins)
    for (FeldSatz& satz : feld_liste_)
      if (satz.format == label) satz.format.clear();
  feld_liste_[static_cast<std::size_t>(r)].format = label;
  return true;
}

std::string Feldname(const FeldSatz& satz, int nummer) {
  return satz.name.empty() ? "Feld" + std::to_string(nummer) : satz.name;
}

}  // namespace zekomat
