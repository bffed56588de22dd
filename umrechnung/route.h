// How the points of a run reach latitude and longitude: the classical
// conversion of the core or the official transformation through PROJ.
#pragma once

namespace zekomat {

// How the points reach latitude and longitude.
enum class Verfahren {
  // The classical conversion of the core: the inverse Gauss-Krüger
  // projection on Bessel, then the datum shift onto LaufZiel::ellipsoid.
  Klassisch,
  // The official transformation DHDN -> ETRS89 with the correction grid
  // BeTA2007, through PROJ (amtlich/); LaufZiel::ellipsoid is not used.
  Amtlich,
};

}  // namespace zekomat
