// The routes a run may take to latitude and longitude: onto which target,
// by which procedure, and how the front ends, the trace log and the files
// for GIS programs name it. kRouten is the one list of them.
#pragma once

#include <string_view>

#include "amtlich/amtlich.h"
#include "core/core.h"

namespace zekomat {

// How the points reach latitude and longitude.
enum class Verfahren {
  // The classical conversion of the core: the inverse Gauss-Krüger
  // projection on Bessel, then the datum shift onto Route::ellipsoid.
  Klassisch,
  // The official transformation DHDN -> ETRS89 with the correction grid
  // BeTA2007, and the states' finer grids where they are installed, through
  // PROJ (amtlich/), into Route::ziel; Route::ellipsoid is not used.
  Amtlich,
};

// One route. Its texts are UTF-8.
struct Route {
  const char* name;       // zekomat-cli's -e NAME, taken in any letter case
  const char* eintrag;    // the entry of the dialog's ellipsoid box
  const char* status;     // the target as the dialog's status line names it
  const char* protokoll;  // the trace log's line "Transformation=…"; null: none
  // The classical route's target of the datum shift; null: none, the points
  // stay on Bessel.
  const Ellipsoid* ellipsoid;
  Verfahren verfahren;
  int epsg;  // the spatial reference of its points in a file for GIS programs
  // Whether this build contains the route; null: every build does.
  bool (*vorhanden)();
  const char* fehlt;  // what zekomat-cli says where the build lacks it
  // The official route's `status` and `protokoll` where the run may take
  // other grids than BeTA2007: they name none, the "Gitter:" line does;
  // null: the route takes no grid.
  const char* status_gitter = nullptr;
  const char* protokoll_gitter = nullptr;
  // The official route's target: latitude and longitude, or UTM.
  amtlich::Ziel ziel = amtlich::Ziel::Etrs89;
  // The spatial reference of its GIS files where the easting carries the
  // zone number in front (Zonenkennung); 0 on the routes without UTM.
  int epsg_zonenkennung = 0;

  bool enthalten() const { return vorhanden == nullptr || vorhanden(); }
  // The UTM zone of its eastings and northings; 0: the route gives
  // longitude and latitude.
  int utm_zone() const {
    switch (ziel) {
      case amtlich::Ziel::Utm32: return 32;
      case amtlich::Ziel::Utm33: return 33;
      case amtlich::Ziel::Etrs89: break;
    }
    return 0;
  }
  bool utm() const { return utm_zone() != 0; }
  // The texts of a run that may take other grids than BeTA2007 (`weitere`)
  // or not.
  const char* status_bei(bool weitere) const {
    return weitere && status_gitter != nullptr ? status_gitter : status;
  }
  const char* protokoll_bei(bool weitere) const {
    return weitere && protokoll_gitter != nullptr ? protokoll_gitter : protokoll;
  }
};

// Every route, one entry each, in the order of the dialog's ellipsoid box;
// the first is zekomat-cli's default. The GIS files of the classical route
// onto WGS84 or GRS80 (taken as WGS84) are in WGS84, those without datum
// shift in DHDN, those of the official route in ETRS89, those of the UTM
// routes in ETRS89 / UTM zone 32N or 33N (EPSG:25832, 25833), or with the
// zone number in front of the easting in EPSG:4647 or 5650.
inline constexpr Route kRouten[] = {
    {"GRS80", "GRS80", "GRS80", nullptr, &kGRS80, Verfahren::Klassisch, 4326, nullptr, nullptr},
    {"WGS84", "WGS84", "WGS84", nullptr, &kWGS84, Verfahren::Klassisch, 4326, nullptr, nullptr},
    {"Bessel", "Bessel (ohne Datumsübergang)", "Bessel", nullptr, nullptr, Verfahren::Klassisch,
     4314, nullptr, nullptr},
    {"ETRS89", "ETRS89 (amtlich, BeTA2007)", "ETRS89, amtlich, BeTA2007",
     "ETRS89 (amtlich, BeTA2007)", nullptr, Verfahren::Amtlich, 4258, &amtlich::Enthalten,
     "Die amtliche Transformation (ETRS89) ist in diesem Programm nicht enthalten.",
     "ETRS89, amtlich", "ETRS89 (amtlich)"},
    {"UTM32", "ETRS89/UTM 32 (amtlich, BeTA2007)", "ETRS89/UTM 32, amtlich, BeTA2007",
     "ETRS89/UTM 32 (amtlich, BeTA2007)", nullptr, Verfahren::Amtlich, 25832, &amtlich::Enthalten,
     "Die amtliche Transformation (ETRS89/UTM 32) ist in diesem Programm nicht enthalten.",
     "ETRS89/UTM 32, amtlich", "ETRS89/UTM 32 (amtlich)", amtlich::Ziel::Utm32, 4647},
    {"UTM33", "ETRS89/UTM 33 (amtlich, BeTA2007)", "ETRS89/UTM 33, amtlich, BeTA2007",
     "ETRS89/UTM 33 (amtlich, BeTA2007)", nullptr, Verfahren::Amtlich, 25833, &amtlich::Enthalten,
     "Die amtliche Transformation (ETRS89/UTM 33) ist in diesem Programm nicht enthalten.",
     "ETRS89/UTM 33, amtlich", "ETRS89/UTM 33 (amtlich)", amtlich::Ziel::Utm33, 5650},
};

// The route of a name given with -e, in any letter case; null for none.
const Route* RouteNachName(std::string_view name);

// Whether a longitude lies more than 3 degrees outside the 6-degree band of
// the route's UTM zone (zone z from 6z - 186 to 6z - 180 degrees east):
// there the zone's grid distorts too much, and the point belongs to
// another zone. False on the routes without UTM.
bool WeitAusserhalbDerZone(const Route& route, double laenge);

// The classical route without datum shift: the points keep their latitude
// and longitude on Bessel. A run onto no target takes it.
const Route& OhneDatumsuebergang();

}  // namespace zekomat
