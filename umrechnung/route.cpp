#include "umrechnung/route.h"

namespace zekomat {

const Route* RouteNachName(std::string_view name) {
  for (const Route& route : kRouten)
    if (GleichOhneFall(name, route.name)) return &route;
  return nullptr;
}

const Route& OhneDatumsuebergang() {
  const Route* route = kRouten;
  while (route->verfahren != Verfahren::Klassisch || route->ellipsoid != nullptr) ++route;
  return *route;
}

}  // namespace zekomat
