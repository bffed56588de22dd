// How a separated text file reads: its field names and, record by record,
// every field's text. GDAL's CSV driver gives the reading that GIS programs
// (QGIS) agree with; ZEKOMAT's is its analysis' names and the records of a
// GeoJSON file written by a conversion run, both read through GDAL.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zekomat::test {

struct Lesung {
  // As GDAL names them: a field the file names not is "field_" and its
  // number (from 1).
  std::vector<std::string> namen;
  // One text per name; a field that a short record lacks is empty.
  std::vector<std::vector<std::string>> saetze;
};

// The name GDAL gives field `index` (from 0) of the header name `name`.
std::string GdalName(const std::string& name, int index);

// GDAL's reading of the file at `pfad` with the CSV driver and its default
// open options, whatever the file's extension; none where GDAL cannot open
// it as CSV.
std::optional<Lesung> GdalLesung(const std::string& pfad);

// The records of the GeoJSON file at `pfad`: each feature's attributes in
// their order, as text (dates and times as they stand).
std::vector<std::vector<std::string>> GeoJsonSaetze(const std::string& pfad);

}  // namespace zekomat::test
