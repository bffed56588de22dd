// The files for GIS programs where the program is built without GDAL: none
// is opened, the reason says that they are not contained. Callers ask
// GisDateienEnthalten() before they offer them.
#include "ausgabe/gisdatei.h"
#include "ausgabe/gisschreiber.h"

namespace zekomat {

bool GisDateienEnthalten() { return false; }

GeoPackageInhalt Inhalt(const std::string&) { return {}; }

GisDatei::GisDatei() = default;
GisDatei::~GisDatei() = default;

bool GisDatei::oeffne(const std::string&, Ausgabeformat format, const GisAufbau&) {
  format_ = format;
  meldung_ = "Dateien für GIS-Programme sind in diesem Programm nicht enthalten";
  return false;
}

bool GisDatei::nimm(std::FILE*, Ausgabeformat format, const GisAufbau& aufbau) {
  return oeffne("-", format, aufbau);
}

bool GisDatei::schreibe(const GisPunkt*, std::size_t) { return false; }
bool GisDatei::schliesse(bool) { return true; }  // nothing was written
bool GisDatei::direkt() const { return false; }
std::int64_t GisDatei::gekuerzte_texte() const { return 0; }
std::int64_t GisDatei::erste_gekuerzte() const { return 0; }
std::string GisDatei::fehlergrund() const { return meldung_; }

}  // namespace zekomat
