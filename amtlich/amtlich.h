// The official transformation DHDN -> ETRS89, through PROJ:
//
//   Transformation   Gauss-Krüger grid coordinates of DHDN, 3-degree zones 2
//                    to 5 (EPSG:31466 to 31469; the zone is the millions of
//                    the Rechtswert) -> ETRS89 latitude and longitude
//                    (EPSG:4258), or ETRS89 / UTM zone 32N or 33N easting
//                    and northing (EPSG:25832, 25833), by the operation
//                    "DHDN to ETRS89 (8)" with the correction grid BeTA2007
//                    (Debian package proj-data), and where a state's finer
//                    grid is installed (such as BWTA2017 of
//                    Baden-Württemberg), by its operation for the points in
//                    its area
//
// Each object owns a PROJ context and operations of its own, so that every
// thread works with its own and none is shared. PROJ reaches nothing over
// the network and writes no log. Nothing outside this folder includes proj.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zekomat::amtlich {

// Whether the program contains the transformation: not where it was built
// without PROJ (ZEKOMAT_AMTLICH off), and there no Transformation is ever
// bereit().
bool Enthalten();

// What the points are transformed into.
enum class Ziel {
  Etrs89,  // ETRS89 latitude and longitude, EPSG:4258
  Utm32,   // ETRS89 / UTM zone 32N, EPSG:25832
  Utm33,   // ETRS89 / UTM zone 33N, EPSG:25833
};

class Transformation {
 public:
  // Lets PROJ list the operations of each zone from the EPSG codes into
  // `ziel`, among those whose grids it finds, and keeps the one with
  // BeTA2007 and those more accurate than it with a grid of their own (the
  // states' grids).
  explicit Transformation(Ziel ziel = Ziel::Etrs89);
  ~Transformation();
  Transformation(Transformation&&) noexcept;
  Transformation& operator=(Transformation&&) noexcept;
  Transformation(const Transformation&) = delete;
  Transformation& operator=(const Transformation&) = delete;

  // The same operations in a PROJ context of its own, for another thread
  // (the database is not asked again). Called on the thread that owns this
  // one, before either transforms.
  Transformation kopie() const;

  // Whether PROJ offers for every zone the operation that uses the grid
  // BeTA2007 and can be carried out; false when the grid was not found and
  // PROJ would take a coarser operation.
  bool bereit() const;

  // The grids the operations use, by the names their publishers give them
  // ("BeTA2007", "BWTA2017"): BeTA2007 first, then the states' grids in the
  // order PROJ listed them. Empty unless bereit().
  const std::vector<std::string>& gitter() const;

  // What transformiere() gives in `gitter` for a point it gave no value.
  static constexpr std::uint8_t kKeinGitter = 0xff;

  // Transforms `anzahl` points, Rechtswert and Hochwert in metres, into the
  // target: `ost` gets the longitude in decimal degrees or the easting in
  // metres (without the zone in front), `nord` the latitude or the
  // northing. Each point takes the
  // most accurate operation whose area of use holds it (as cs2cs asks it:
  // projected into the point's zone), the next such where that one's grid
  // gives nothing, and BeTA2007's where no other does; the points of each
  // operation go in one call of PROJ. `gitter` gets the index into gitter()
  // of the grid each point took. A point outside zones 2 to 5 or outside
  // the grids, or with a value that is not finite, gets infinity in both
  // and kKeinGitter. Only when bereit().
  void transformiere(const double* rechtswerte, const double* hochwerte, std::size_t anzahl,
                     double* ost, double* nord, std::uint8_t* gitter);

 private:
  struct Kontext;
  explicit Transformation(std::unique_ptr<Kontext> kontext);

  std::unique_ptr<Kontext> kontext_;
};

}  // namespace zekomat::amtlich
