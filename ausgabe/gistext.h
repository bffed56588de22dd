// GeoJSON (RFC 7946) and CSV (RFC 4180) files for GIS programs, written as
// plain text by the converting threads, a block of records at a time, as
// the BL text is: the head before the first record, the end behind the
// last. The bytes are those GDAL 3.6's drivers write for the same points
// (GisDatei): the same layout, spacing and line ends, the same numbers, the
// same escaping and quoting of texts, the same attribute names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ausgabe/ausgabeformat.h"
#include "ausgabe/bldatei.h"
#include "ausgabe/gisfelder.h"
#include "ausgabe/gisdatei.h"

namespace zekomat {

// Whether GisText writes the format: GeoJSON and CSV.
bool IstGisText(Ausgabeformat format);

// The name of the points' layer for the output file at `pfad` (UTF-8), which
// a GeoJSON file says: the file's, without extension; "punkte" for standard
// output ("-") and a name without stem.
std::string GisTextEbene(const std::string& pfad);

// The attribute names of a file in `format`: "nr" with GisAufbau::mit_nummer,
// then the fields' names in UTF-8. A name that the format keeps for itself
// (a CSV file's "X" and "Y"), the number or an earlier name has already, in
// any ASCII letter case, gets "_2", "_3", … (EindeutigeNamen).
std::vector<std::string> GisTextNamen(Ausgabeformat format, const GisAufbau& aufbau);

// Formats a file's records; used from any number of threads at once.
class GisText {
 public:
  // `format` is GeoJSON or CSV; `ebene` the layer's name (GisTextEbene).
  GisText(Ausgabeformat format, const GisAufbau& aufbau, std::string_view ebene);

  const std::string& kopf() const { return kopf_; }
  const std::string& ende() const { return ende_; }
  // Appends the points' records to `text`, each with trenner() bytes before
  // it that separate it from the record before: the file's first record
  // goes without them.
  void schreibe(const GisPunkt* punkte, std::size_t anzahl, std::string& text) const;
  std::size_t trenner() const { return trenner_.size(); }

 private:
  void schreibe_geojson(const GisPunkt& punkt, std::string& text) const;
  void schreibe_csv(const GisPunkt& punkt, std::string& text) const;

  Ausgabeformat format_;
  bool mit_nummer_;
  int stellen_;                      // GeoJSON's decimals: six, or three for metres
  std::size_t attribute_ = 0;        // the number's and the fields'
  std::size_t satz_ohne_texte_ = 0;  // bytes of a record of empty texts
  std::string kopf_;
  std::string ende_;
  std::string trenner_;
  // GeoJSON: each attribute's '"name": ', escaped.
  std::vector<std::string> schluessel_;
};

// A GeoJSON or CSV file, written through a BlDatei and so by its rules;
// "-" is standard output. Used from one thread.
class GisTextDatei {
 public:
  // `text` formats the records and outlives the file's writing.
  bool oeffne(const std::string& pfad, const GisText& text);
  void nimm(std::FILE* strom, const GisText& text);
  // Writes records of GisText::schreibe, a block at a time, in their order.
  bool schreibe(std::string_view saetze);
  // Writes the end, and ends the writing as BlDatei::schliesse does.
  bool schliesse(bool uebernehmen);
  bool direkt() const { return datei_.direkt(); }
  int fehlernummer() const { return datei_.fehlernummer(); }

 private:
  bool beginne(const GisText& text);

  BlDatei datei_;
  const GisText* text_ = nullptr;
  bool erster_ = true;  // no record written yet
};

}  // namespace zekomat
