#include "table/feldtabelle.h"

#include <cstring>

namespace zekomat {

bool FeldTabelle::setze_format(int r, std::string_view label) {
  if (r < 0 || r >= feld_anzahl()) return false;
  feld_liste_[static_cast<std::size_t>(r)].format.assign(label);
  return true;
}

void Zeilenpuffer::speichere(const char* zeile, std::size_t laenge) {
  if (laenge > kMaxZeilenstueck) laenge = kMaxZeilenstueck;
  std::memcpy(zeichen_.data(), zeile, laenge);
  zeichen_[laenge] = '\0';
}

void Zeilenpuffer::uebernimm(const Zeilenpuffer& von, std::size_t bis) {
  if (bis >= kZeilenpufferGroesse) bis = kZeilenpufferGroesse - 1;
  std::memcpy(zeichen_.data(), von.zeichen_.data(), bis + 1);
}

std::string_view Zeilenpuffer::zeile() const {
  return {zeichen_.data(), std::strlen(zeichen_.data())};
}

}  // namespace zekomat
