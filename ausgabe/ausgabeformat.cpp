/*
 * One constant table ties each format to its driver name and extension. The searches by extension
 * and by name walk it from the front, while the way back from format to name indexes it directly.
 * The list of a run's files uses the extension search to see whether a Shapefile's name still
 * lacks its ending. Paths are only taken apart as text here; the disk is not read.
 */
#include "ausgabe/ausgabeformat.h"

#include <cstddef>
#include <filesystem>
#include <string>

#include "core/core.h"

namespace zekomat {
namespace {

struct Formatangabe {
  Ausgabeformat format;
  const char* name;       // GDAL's driver name
  const char* endung;     // the file name's extension, lower case
};

// In the order of the enum.
constexpr Formatangabe kFormate[] = {
    {Ausgabeformat::Bl, "BL", ""},
    {Ausgabeformat::GeoPackage, "GPKG", ".gpkg"},
    {Ausgabeformat::GeoJson, "GeoJSON", ".geojson"},
    {Ausgabeformat::Kml, "KML", ".kml"},
    {Ausgabeformat::Gpx, "GPX", ".gpx"},
    {Ausgabeformat::Csv, "CSV", ".csv"},
    {Ausgabeformat::Shapefile, "ESRI Shapefile", ".shp"},
};

}  // namespace

Ausgabeformat FormatNachDateiname(std::string_view pfad) {
  // Only the last extension counts, and a name that is nothing but ".gpkg" has none, so it means
  // BL.
  const std::string endung = std::filesystem::u8path(pfad).extension().u8string();
  for (const Formatangabe& angabe : kFormate)
    if (*angabe.endung != '\0' && GleichOhneFall(endung, angabe.endung)) return angabe.format;
  return Ausgabeformat::Bl;
}

std::optional<Ausgabeformat> FormatNachName(std::string_view name) {
  for (const Formatangabe& angabe : kFormate)
    if (GleichOhneFall(name, angabe.name)) return angabe.format;
  return std::nullopt;
}

const char* FormatName(Ausgabeformat format) {
  // The enum value is the index, so an entry out of order would yield another format's name.
  return kFormate[static_cast<std::size_t>(format)].name;
}

std::vector<std::string> Ausgabedateien(const std::string& pfad, Ausgabeformat format) {
  if (format != Ausgabeformat::Shapefile) return {pfad};
  std::filesystem::path haupt = std::filesystem::u8path(pfad);
  // Appended, not replaced: "a.csv" becomes "a.csv.shp", and its companions "a.csv.shx",
  // "a.csv.dbf" and so on.
  if (FormatNachDateiname(pfad) != Ausgabeformat::Shapefile) haupt += ".shp";
  // GDAL names the files beside the .shp in the letter case of its
  // extension; the run removes the spatial indexes in lower case.
  const bool gross = haupt.extension() == ".SHP";
  std::vector<std::string> dateien;
  const auto dazu = [&](std::string endung, bool in_gross) {
    if (in_gross)
      for (char& c : endung) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    dateien.push_back(std::filesystem::path(haupt).replace_extension(endung).u8string());
  };
  for (const char* endung : {".shp", ".shx", ".dbf", ".prj", ".cpg"}) dazu(endung, gross);
  for (const char* endung : {".qix", ".sbn", ".sbx"}) dazu(endung, false);
  return dateien;
}

bool IstTextformat(Ausgabeformat format) {
  return format != Ausgabeformat::GeoPackage && format != Ausgabeformat::Shapefile;
}

}  // namespace zekomat
