#include "amtlich/amtlich.h"

#include <proj.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace zekomat::amtlich {
namespace {

constexpr int kErsteZone = 2;
constexpr int kZonen = 4;                 // zones 2 to 5
constexpr int kEpsgErsteZone = 31466;     // DHDN / 3-degree Gauss-Kruger zone 2
constexpr char kDhdn[] = "EPSG:4314";    // DHDN latitude and longitude
// The grid BeTA2007 as its files name it ("de_adv_BETA2007.tif" in the
// database, "BETA2007.gsb" in proj-data), and as its authors write it.
constexpr char kGitter[] = "BETA2007";
constexpr char kBeta2007[] = "BeTA2007";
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

// The EPSG code of DHDN zone `zone`, "EPSG:31467" for zone 3.
std::string Zonencode(int zone) {
  return "EPSG:" + std::to_string(kEpsgErsteZone + zone - kErsteZone);
}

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

using ListeZeiger = std::unique_ptr<PJ_OBJ_LIST, ListeLoeschen>;

// The operations PROJ lists from DHDN zone `zone` to the target `ziel_code`, among those
// whose grids it finds and whose areas meet the zone's (also those of a
// state, which hold only part of it), in its order; null when it lists
// none. Their axes are those of the EPSG codes: northing before easting,
// latitude before longitude (UTM: easting before northing).
ListeZeiger ListeOperationen(PJ_CONTEXT* kontext, const std::string& zone,
                             const char* ziel_code) {
  const PjZeiger quelle(proj_create(kontext, zone.c_str()));
  const PjZeiger ziel(proj_create(kontext, ziel_code));
  const std::unique_ptr<PJ_OPERATION_FACTORY_CONTEXT, FabrikLoeschen> fabrik(
      proj_create_operation_factory_context(kontext, nullptr));
  if (!quelle || !ziel || !fabrik) return nullptr;
  proj_operation_factory_context_set_grid_availability_use(
      kontext, fabrik.get(), PROJ_GRID_AVAILABILITY_DISCARD_OPERATION_IF_MISSING_GRID);
  proj_operation_factory_context_set_spatial_criterion(
      kontext, fabrik.get(), PROJ_SPATIAL_CRITERION_PARTIAL_INTERSECTION);
  ListeZeiger liste(proj_create_operations(kontext, quelle.get(), ziel.get(), fabrik.get()));
  if (!liste || proj_list_get_count(liste.get()) == 0) return nullptr;
  return liste;
}

// The file of the grid `operation` shifts by, as PROJ names it
// ("de_adv_BETA2007.tif", "BETA2007.gsb"); empty where the operation cannot
// be carried out, uses no grid, or a grid that was not found on this
// machine.
std::string GitterDatei(PJ_CONTEXT* kontext, const PJ* operation) {
  if (!proj_coordoperation_is_instantiable(kontext, operation)) return {};
  std::string datei;
  const int gitter = proj_coordoperation_get_grid_used_count(kontext, operation);
  for (int i = 0; i < gitter; ++i) {
    const char* name = nullptr;
    int vorhanden = 0;
    if (!proj_coordoperation_get_grid_used(kontext, operation, i, &name, nullptr, nullptr,
                                           nullptr, nullptr, nullptr, &vorhanden) ||
        name == nullptr || vorhanden == 0)
      return {};
    if (datei.empty()) datei = name;
  }
  return datei;
}

// A grid's name from its file's, as its publisher writes it: the part
// behind the last "_" without the extension ("de_lgl_bw_BWTA2017.tif" and
// "BWTA2017.gsb" give "BWTA2017").
std::string Gittername(const std::string& datei) {
  std::string name = datei.substr(datei.find_last_of("/\\") + 1);
  name = name.substr(0, name.rfind('.'));
  name = name.substr(name.rfind('_') + 1);
  return name == kGitter ? kBeta2007 : name;
}

// The index of grid `name` in `gitter`, which gets it where it is new.
std::size_t GitterIndex(std::vector<std::string>& gitter, const std::string& name) {
  const auto gefunden = std::find(gitter.begin(), gitter.end(), name);
  if (gefunden != gitter.end()) return static_cast<std::size_t>(gefunden - gitter.begin());
  gitter.push_back(name);
  return gitter.size() - 1;
}

// Where PROJ says an operation applies, in degrees of longitude and
// latitude.
struct Flaeche {
  double west = 0;
  double sued = 0;
  double ost = 0;
  double nord = 0;
};

// The same in the Rechtswerte and Hochwerte of a zone: the rectangle that
// holds its edges there. PROJ asks it of each point when it chooses an
// operation for it (cs2cs); a point near its corners may lie outside the
// rectangle in degrees.
struct Rechteck {
  double rechts_von = 0;
  double hoch_von = 0;
  double rechts_bis = -1;  // none holds a point
  double hoch_bis = -1;

  bool haelt(double rechtswert, double hochwert) const {
    return rechtswert >= rechts_von && rechtswert <= rechts_bis && hochwert >= hoch_von &&
           hochwert <= hoch_bis;
  }
};

// The rectangle of `flaeche`, taken as DHDN's longitudes and latitudes, in
// the zone that `zur_zone` projects into: its edges at 21 points each,
// projected, and the smallest and largest values of those that give one.
Rechteck GkRechteck(PJ* zur_zone, const Flaeche& flaeche) {
  constexpr int kSchritte = 20;
  std::vector<double> x;
  std::vector<double> y;
  for (int i = 0; i <= kSchritte; ++i) {
    const double laenge = flaeche.west + i * ((flaeche.ost - flaeche.west) / kSchritte);
    const double breite = flaeche.sued + i * ((flaeche.nord - flaeche.sued) / kSchritte);
    x.insert(x.end(), {laenge, laenge, flaeche.west, flaeche.ost});
    y.insert(y.end(), {flaeche.sued, flaeche.nord, breite, breite});
  }
  proj_trans_generic(zur_zone, PJ_FWD, x.data(), sizeof(double), x.size(),
                     y.data(), sizeof(double), y.size(), nullptr, 0, 0, nullptr, 0, 0);
  Rechteck r{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) continue;
    r = {std::min(r.rechts_von, x[i]), std::min(r.hoch_von, y[i]), std::max(r.rechts_bis, x[i]),
         std::max(r.hoch_bis, y[i])};
  }
  return r;
}

// An operation of PROJ's list that shifts by a grid found on this machine.
struct Kandidat {
  const PJ* pj;
  double genauigkeit;  // metres; below zero where PROJ knows none
  Flaeche flaeche;
  std::string gitter;  // the grid's name (Gittername)
};

// The operations of `liste` that shift by a grid found on this machine, in
// PROJ's order; `operationen` holds them.
std::vector<Kandidat> Gitteroperationen(PJ_CONTEXT* kontext, const PJ_OBJ_LIST* liste,
                                        std::vector<PjZeiger>& operationen) {
  std::vector<Kandidat> kandidaten;
  const int anzahl = proj_list_get_count(liste);
  for (int i = 0; i < anzahl; ++i) {
    operationen.emplace_back(proj_list_get(kontext, liste, i));
    const PJ* pj = operationen.back().get();
    const std::string datei = pj != nullptr ? GitterDatei(kontext, pj) : std::string();
    Flaeche f;
    if (datei.empty() ||
        !proj_get_area_of_use(kontext, pj, &f.west, &f.sued, &f.ost, &f.nord, nullptr))
      continue;
    kandidaten.push_back({pj, proj_coordoperation_get_accuracy(kontext, pj), f, Gittername(datei)});
  }
  return kandidaten;
}

// An operation of one zone, with easting and longitude first (without the
// two swaps of the axes PROJ takes a tenth less time, for the same bits),
// where it applies, and the index of its grid in Kontext::gitter.
struct Operation {
  PjZeiger pj;
  Rechteck rechteck;
  std::uint8_t gitter = 0;
};

// Projects DHDN's longitude and latitude into the zone of EPSG code `code`.
PjZeiger ZurZone(PJ_CONTEXT* kontext, const std::string& code) {
  const PjZeiger projektion(proj_create_crs_to_crs(kontext, kDhdn, code.c_str(), nullptr));
  return PjZeiger(projektion ? proj_normalize_for_visualization(kontext, projektion.get())
                             : nullptr);
}

// The grids' operations of a zone that a point may take: those more
// accurate than BeTA2007's, the most accurate first and, at the same
// accuracy, in PROJ's order (as cs2cs chooses among them where their areas
// overlap, Baden-Württemberg's and Hessen's), then BeTA2007's, which every
// point may take. Empty where PROJ offers none with BeTA2007. Their grids
// are added to `gitter`, whose first is BeTA2007.
std::vector<Operation> Operationen(PJ_CONTEXT* kontext, int zone, const char* ziel_code,
                                   std::vector<std::string>& gitter) {
  const std::string code = Zonencode(zone);
  const ListeZeiger liste = ListeOperationen(kontext, code, ziel_code);
  const PjZeiger zur_zone = ZurZone(kontext, code);
  std::vector<PjZeiger> gelistete;
  std::vector<Kandidat> kandidaten;
  if (liste && zur_zone) kandidaten = Gitteroperationen(kontext, liste.get(), gelistete);
  const auto beta = std::find_if(kandidaten.begin(), kandidaten.end(),
                                 [](const Kandidat& k) { return k.gitter == kBeta2007; });
  if (beta == kandidaten.end()) return {};
  const Kandidat grund = *beta;
  kandidaten.erase(std::remove_if(kandidaten.begin(), kandidaten.end(), [&](const Kandidat& k) {
    return k.genauigkeit < 0 || !(k.genauigkeit < grund.genauigkeit) || k.gitter == kBeta2007;
  }), kandidaten.end());
  std::stable_sort(kandidaten.begin(), kandidaten.end(), [](const Kandidat& a, const Kandidat& b) {
    return a.genauigkeit < b.genauigkeit;
  });
  kandidaten.push_back(grund);
  std::vector<Operation> operationen;
  for (const Kandidat& k : kandidaten) {
    PjZeiger pj(proj_normalize_for_visualization(kontext, k.pj));
    if (!pj) return {};
    const std::size_t index = GitterIndex(gitter, k.gitter);
    if (index >= Transformation::kKeinGitter) continue;  // more grids than points can name
    operationen.push_back({std::move(pj), GkRechteck(zur_zone.get(), k.flaeche),
                           static_cast<std::uint8_t>(index)});
  }
  return operationen;
}

}  // namespace

struct Transformation::Kontext {
  // Declared first, destroyed last: the operations belong to it.
  KontextZeiger kontext = NeuerKontext();
  // By zone: the states' grids' operations, BeTA2007's last (Operationen).
  std::array<std::vector<Operation>, kZonen> operationen;
  std::vector<std::string> gitter;  // their grids' names, BeTA2007 first
  bool bereit = false;
  // The points of one call, zone by zone and by the operation they take
  // (operation_fuer): their indices; and easting and northing that PROJ
  // overwrites with those of the target.
  std::array<std::vector<std::vector<std::size_t>>, kZonen> punkte;
  std::vector<double> ost;
  std::vector<double> nord;

  // The first operation of zone index `z` from index `ab` on whose
  // rectangle holds the point, else BeTA2007's.
  std::size_t operation_fuer(std::size_t z, double rechtswert, double hochwert,
                             std::size_t ab = 0) const;
  // The points of zone index `z` by the operations they take, a state's
  // grid's first; those its grid gives nothing take the next operation
  // that holds them, at last BeTA2007's (as cs2cs tries them).
  void transformiere_zone(std::size_t z, const double* rechtswerte, const double* hochwerte,
                          double* ziel_ost, double* ziel_nord, std::uint8_t* gitter_je_punkt);
  // The points `indizes` by `operation` in one call of PROJ; those it gives
  // a value take it and its grid, the others keep theirs.
  void wende_an(const Operation& operation, const std::vector<std::size_t>& indizes,
                const double* rechtswerte, const double* hochwerte, double* ziel_ost,
                double* ziel_nord, std::uint8_t* gitter_je_punkt);
};

std::size_t Transformation::Kontext::operation_fuer(std::size_t z, double rechtswert,
                                                    double hochwert, std::size_t ab) const {
  const std::vector<Operation>& zone = operationen[z];
  std::size_t o = ab;
  while (o + 1 < zone.size() && !zone[o].rechteck.haelt(rechtswert, hochwert)) ++o;
  return o;
}

void Transformation::Kontext::transformiere_zone(std::size_t z, const double* rechtswerte,
                                                 const double* hochwerte, double* ziel_ost,
                                                 double* ziel_nord, std::uint8_t* gitter_je_punkt) {
  const std::vector<Operation>& zone = operationen[z];
  std::vector<std::vector<std::size_t>>& gruppen = punkte[z];
  if (zone.empty()) return;  // not bereit()
  for (std::size_t o = 0; o + 1 < zone.size(); ++o) {
    wende_an(zone[o], gruppen[o], rechtswerte, hochwerte, ziel_ost, ziel_nord, gitter_je_punkt);
    for (const std::size_t i : gruppen[o])
      if (gitter_je_punkt[i] == kKeinGitter)
        gruppen[operation_fuer(z, rechtswerte[i], hochwerte[i], o + 1)].push_back(i);
  }
  wende_an(zone.back(), gruppen.back(), rechtswerte, hochwerte, ziel_ost, ziel_nord,
           gitter_je_punkt);
}

void Transformation::Kontext::wende_an(const Operation& operation,
                                       const std::vector<std::size_t>& indizes,
                                       const double* rechtswerte, const double* hochwerte,
                                       double* ziel_ost, double* ziel_nord,
                                       std::uint8_t* gitter_je_punkt) {
  const std::size_t n = indizes.size();
  if (n == 0) return;
  ost.resize(n);
  nord.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    ost[k] = rechtswerte[indizes[k]];
    nord[k] = hochwerte[indizes[k]];
  }
  proj_trans_generic(operation.pj.get(), PJ_FWD, ost.data(), sizeof(double), n, nord.data(),
                     sizeof(double), n, nullptr, 0, 0, nullptr, 0, 0);
  for (std::size_t k = 0; k < n; ++k) {
    if (!std::isfinite(ost[k]) || !std::isfinite(nord[k])) continue;  // keeps what it had
    ziel_ost[indizes[k]] = ost[k];
    ziel_nord[indizes[k]] = nord[k];
    gitter_je_punkt[indizes[k]] = operation.gitter;
  }
}

bool Enthalten() { return true; }

Transformation::Transformation(Ziel ziel) : kontext_(std::make_unique<Kontext>()) {
  Kontext& k = *kontext_;
  k.gitter = {kBeta2007};
  bool alle = k.kontext != nullptr;
  for (std::size_t z = 0; alle && z < k.operationen.size(); ++z) {
    k.operationen[z] =
        Operationen(k.kontext.get(), kErsteZone + static_cast<int>(z), Code(ziel), k.gitter);
    alle = !k.operationen[z].empty();
  }
  k.bereit = alle;
  if (!alle) k.gitter.clear();
}

Transformation::Transformation(std::unique_ptr<Kontext> kontext) : kontext_(std::move(kontext)) {}
Transformation::~Transformation() = default;
Transformation::Transformation(Transformation&&) noexcept = default;
Transformation& Transformation::operator=(Transformation&&) noexcept = default;

Transformation Transformation::kopie() const {
  auto neu = std::make_unique<Kontext>();
  bool alle = neu->kontext != nullptr && kontext_->bereit;
  for (std::size_t z = 0; alle && z < neu->operationen.size(); ++z) {
    for (const Operation& o : kontext_->operationen[z]) {
      PjZeiger pj(proj_clone(neu->kontext.get(), o.pj.get()));
      alle = alle && pj != nullptr;
      neu->operationen[z].push_back({std::move(pj), o.rechteck, o.gitter});
    }
  }
  neu->bereit = alle;
  if (alle) neu->gitter = kontext_->gitter;
  return Transformation(std::move(neu));
}

bool Transformation::bereit() const { return kontext_->bereit; }

const std::vector<std::string>& Transformation::gitter() const { return kontext_->gitter; }

void Transformation::transformiere(const double* rechtswerte, const double* hochwerte,
                                   std::size_t anzahl, double* ost, double* nord,
                                   std::uint8_t* gitter) {
  Kontext& k = *kontext_;
  for (std::size_t z = 0; z < k.punkte.size(); ++z) {
    k.punkte[z].resize(k.operationen[z].size());
    for (std::vector<std::size_t>& gruppe : k.punkte[z]) gruppe.clear();
  }
  for (std::size_t i = 0; i < anzahl; ++i) {
    ost[i] = nord[i] = HUGE_VAL;
    gitter[i] = kKeinGitter;
    // Asked so that a Rechtswert that is no number (NaN) fails too.
    const double zone = Zone(rechtswerte[i]);
    if (!(zone >= kErsteZone && zone < kErsteZone + kZonen && std::isfinite(hochwerte[i])))
      continue;
    const auto z = static_cast<std::size_t>(zone - kErsteZone);
    if (!k.punkte[z].empty())
      k.punkte[z][k.operation_fuer(z, rechtswerte[i], hochwerte[i])].push_back(i);
  }
  for (std::size_t z = 0; z < k.punkte.size(); ++z)
    k.transformiere_zone(z, rechtswerte, hochwerte, ost, nord, gitter);
}

}  // namespace zekomat::amtlich
