// The ZEKOMAT engine, without any window: the column analysis of a GK file
// and the conversion run that writes the BL file. It owns what lives as long
// as the program (field table, line buffer, trace log) and does in each call
// exactly what the dialog's "Analyse" and "Start" buttons do, in the same
// order and with the same messages.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analyse/analyse.h"
#include "ausgabe/ausgabeformat.h"
#include "core/core.h"
#include "gebiet/deutschland.h"
#include "log/tracelog.h"
#include "meldung/fehlergrund.h"
#include "meldung/meldung.h"
#include "plattform/konsole.h"
#include "plattform/signale.h"
#include "table/feldtabelle.h"
#include "umrechnung/kartenprobe.h"
#include "umrechnung/route.h"
#include "umrechnung/threads.h"

namespace zekomat {

// Besides the Engine, a front end finds here what it does at its start:
// WaehleMeldungssprache() before its first message, and, where a signal may
// end it during a run, EntferneTemporaereBeiSignal() and, at a run's last
// question (Fortschritt::letzte), IgnoriereAbbruchsignale(). It also finds the
// formats of the output file and whether the program writes those of GIS
// programs (ausgabe/ausgabeformat.h), and the text kGkMussDateiSein for a
// GK file that is standard input. For a map it finds the outline of
// Germany (Umrissringe) and whether a point lies near it
// (LiegtBeiDeutschland, gebiet/deutschland.h).

// Where the BL file goes, by which route and in which format, given when
// the run starts. The run looks at it only once the GK file is open: a run
// refused before that names no BL file in the trace log and touches none.
struct LaufZiel {
  std::string bl_pfad;                // as shown in the trace log
  std::FILE* bl_strom = nullptr;      // if set, written instead of bl_pfad, left open
  const Route* route = &OhneDatumsuebergang();  // one of kRouten
  // The BL text, or a file for GIS programs: one record per data line with
  // its point (none for "* *"), its number as "nr" where a field is labelled
  // "N", and every other field as a text attribute named after it.
  Ausgabeformat format = Ausgabeformat::Bl;
  // On a UTM route: the easting with the zone number in front
  // (32512345.678), in a GIS file in EPSG:4647 or 5650 instead of 25832 or
  // 25833. The other routes give no easting and take no notice of it.
  bool zonenkennung = false;
};

enum class LaufStatus {
  Fertig,            // every data line converted (some may be marked "* *")
  AnalyseFehlt,      // the field table belongs to no file or to another one
  ZuweisungFehlt,    // no field labelled "X" or none "Y"
  GkNichtGeoeffnet,
  BlIstGk,           // the BL file names the GK file
  BlNichtGeoeffnet,
  Lesefehler,
  Schreibfehler,
  Abgebrochen,       // cancelled by the user through the progress report
  GitterFehlt,       // the official route: PROJ did not find the grid BeTA2007
  Wgs84Verlangt,     // KML or GPX, which hold WGS84, without datum shift (Bessel) or in UTM
};

// A grid of the official route and the points it transformed.
struct GitterPunkte {
  std::string name;  // "BeTA2007", "BWTA2017"
  std::int64_t punkte = 0;
};

// Line numbers are 1-based and count every line of the file.
struct LaufErgebnis {
  LaufStatus status = LaufStatus::Fertig;
  std::int64_t datenzeilen = 0;         // data lines converted (BL lines written)
  std::int64_t ungueltige_zeilen = 0;   // of them marked "* *"
  std::int64_t erste_ungueltige = 0;    // line number, 0 if none
  std::int64_t lange_zeilen = 0;        // data lines of more than 499 characters
  std::int64_t erste_lange = 0;
  // Of them the data lines whose Rechtswert or Hochwert the cut at 499
  // characters left unfinished: marked "* *", and counted there too.
  std::int64_t abgeschnittene = 0;
  std::int64_t erste_abgeschnittene = 0;
  std::int64_t ausserhalb = 0;          // points outside the German GK grid or far from Germany
  std::int64_t erste_ausserhalb = 0;
  // On a UTM route: points whose longitude lies more than 3 degrees outside
  // the band of its zone (WeitAusserhalbDerZone).
  std::int64_t ausserhalb_zone = 0;
  std::int64_t erste_ausserhalb_zone = 0;
  std::int64_t strg_z_zeile = 0;        // line of a Ctrl-Z with text behind it, 0 if none
  // Texts of a Shapefile cut to the 254 bytes a DBF field holds.
  std::int64_t gekuerzte_texte = 0;
  std::int64_t erste_gekuerzte = 0;
  // On the official route, every grid the run could take, BeTA2007 first,
  // with the points each transformed; empty on the classical route.
  std::vector<GitterPunkte> gitter;

  // Whether the run could take other grids than BeTA2007: then Route's
  // texts name none (Route::status_bei).
  bool weitere_gitter() const { return gitter.size() > 1; }
};

// The grids that transformed points in a run, with their counts, as
// zekomat-cli shows them (caption "Gitter", text "BeTA2007 1.234 Punkte,
// BWTA2017 567 Punkte."); none where no grid transformed a point.
std::optional<Meldung> Gittermeldung(const LaufErgebnis& ergebnis);
// The same as one line, as the status line and the trace log show it:
// "Gitter: BeTA2007 1.234 Punkte, BWTA2017 567 Punkte."; empty for none.
std::string Gitterzeile(const LaufErgebnis& ergebnis);

// The points a map shows (Kartenpunkt, umrechnung/kartenprobe.h): those of
// the first data lines after an analysis, or a run's sample. `alle` and
// `ausserhalb` count every point they stand for, also where `punkte` keeps
// only a sample of them.
struct Kartenpunkte {
  std::vector<Kartenpunkt> punkte;
  std::int64_t alle = 0;        // points with coordinates
  std::int64_t ausserhalb = 0;  // of them far from Germany or outside the German grid
  bool aus_lauf = false;        // a run's points, else the first data lines'
};

class Engine {
 public:
  explicit Engine(Reporter& reporter) : reporter_(reporter) {}

  FeldTabelle& tabelle() { return tabelle_; }
  // Threads that convert in a run; 1 converts on the caller's thread.
  // (1 to HoechstensThreads(); more are taken as that many.)
  void setze_threads(unsigned threads) {
    threads_ = std::min(std::max(threads, 1u), HoechstensThreads());
  }
  unsigned threads() const { return threads_; }
  TraceLog& log() { return log_; }

  // "Analyse": finds the fields of the GK file, reports the result and, when
  // it completes, replaces the field table.
  AnalyseErgebnis analysiere(const std::string& gk_pfad);
  // The proposal of the last completed analysis, if it found one.
  const std::optional<Vorschlag>& vorschlag() const { return vorschlag_; }
  // With `ja`, a completed analysis labels the proposed fields "X" and "Y"
  // and says so in its result message.
  void setze_vorbelegen(bool ja) { vorbelegen_ = ja; }
  // Fields found only this way; none: the analysis decides.
  void setze_trennung(std::optional<Trennung> trennung) { trennung_ = trennung; }
  // The points of the first data lines (up to 1,000) of the last completed
  // analysis, read from the fields that the table labels "X" and "Y" now,
  // on the classical route without datum shift (Bessel, some 100 m from
  // WGS84); a line where either holds no number gives none. Nothing where
  // no field is labelled "X" or none "Y".
  std::optional<Kartenpunkte> anfangspunkte() const;
  // The points of the last run, on its route, where it converted every data
  // line: all its points, or an even sample of at most 65,536 of them (the
  // points outside Germany thinned on their own). Nothing after any other
  // end of the run.
  const std::optional<Kartenpunkte>& laufpunkte() const { return laufpunkte_; }

  // "Start": converts every data line of the GK file into a BL line. It
  // refuses a file other than the one the field table was found in.
  LaufErgebnis starte(const std::string& gk_pfad, const LaufZiel& ziel);

  // Whether an analysis or a run is under way. Its messages and progress
  // reports may run the caller's event loop: no click handled there may
  // begin another one (see Beschaeftigt).
  bool beschaeftigt() const { return beschaeftigt_; }

 private:
  // Marks the engine busy for as long as it lives, from the start of an
  // analysis or a run. One begun while another is under way would replace
  // the field table under it or write into its trace log: the program ends
  // there, as at a failed assertion, in every build.
  class Beschaeftigt {
   public:
    explicit Beschaeftigt(bool& beschaeftigt) : beschaeftigt_(beschaeftigt) {
      if (beschaeftigt_) {
        SchreibeText(stderr,
                     "ZEKOMAT: Analyse oder Umrechnung begonnen, während eine andere läuft.\n");
        std::abort();
      }
      beschaeftigt_ = true;
    }
    ~Beschaeftigt() { beschaeftigt_ = false; }
    Beschaeftigt(const Beschaeftigt&) = delete;
    Beschaeftigt& operator=(const Beschaeftigt&) = delete;

   private:
    bool& beschaeftigt_;
  };

  AnalyseErgebnis analysiere_datei(const std::string& gk_pfad);
  // A run in three steps. Opening checks the field table and opens the GK
  // file, the converting threads and the BL file; a run that does not
  // begin says why and gives none. Converting pumps the blocks of lines
  // through the threads into the BL file. Finishing closes the files and
  // says how the run ended.
  struct Lauf;
  std::unique_ptr<Lauf> oeffne_lauf(const std::string& gk_pfad, const LaufZiel& ziel,
                                    LaufErgebnis& ergebnis);
  void wandle_um(Lauf& lauf, LaufErgebnis& ergebnis);
  void beende_lauf(Lauf& lauf, LaufErgebnis& ergebnis);
  // Once per engine: a warning when the trace log lost lines.
  void pruefe_protokoll();

  Reporter& reporter_;
  FeldTabelle tabelle_;
  std::optional<Vorschlag> vorschlag_;
  std::vector<std::vector<double>> anfangswerte_;  // Analysebefund::anfangswerte
  std::vector<std::int64_t> anfangszeilen_;
  std::optional<Kartenpunkte> laufpunkte_;
  bool vorbelegen_ = false;
  std::optional<Trennung> trennung_;
  bool protokollfehler_gemeldet_ = false;
  bool beschaeftigt_ = false;
  TraceLog log_;
  unsigned threads_ = StandardThreads();
};

}  // namespace zekomat
