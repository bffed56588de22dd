/*
 * Reads a vector file through GDAL into plain strings: both readers open it with one named driver,
 * accept exactly one layer and share the loop over its features, so CSV and GeoJSON records can be
 * compared text by text.
 */
#include "tests/gdalvergleich/lesung.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace zekomat::test {
namespace {

// GDAL expects both lists to end in a null pointer; a null `option` makes the option list empty,
// which leaves the driver's defaults.
GDALDatasetUniquePtr Oeffne(const std::string& pfad, const char* treiber, const char* option) {
  const char* const treiber_liste[] = {treiber, nullptr};
  const char* const optionen[] = {option, nullptr};
  return GDALDatasetUniquePtr(GDALDataset::Open(pfad.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY,
                                                treiber_liste, optionen, nullptr));
}

std::vector<std::vector<std::string>> Saetze(OGRLayer& ebene) {
  std::vector<std::vector<std::string>> saetze;
  const int felder = ebene.GetLayerDefn()->GetFieldCount();
  for (const OGRFeatureUniquePtr& satz : ebene) {
    std::vector<std::string>& texte = saetze.emplace_back();
    // Unset and null fields both become "", so every record has one text per field of the layer.
    for (int i = 0; i < felder; ++i)
      texte.emplace_back(satz->IsFieldSetAndNotNull(i) ? satz->GetFieldAsString(i) : "");
  }
  return saetze;
}

}  // namespace

std::string GdalName(const std::string& name, int index) {
  // An empty name at index 2 gives "field_3".
  return name.empty() ? "field_" + std::to_string(index + 1) : name;
}

std::optional<Lesung> GdalLesung(const std::string& pfad) {
  // "CSV:" opens a file of any extension with the CSV driver.
  GDALDatasetUniquePtr datensatz = Oeffne("CSV:" + pfad, "CSV", nullptr);
  if (!datensatz || datensatz->GetLayerCount() != 1) return std::nullopt;
  OGRLayer& ebene = *datensatz->GetLayer(0);
  Lesung lesung;
  const OGRFeatureDefn& felder = *ebene.GetLayerDefn();
  for (int i = 0; i < felder.GetFieldCount(); ++i)
    lesung.namen.emplace_back(felder.GetFieldDefn(i)->GetNameRef());
  // The layer belongs to `datensatz`, so its texts are copied before that closes.
  lesung.saetze = Saetze(ebene);
  return lesung;
}

std::vector<std::vector<std::string>> GeoJsonSaetze(const std::string& pfad) {
  // Without DATE_AS_STRING, GDAL would make "2014-09-27" a date and show it
  // as "2014/09/27".
  GDALDatasetUniquePtr datensatz = Oeffne(pfad, "GeoJSON", "DATE_AS_STRING=YES");
  // A failed open gives an empty list, as does a layer without features.
  if (!datensatz || datensatz->GetLayerCount() != 1) return {};
  return Saetze(*datensatz->GetLayer(0));
}

}  // namespace zekomat::test
