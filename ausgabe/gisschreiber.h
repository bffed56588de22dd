// The part of the files for GIS programs that GDAL does: the module
// zekomat_gdal, which the program loads with GDAL behind it only when a run
// writes such a file or looks into a GeoPackage, so that every other run
// starts without GDAL's libraries. It writes one layer of points into the
// file GisDatei names (the places of the files and the text formats' stream
// are GisDatei's), and looks into a GeoPackage. The Windows programs, with
// GDAL linked statically, contain the module's code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "ausgabe/ausgabeformat.h"
#include "ausgabe/gisdatei.h"

namespace zekomat {

// One file's layer of points, written through GDAL. Used from one thread.
class GisSchreiber {
 public:
  virtual ~GisSchreiber() = default;

  // Makes the file at `pfad` (a GeoPackage there already is written into)
  // or, with `strom`, writes the text format onto that stream; its one
  // layer is named `ebene`.
  virtual bool oeffne(const std::string& pfad, std::FILE* strom, const GisAufbau& aufbau,
                      const std::string& ebene) = 0;
  // Writes the points in their order (see GisDatei::schreibe).
  virtual bool schreibe(const GisPunkt* punkte, std::size_t anzahl) = 0;
  // Commits the last transaction and closes the file, where one is open;
  // the stream of a text format is GDAL's no longer.
  virtual bool schliesse() = 0;

  // See GisDatei::gekuerzte_texte().
  virtual std::int64_t gekuerzte_texte() const = 0;
  virtual std::int64_t erste_gekuerzte() const = 0;

  // Why the last call failed: GDAL's message, or where GDAL gave none, an
  // errno value (that of the stream), or 0.
  virtual const std::string& meldung() const = 0;
  virtual int fehlernummer() const = 0;
};

// What the module gives.
struct GisModul {
  // A writer of the format, whose driver GDAL calls `treiber`.
  std::unique_ptr<GisSchreiber> (*schreiber)(Ausgabeformat format, const char* treiber);
  // See Inhalt(): `ebene` is the layer a run into the file would write.
  GeoPackageInhalt (*inhalt)(const std::string& pfad, const std::string& ebene);
};

// The module's entry point: its table, where the module was built for
// `schnittstelle`, this header's kGisSchnittstelle; else null.
// The module shows nothing else to the program (it is built with hidden
// symbols).
constexpr unsigned kGisSchnittstelle = 1;
#if defined(__GNUC__) && !defined(_WIN32)
#define ZEKOMAT_GIS_EINSTIEG __attribute__((visibility("default")))
#else
#define ZEKOMAT_GIS_EINSTIEG
#endif
extern "C" ZEKOMAT_GIS_EINSTIEG const GisModul* zekomat_gis_modul(unsigned schnittstelle);
constexpr char kGisEinstieg[] = "zekomat_gis_modul";

// The module's table, loaded at the first call, once for the process; null
// where the module cannot be found or loaded, with the reason (as a message
// shows it behind a file's name) in `grund`.
const GisModul* LadeGisModul(std::string& grund);

}  // namespace zekomat
