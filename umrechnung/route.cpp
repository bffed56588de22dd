/*
 * Lookups in the constant route table, and a longitude check against a route's UTM band.
 */
#include "umrechnung/route.h"

namespace zekomat {

const Route* RouteNachName(std::string_view name) {
  for (const Route& route : kRouten)
    if (GleichOhneFall(name, route.name)) return &route;
  return nullptr;
}

bool WeitAusserhalbDerZone(const Route& route, double laenge) {
  if (!route.utm()) return false;
  constexpr double kRand = 3;  // degrees beside the band that pass
  // Zone 32 gives 192 - 186 = 6, so longitudes 3 to 15 pass.
  const double westen = 6.0 * route.utm_zone() - 186;
  return laenge < westen - kRand || laenge > westen + 6 + kRand;
}

const Route& OhneDatumsuebergang() {
  // The search relies on kRouten holding a classical entry with null ellipsoid.
  const Route* route = kRouten;
  while (route->verfahren != Verfahren::Klassisch || route->ellipsoid != nullptr) ++route;
  return *route;
}

}  // namespace zekomat
