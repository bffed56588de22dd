// The module for GIS files where GDAL is linked into the program (the
// Windows programs): its code is the program's.
#include <string>

#include "ausgabe/gisschreiber.h"

namespace zekomat {

const GisModul* LadeGisModul(std::string& grund) {
  grund.clear();
  return zekomat_gis_modul(kGisSchnittstelle);
}

}  // namespace zekomat
