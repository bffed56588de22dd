// The kinds of output file a run writes: the BL text, or one of the formats
// GIS programs open, written by GisDatei. The kind follows from the output
// file's extension, or is forced by its name, which is the name GDAL gives
// its driver ("--format GPKG"). Besides: whether this program writes the
// formats of GIS programs at all, and what a run would do to a GeoPackage
// that is there already, as a front end asks before it offers or replaces
// them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zekomat {

enum class Ausgabeformat { Bl, GeoPackage, GeoJson, Kml, Gpx, Csv, Shapefile };

// The format a file name's extension stands for, in any letter case: .gpkg,
// .geojson, .kml, .gpx, .csv or .shp; any other extension, and none, means
// the BL text.
Ausgabeformat FormatNachDateiname(std::string_view pfad);

// The format of a name in any letter case: "GPKG", "GeoJSON", "KML", "GPX",
// "CSV", "ESRI Shapefile" or "BL"; empty for any other name.
std::optional<Ausgabeformat> FormatNachName(std::string_view name);

// The format's name as FormatNachName takes it: GDAL's driver name, or "BL".
const char* FormatName(Ausgabeformat format);

// Every file a run writes or removes for the output file `pfad` (UTF-8) in
// `format`: the file itself; for a Shapefile (".shp" added to a name
// without it) its .shp, .shx, .dbf, .prj and .cpg, in the letter case of
// its extension, and the spatial indexes .qix, .sbn and .sbx of an old one.
std::vector<std::string> Ausgabedateien(const std::string& pfad, Ausgabeformat format);

// Whether the format is text written from front to back, so that it can go
// to standard output or a pipe: all but GeoPackage and Shapefile.
bool IstTextformat(Ausgabeformat format);

// Whether the program writes the formats of GIS programs: not where it was
// built without GDAL (ZEKOMAT_GIS off), and there every GisDatei fails to
// open, saying so.
bool GisDateienEnthalten();

// What a run into the file at `pfad`, there already, would do to it as a
// GeoPackage: where it is one, the run keeps its other layers and replaces
// only the layer of its points, `ebene`, where the file holds one of that
// name; else it replaces the file whole.
struct GeoPackageInhalt {
  bool ist_geopackage = false;
  std::optional<std::string> ebene;
};
GeoPackageInhalt Inhalt(const std::string& pfad);

}  // namespace zekomat
