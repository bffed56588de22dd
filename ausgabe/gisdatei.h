// An output file in one of the formats GIS programs open (GeoPackage,
// GeoJSON, KML, GPX, CSV, Shapefile), written through GDAL/OGR: one record
// per point, a point geometry in longitude and latitude (or easting and
// northing, in a projected reference) with the point number as attribute
// "nr" and the other fields of its line as text attributes. Like the BL
// file it is written beside its place and takes that place only when the
// run has completed; the text formats (GeoJSON, KML, GPX, CSV) go through a
// BlDatei, and so also to standard output or a stream of the caller's.
// GDAL comes with the module for GIS files (gisschreiber.h), which the
// first file opened loads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ausgabe/ausgabeformat.h"
#include "ausgabe/bldatei.h"

namespace zekomat {

class GisSchreiber;
struct GisModul;

// What every record of a file holds besides its point.
struct GisAufbau {
  // The spatial reference of the points: 4326 (WGS84, the classical route
  // onto WGS84 or GRS80), 4314 (DHDN) or 4258 (ETRS89) for longitudes and
  // latitudes; a projected one such as 25832 (ETRS89 / UTM zone 32N) for
  // eastings and northings. KML and GPX are WGS84 by definition and name
  // none: ETRS89 coordinates go in as they are, and nothing projected may.
  // A CSV file names none either.
  int epsg = 4326;
  // A point number: attribute "nr", in KML and GPX the name of the
  // placemark or waypoint.
  bool mit_nummer = false;
  // The names of the other fields' text attributes, in their order: the
  // header's names, else "feld1", "feld2", … . A name that the number or an
  // earlier name has already (in any letter case) gets "_2", "_3", … . A
  // Shapefile's names are cut to 10 bytes on a UTF-8 character boundary
  // first, and made distinct within those 10 bytes.
  // Texts that are not UTF-8, here and in the fields, are taken as
  // Windows-1252.
  std::vector<std::string> felder;
  // A GeoPackage with a spatial index, an R-tree that GDAL builds when the
  // file is closed: GIS programs find the points of a map section faster
  // with it, and read all of them without it. It costs several times the
  // writing of the records (1,000,000 points: some 45 s against 5 s, see
  // bench/README.md), so it is made only when asked for.
  bool raeumlicher_index = false;
  // The points are eastings and northings in metres with three decimals:
  // GeoJSON writes them with three instead of six.
  bool meter = false;
};

// One point as the BL file shows it.
struct GisPunkt {
  // The texts of the BL line: longitude and latitude with six decimals, or
  // easting and northing with three. The file holds the double nearest to
  // each text, so that it shows the numbers of the BL file; "*" (or any
  // text that is no number) marks a point without valid coordinates.
  std::string_view laenge;  // or the easting
  std::string_view breite;  // or the northing
  std::string_view nummer;                   // with GisAufbau::mit_nummer
  const std::string_view* felder = nullptr;  // one per GisAufbau::felder
  std::int64_t zeile = 0;                    // its line in the GK file (from 1)
};

// Used from one thread. Only one at a time may write a text format, as
// GDAL's /vsistdout/, which leads to the stream, is one for the process.
class GisDatei {
 public:
  GisDatei();
  GisDatei(const GisDatei&) = delete;
  GisDatei& operator=(const GisDatei&) = delete;
  ~GisDatei();

  // Opens the file in `format` (not Ausgabeformat::Bl). The text formats
  // follow every rule of BlDatei::oeffne; "-" is standard output. A
  // GeoPackage or a Shapefile (its .shp, .shx, .dbf, .prj and .cpg; a name
  // without .shp gets it added) is written into a new folder beside its
  // place and must be a regular file or none yet.
  bool oeffne(const std::string& pfad, Ausgabeformat format, const GisAufbau& aufbau);
  // A text format onto a stream the caller keeps open, written directly.
  bool nimm(std::FILE* strom, Ausgabeformat format, const GisAufbau& aufbau);

  // Writes the points in their order (a block of a run at a time). A point
  // without valid coordinates is a record without geometry in GeoPackage,
  // GeoJSON and CSV, and left out in KML, GPX and Shapefile. A GeoPackage is
  // written in transactions of kTransaktion points.
  bool schreibe(const GisPunkt* punkte, std::size_t anzahl);
  static constexpr std::size_t kTransaktion = 1 << 16;

  // Ends the writing: with `uebernehmen`, the new file takes its place
  // (every file of a Shapefile, and a spatial index of the old one is
  // removed); without, the temporary files are removed. False if written
  // points were lost.
  bool schliesse(bool uebernehmen);

  // A Shapefile's DBF holds kDbfText bytes of a text: longer texts are cut
  // there on a UTF-8 character boundary. How many were cut since the file
  // was opened, and the line (GisPunkt::zeile) of the first.
  static constexpr std::size_t kDbfText = 254;
  std::int64_t gekuerzte_texte() const;
  std::int64_t erste_gekuerzte() const;
  // Whether the points go straight to their target (see BlDatei::direkt).
  bool direkt() const;

  // Why the file could not be opened or written: an errno value, or
  // kKeinDateiname, or kKeineRegulaereDatei for a GeoPackage or Shapefile
  // onto anything but a regular file; 0 where GDAL said why, or where the
  // module for GIS files could not be loaded.
  int fehlernummer() const { return fehlernummer_; }
  // The reason as a message shows it in brackets behind the file's name:
  // GDAL's message (in English), why the module could not be loaded, or the
  // system's reason for fehlernummer().
  std::string fehlergrund() const;

 private:
  // Closes what is open, forgets its failure and loads the module; false
  // where it cannot.
  bool fange_an(Ausgabeformat format);
  // Lets GDAL write the file at `pfad`, or a text format onto the stream.
  bool beginne(const std::string& pfad, const GisAufbau& aufbau, const std::string& ebene);
  bool oeffne_im_ordner(const std::string& pfad, Ausgabeformat format, const GisAufbau& aufbau);
  // Renames the new files to their places.
  void uebernimm();
  bool fehlerfrei() const { return fehlernummer_ == 0 && meldung_.empty(); }
  void merke_fehler(int fehlernummer);
  void merke_schreiberfehler();

  Ausgabeformat format_ = Ausgabeformat::GeoPackage;
  const GisModul* modul_ = nullptr;
  std::unique_ptr<GisSchreiber> schreiber_;  // the file's layer, while it is open
  BlDatei text_;                  // the text formats' file or stream
  std::filesystem::path ziel_;    // GeoPackage, Shapefile: the file to replace
  std::filesystem::path ordner_;  // … and the folder the new files are in
  int fehlernummer_ = 0;          // the first failure's
  std::string meldung_;           // the first failure's, where GDAL or the module gave it
  std::int64_t gekuerzte_ = 0;    // of the file closed last (see gekuerzte_texte())
  std::int64_t erste_gekuerzte_ = 0;
};

}  // namespace zekomat
