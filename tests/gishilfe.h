// Reading the output files for GIS programs back through OGR, as a GIS
// program reads them: which attribute shows what in each format, and what a
// file holds.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "ausgabe/ausgabeformat.h"

namespace zekomat::test {

// How a GIS program reads a format back.
struct Lesart {
  Ausgabeformat format;
  const char* name;              // of the file
  bool behaelt_ungueltige;       // a record without point
  const char* nummer;            // attribute that shows the number
  const char* bemerkung;         // attribute that shows the field "Bemerkung"
  std::optional<int> epsg;       // the reference it shows; none: the one written
  std::vector<const char*> oeffnen;  // open options
  const char* ebene = nullptr;   // the layer of the points; null: the only one
};

inline void PrintTo(const Lesart& lesart, std::ostream* os) { *os << lesart.name; }

inline const Lesart kLesarten[] = {
    {Ausgabeformat::GeoPackage, "punkte.gpkg", true, "nr", "Bemerkung", std::nullopt, {}},
    {Ausgabeformat::GeoJson, "punkte.geojson", true, "nr", "Bemerkung", std::nullopt, {}},
    {Ausgabeformat::Kml, "punkte.kml", false, "Name", "Bemerkung", 4326, {}},
    {Ausgabeformat::Gpx, "punkte.gpx", false, "name", "ogr_Bemerkung", 4326, {}, "waypoints"},
    {Ausgabeformat::Csv, "punkte.csv", true, "nr", "Bemerkung", 0,
     {"X_POSSIBLE_NAMES=X", "Y_POSSIBLE_NAMES=Y", "KEEP_GEOM_COLUMNS=NO"}},
    {Ausgabeformat::Shapefile, "punkte.shp", false, "nr", "Bemerkung", std::nullopt, {}},
};

// What OGR reads from a file: its records and the first one's values.
struct Gelesen {
  int saetze = 0;
  int ohne_punkt = 0;
  std::string laenge;  // the first record's point, six decimals (or as asked)
  std::string breite;
  std::string nummer;     // the first record's number, "" if it has none
  std::string bemerkung;  // and its "Bemerkung"
  int epsg = 0;           // 0: no reference
  // Every record as its BL line would read: "NUMMER LAENGE BREITE\n", without
  // number where it has none, "* *" where it has no point.
  std::string bl;
};

// Whether OGR reads a format's attributes back. KML keeps them in each
// placemark's ExtendedData, which only the driver LIBKML reads (GDAL's own
// driver KML reads a placemark's name and point); the Windows build's GDAL
// has no LIBKML, and scripts/windows reads its KML files with the machine's.
inline bool LiestAttribute(Ausgabeformat format) {
  return format != Ausgabeformat::Kml || GetGDALDriverManager()->GetDriverByName("LIBKML");
}

inline std::string Fest(double wert, int stellen) {
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", stellen, wert);
  return text;
}

inline std::string Feld(const OGRFeature& satz, const char* name) {
  const int index = satz.GetFieldIndex(name);
  return index >= 0 && satz.IsFieldSetAndNotNull(index) ? satz.GetFieldAsString(index) : "";
}

inline int Epsg(const OGRSpatialReference* bezug) {
  if (bezug == nullptr) return 0;
  OGRSpatialReference kopie(*bezug);
  kopie.AutoIdentifyEPSG();
  const char* code = kopie.GetAuthorityCode(nullptr);
  return code != nullptr ? std::atoi(code) : -1;
}

// `stellen`: the decimals of the points as Gelesen shows them, six for
// longitude and latitude, three for easting and northing.
inline Gelesen Lies(const std::string& pfad, const Lesart& lesart, int stellen = 6) {
  const auto zahl = [stellen](double wert) { return Fest(wert, stellen); };
  std::vector<const char*> optionen = lesart.oeffnen;
  optionen.push_back(nullptr);
  GDALDatasetUniquePtr datensatz(GDALDataset::Open(
      pfad.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, optionen.data(), nullptr));
  Gelesen gelesen;
  OGRLayer* const gefunden =
      !datensatz                   ? nullptr
      : lesart.ebene != nullptr    ? datensatz->GetLayerByName(lesart.ebene)
      : datensatz->GetLayerCount() == 1 ? datensatz->GetLayer(0)
                                        : nullptr;
  if (gefunden == nullptr) {
    ADD_FAILURE() << "OGR cannot read " << pfad;
    return gelesen;
  }
  OGRLayer& ebene = *gefunden;
  gelesen.epsg = Epsg(ebene.GetSpatialRef());
  for (const OGRFeatureUniquePtr& satz : ebene) {
    const OGRGeometry* punkt = satz->GetGeometryRef();
    const bool ohne_punkt = punkt == nullptr || punkt->IsEmpty();
    gelesen.ohne_punkt += ohne_punkt;
    const std::string nummer = Feld(*satz, lesart.nummer);
    gelesen.bl += (nummer.empty() ? "" : nummer + " ") +
                  (ohne_punkt ? "* *" : zahl(punkt->toPoint()->getX()) + " " +
                                            zahl(punkt->toPoint()->getY())) +
                  "\n";
    if (gelesen.saetze++ > 0) continue;
    if (punkt != nullptr) {
      gelesen.laenge = zahl(punkt->toPoint()->getX());
      gelesen.breite = zahl(punkt->toPoint()->getY());
    }
    gelesen.nummer = nummer;
    gelesen.bemerkung = Feld(*satz, lesart.bemerkung);
  }
  return gelesen;
}

}  // namespace zekomat::test
