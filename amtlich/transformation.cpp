#include "amtlich/amtlich.h"

#include <proj.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zekomat::amtlich {
namespace {

constexpr int kErsteZone = 2;
constexpr int kZonen = 4;                 // zones 2 to 5
constexpr int kEpsgErsteZone = 31466;     // DHDN / 3-degree Gauss-Kruger zone 2
// Part of both names of the grid: "de_adv_BETA2007.tif" in the database,
// "BETA2007.gsb" in proj-data.
constexpr char kGitter[] = "BETA2007";
constexpr double kMeterProZonenziffer = 1000000;

struct KontextLoeschen {
  void operator()(PJ_CONTEXT* kontext) const { proj_context_destroy(kontext); }
};
struct PjLoeschen {
  void operator()(PJ* pj) const { proj_destroy(pj); }
};
struct FabrikLoeschen {
  void operator()(PJ_OPERATION_FACTORY_CONTEXT* fabrik) const {
    proj_operation_factory_context_destroy(fabrik);
  }
};
struct ListeLoeschen {
  void operator()(PJ_OBJ_LIST* liste) const { proj_list_destroy(liste); }
};
using KontextZeiger = std::unique_ptr<PJ_CONTEXT, KontextLoeschen>;
using PjZeiger = std::unique_ptr<PJ, PjLoeschen>;

// A PROJ context that reaches nothing over the network and logs nothing:
// what cannot be used is told by the program.
KontextZeiger NeuerKontext() {
  KontextZeiger kontext(proj_context_create());
  if (kontext) {
    proj_context_set_enable_network(kontext.get(), 0);
    proj_log_level(kontext.get(), PJ_LOG_NONE);
  }
  return kontext;
}

// The EPSG code of a target: ETRS89 takes the latitude first, UTM the
// easting.
const char* Code(Ziel ziel) {
  switch (ziel) {
    case Ziel::Utm32: return "EPSG:25832";
    case Ziel::Utm33: return "EPSG:25833";
    case Ziel::Etrs89: break;
  }
  return "EPSG:4258";
}

// The zone of a Rechtswert: its millions (floor, also below zero).
double Zone(double rechtswert) { return std::floor(rechtswert / kMeterProZonenziffer); }

// The operation that PROJ puts first from DHDN zone `zone` to the target
// `ziel_code`, among those whose grids it finds; null when there is none. Its
// axes are those of the EPSG codes: northing before easting, latitude before
// longitude (UTM: easting before northing).
PjZeiger WaehleOperation(PJ_CONTEXT* kontext, int zone, const char* ziel_code) {
  const std::string code = "EPSG:" + std::to_string(kEpsgErsteZone + zone - kErsteZone);
  const PjZeiger quelle(proj_create(kontext, code.c_str()));
  const PjZeiger ziel(proj_create(kontext, ziel_code));
  const std::unique_ptr<PJ_OPERATION_FACTORY_CONTEXT, FabrikLoeschen> fabrik(
      proj_create_operation_factory_context(kontext, nullptr));
  if (!quelle || !ziel || !fabrik) return nullptr;
  proj_operation_factory_context_set_grid_availability_use(
      kontext, fabrik.get(), PROJ_GRID_AVAILABILITY_DISCARD_OPERATION_IF_MISSING_GRID);
  const std::unique_ptr<PJ_OBJ_LIST, ListeLoeschen> liste(
      proj_create_operations(kontext, quelle.get(), ziel.get(), fabrik.get()));
  if (!liste || proj_list_get_count(liste.get()) == 0) return nullptr;
  return PjZeiger(proj_list_get(kontext, liste.get(), 0));
}

// Whether `operation` can be carried out and uses the grid BeTA2007, found
// on this machine.
bool NutztBeta2007(PJ_CONTEXT* kontext, const PJ* operation) {
  if (operation == nullptr || !proj_coordoperation_is_instantiable(kontext, operation))
    return false;
  const int gitter = proj_coordoperation_get_grid_used_count(kontext, operation);
  for (int i = 0; i < gitter; ++i) {
    const char* name = nullptr;
    int vorhanden = 0;
    if (proj_coordoperation_get_grid_used(kontext, operation, i, &name, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, &vorhanden) &&
        name != nullptr && std::strstr(name, kGitter) != nullptr && vorhanden != 0)
      return true;
  }
  return false;
}

// The operation of zone `zone` with easting and longitude first, if PROJ
// chose the one with the grid BeTA2007; null otherwise. Without the two
// swaps of the axes PROJ takes a tenth less time, for the same bits.
PjZeiger Beta2007Operation(PJ_CONTEXT* kontext, int zone, const char* ziel_code) {
  const PjZeiger operation = WaehleOperation(kontext, zone, ziel_code);
  if (!NutztBeta2007(kontext, operation.get())) return nullptr;
  return PjZeiger(proj_normalize_for_visualization(kontext, operation.get()));
}

}  // namespace

struct Transformation::Kontext {
  // Declared first, destroyed last: the operations belong to it.
  KontextZeiger kontext = NeuerKontext();
  std::array<PjZeiger, kZonen> operationen;  // by zone, easting and longitude first
  bool bereit = false;
  // The points of one call, zone by zone: their indices, and easting and
  // northing that PROJ overwrites with those of the target.
  std::array<std::vector<std::size_t>, kZonen> punkte;
  std::vector<double> ost;
  std::vector<double> nord;

  // The points of zone index `z` in one call of PROJ.
  void transformiere_zone(int z, const double* rechtswerte, const double* hochwerte,
                          double* ziel_ost, double* ziel_nord);
};

void Transformation::Kontext::transformiere_zone(int z, const double* rechtswerte,
                                                 const double* hochwerte, double* ziel_ost,
                                                 double* ziel_nord) {
  const std::vector<std::size_t>& indizes = punkte[static_cast<std::size_t>(z)];
  const std::size_t n = indizes.size();
  if (n == 0) return;
  ost.resize(n);
  nord.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    ost[k] = rechtswerte[indizes[k]];
    nord[k] = hochwerte[indizes[k]];
  }
  proj_trans_generic(operationen[static_cast<std::size_t>(z)].get(), PJ_FWD, ost.data(),
                     sizeof(double), n, nord.data(), sizeof(double), n, nullptr, 0, 0, nullptr, 0,
                     0);
  for (std::size_t k = 0; k < n; ++k) {
    if (!std::isfinite(ost[k]) || !std::isfinite(nord[k])) continue;  // stays infinite
    ziel_ost[indizes[k]] = ost[k];
    ziel_nord[indizes[k]] = nord[k];
  }
}

bool Enthalten() { return true; }

Transformation::Transformation(Ziel ziel) : kontext_(std::make_unique<Kontext>()) {
  Kontext& k = *kontext_;
  bool alle = k.kontext != nullptr;
  for (std::size_t z = 0; alle && z < k.operationen.size(); ++z) {
    k.operationen[z] =
        Beta2007Operation(k.kontext.get(), kErsteZone + static_cast<int>(z), Code(ziel));
    alle = k.operationen[z] != nullptr;
  }
  k.bereit = alle;
}

Transformation::Transformation(std::unique_ptr<Kontext> kontext) : kontext_(std::move(kontext)) {}
Transformation::~Transformation() = default;
Transformation::Transformation(Transformation&&) noexcept = default;
Transformation& Transformation::operator=(Transformation&&) noexcept = default;

Transformation Transformation::kopie() const {
  auto neu = std::make_unique<Kontext>();
  bool alle = neu->kontext != nullptr && kontext_->bereit;
  for (std::size_t z = 0; alle && z < neu->operationen.size(); ++z) {
    neu->operationen[z].reset(proj_clone(neu->kontext.get(), kontext_->operationen[z].get()));
    alle = neu->operationen[z] != nullptr;
  }
  neu->bereit = alle;
  return Transformation(std::move(neu));
}

bool Transformation::bereit() const { return kontext_->bereit; }

void Transformation::transformiere(const double* rechtswerte, const double* hochwerte,
                                   std::size_t anzahl, double* ost, double* nord) {
  Kontext& k = *kontext_;
  for (std::vector<std::size_t>& zone : k.punkte) zone.clear();
  for (std::size_t i = 0; i < anzahl; ++i) {
    ost[i] = nord[i] = HUGE_VAL;
    const double zone = Zone(rechtswerte[i]);
    if (zone >= kErsteZone && zone < kErsteZone + kZonen && std::isfinite(hochwerte[i]))
      k.punkte[static_cast<std::size_t>(zone - kErsteZone)].push_back(i);
  }
  for (int z = 0; z < kZonen; ++z) k.transformiere_zone(z, rechtswerte, hochwerte, ost, nord);
}

}  // namespace zekomat::amtlich
