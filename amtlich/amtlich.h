// The official transformation DHDN -> ETRS89, through PROJ:
//
//   Transformation   Gauss-Krüger grid coordinates of DHDN, 3-degree zones 2
//                    to 5 (EPSG:31466 to 31469; the zone is the millions of
//                    the Rechtswert) -> ETRS89 latitude and longitude
//                    (EPSG:4258), or ETRS89 / UTM zone 32N or 33N easting
//                    and northing (EPSG:25832, 25833), by the operation
//                    "DHDN to ETRS89 (8)" with the correction grid BeTA2007
//                    (Debian package proj-data)
//
// Each object owns a PROJ context and operations of its own, so that every
// thread works with its own and none is shared. PROJ reaches nothing over
// the network and writes no log. Nothing outside this folder includes proj.h.
#pragma once

#include <cstddef>
#include <memory>

namespace zekomat::amtlich {

// Whether the program contains the transformation: not where it was built
// without PROJ (the Windows build), and there no Transformation is ever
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
  // Lets PROJ choose the operation of each zone from the EPSG codes, among
  // those whose grids it finds.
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

  // Whether PROJ chose for every zone an operation that uses the grid
  // BeTA2007 and can be carried out; false when the grid was not found and
  // PROJ would take a coarser operation.
  bool bereit() const;

  // Transforms `anzahl` points, Rechtswert and Hochwert in metres, into the
  // target, the points of each zone in one go: `ost` gets the longitude in
  // decimal degrees or the easting in metres (without the zone in front),
  // `nord` the latitude or the northing. A point outside zones 2 to 5 or
  // outside the grid, or with a value that is not finite, gets infinity in
  // both. Only when bereit().
  void transformiere(const double* rechtswerte, const double* hochwerte, std::size_t anzahl,
                     double* ost, double* nord);

 private:
  struct Kontext;
  explicit Transformation(std::unique_ptr<Kontext> kontext);

  std::unique_ptr<Kontext> kontext_;
};

}  // namespace zekomat::amtlich
