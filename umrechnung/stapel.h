// The conversion of the data lines, a block of line pieces at a time, so
// that blocks can be converted side by side on several threads and written
// in their order.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "amtlich/amtlich.h"
#include "ausgabe/gisdatei.h"
#include "ausgabe/gistext.h"
#include "core/core.h"
#include "lesen/gkleser.h"
#include "table/feldtabelle.h"
#include "umrechnung/kartenprobe.h"
#include "umrechnung/route.h"

namespace zekomat {

// What every data line is converted with.
struct Umrechnungsauftrag {
  const FeldTabelle* tabelle = nullptr;  // how the fields are cut out
  std::size_t rechtswert = 0;            // index of the record labelled "X"
  std::size_t hochwert = 0;              // index of the record labelled "Y"
  std::optional<std::size_t> nummer;     // index of the record labelled "N", if any
  const Route* route = &OhneDatumsuebergang();
  // On a UTM route: the easting with the zone number in front
  // (32512345.678 for 512345.678 in zone 32).
  bool zonenkennung = false;
  bool mit_trace = false;                // write GK-Zeile and BL-Zeile lines
  // Set once the trace log holds all the points it takes: later blocks
  // write no trace lines.
  const std::atomic<bool>* protokoll_voll = nullptr;
  // For a file for GIS programs: the records whose texts become the
  // attributes of each point, in field order. Without it (the BL text) this
  // is empty and nothing is kept of them.
  bool gis = false;
  std::vector<std::size_t> attribute;
  // For GeoJSON and CSV: how their records are written. Each block then
  // holds its records in Stapel::bl, ready for the file.
  std::shared_ptr<const GisText> gistext;
  // The sample of the run's points for a map; none: no block keeps any.
  const Kartenprobe* kartenprobe = nullptr;

  // The texts a block keeps of each data line in Stapel::zeilentexte.
  std::size_t texte_je_zeile() const { return (nummer ? 1 : 0) + attribute.size(); }
};

// Texts one after the other in one string, and where each ends.
class Textfolge {
 public:
  void leere() {
    texte_.clear();
    enden_.clear();
  }
  void haenge_an(std::string_view text) {
    texte_ += text;
    enden_.push_back(texte_.size());
  }
  std::size_t anzahl() const { return enden_.size(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t anfang = i > 0 ? enden_[i - 1] : 0;
    return std::string_view(texte_).substr(anfang, enden_[i] - anfang);
  }

 private:
  std::string texte_;
  std::vector<std::size_t> enden_;
};

// Where the line that begins at `pos` of a block's text ends: behind its
// LF, or at the end of the text.
inline std::size_t Zeilenende(const std::vector<char>& text, std::size_t pos) {
  const void* lf = std::memchr(text.data() + pos, '\n', text.size() - pos);
  return lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) + 1
                       : text.size();
}

// A record of separated fields over several lines: the line counter (from
// 0, in its block) of its first line and how many lines it spans.
struct Mehrzeilig {
  std::int64_t zeile = 0;
  std::int64_t zeilen = 0;
};

// A block of whole lines of the GK file, as the reader gave them
// (GkLeser::lies_block), and what their conversion gives. The converting
// thread counts and cuts the lines (SchneideZeilen); the band then numbers
// the block behind the ones before it.
struct Stapel {
  std::vector<char> gk;
  std::int64_t erste_zeile = 0;  // line counter (from 0) of the first line
  std::int64_t zeilen = 0;
  // The lines cut at 499 characters, in file order, numbered from 1 in the
  // block: first those the reader cut, then all.
  std::vector<Schnitt> schnitte;
  // The records that span several lines (a cell with a line break, see
  // Datensatzsammler), in file order.
  std::vector<Mehrzeilig> mehrzeilige;
  std::int64_t lange_zeilen = 0;  // cut lines that count as long (Schnitt::lang)
  std::int64_t erste_lange = 0;   // 1-based line number, 0 if none

  // One line per data line; GeoJSON and CSV: the records of the data lines;
  // empty for the other GIS files.
  std::string bl;
  std::string trace;  // the trace lines of the data lines
  // Of every data line in turn, Umrechnungsauftrag::texte_je_zeile() texts:
  // the number, then the attribute fields (blanks at their ends removed).
  Textfolge zeilentexte;
  // For a GIS file: longitude and latitude (or easting and northing) of
  // every data line in turn, as the BL line would show them ("*" for none).
  Textfolge gradtexte;
  std::vector<std::int64_t> gis_zeilen;  // … and its line number (from 1)
  std::int64_t datenzeilen = 0;
  std::int64_t ungueltige = 0;        // points marked "* *"
  std::int64_t erste_ungueltige = 0;  // 1-based line number, 0 if none
  std::int64_t abgeschnittene = 0;    // of them cut inside a coordinate at 499 characters
  std::int64_t erste_abgeschnittene = 0;
  std::int64_t ausserhalb = 0;        // points outside the German grid or far from Germany
  std::int64_t erste_ausserhalb = 0;
  std::int64_t ausserhalb_zone = 0;   // on a UTM route: far outside its zone's band
  std::int64_t erste_ausserhalb_zone = 0;
  // On the official route: the points each grid transformed, by its index
  // in Stapelband::gitter(); empty on the classical route.
  std::vector<std::int64_t> gitterpunkte;
  // The converted points the run's sample takes (Kartenprobe::auswahl()
  // at the block's start), in file order.
  std::vector<Kartenpunkt> kartenpunkte;
};

// The points of a block on the official route: read first, then
// transformed together, then written in their order.
struct AmtlichePunkte {
  std::vector<double> rechtswerte;  // NaN where the text is no number
  std::vector<double> hochwerte;
  std::vector<double> ost;   // longitude or easting
  std::vector<double> nord;  // latitude or northing
  std::vector<std::uint8_t> gitter;  // the grid each took (Transformation::gitter())
  std::vector<std::int64_t> zeilen;  // line counter (from 0)
  std::vector<char> im_netz;         // both read and in the German grid
  // For the trace lines: the Rechtswert and Hochwert texts of every point.
  Textfolge texte;
};

// What one converting thread owns for itself. On the official route that is
// its own PROJ transformation (PROJ objects are never shared between
// threads) and room for the points of a block; the classical route needs
// nothing.
struct Arbeitsplatz {
  std::optional<amtlich::Transformation> transformation;
  AmtlichePunkte punkte;
  // GeoJSON, CSV: the block's points as their records take them.
  std::vector<std::string_view> gis_texte;
  std::vector<GisPunkt> gis_punkte;
};

// The points of a converted block for a GIS file, in file order, and the
// texts they point to (Stapel::gradtexte and Stapel::zeilentexte).
void GisPunkte(const Stapel& stapel, const Umrechnungsauftrag& auftrag,
               std::vector<std::string_view>& texte, std::vector<GisPunkt>& punkte);

// Counts the lines of the block (up to and including each LF; the last
// may have none) and cuts those of more than 499 characters as the reader
// cuts them: their first 499 characters and an LF stay, their cuts join
// the reader's in `schnitte`. `trennung` tells comments from data lines.
void SchneideZeilen(Stapel& stapel, Trennung trennung);

// Converts every data line of the block, once cut and numbered; comment and
// blank lines give nothing. On the official route `platz` holds the
// thread's transformation.
void WandleUm(Stapel& stapel, const Umrechnungsauftrag& auftrag, Arbeitsplatz& platz);

// A ring of blocks: the caller fills them in file order, worker threads
// cut and count their lines, number them in file order and convert them,
// and the caller takes the results back in the same order. A thread that
// has cut its block waits for the blocks before it to be counted, which
// takes a fraction of their conversion.
// With one thread the caller's own thread converts each block as it comes.
// Two blocks per thread and two more are in flight (eight at least), so
// memory grows with the threads, not with the file; a thread the system
// cannot start is one fewer. On the
// official route each thread has a transformation of its own, made before
// any converts.
class Stapelband {
 public:
  Stapelband(unsigned threads, const Umrechnungsauftrag& auftrag);
  ~Stapelband();
  Stapelband(const Stapelband&) = delete;
  Stapelband& operator=(const Stapelband&) = delete;

  // Whether every thread can convert: on the official route, whether PROJ
  // found the grid BeTA2007. A band that cannot convert starts no thread
  // and takes no block.
  bool bereit() const { return bereit_; }
  // On the official route, the grids the transformations may take
  // (amtlich::Transformation::gitter(), BeTA2007 first); else none.
  const std::vector<std::string>& gitter() const { return gitter_; }

  bool hat_platz() const { return kopf_ - schwanz_ < stapel_.size(); }
  bool leer() const { return kopf_ == schwanz_; }
  // The next block to fill (only while hat_platz()), and handing it on.
  Stapel& zu_fuellen() { return stapel_[kopf_ % stapel_.size()]; }
  void gib_ab();
  // The oldest block handed on, once converted (only while !leer()), and
  // giving it back for filling.
  Stapel& aeltestes_ergebnis();
  void gib_zurueck() { ++schwanz_; }

 private:
  // Threads are numbered from 0, the caller's; workers from 1.
  void arbeite(std::size_t thread);
  // Gives the next block in file order, cut and counted, its first line;
  // called locked, or by the only thread.
  void nummeriere(Stapel& stapel);
  // Cuts, numbers and converts the next block no thread has taken yet,
  // with the Arbeitsplatz of thread `thread`; called locked.
  void wandle_naechsten_um(std::unique_lock<std::mutex>& sperre, std::size_t thread);

  const Umrechnungsauftrag auftrag_;
  std::vector<Arbeitsplatz> arbeitsplaetze_;  // by thread number
  bool bereit_ = true;
  std::vector<std::string> gitter_;
  std::vector<Stapel> stapel_;
  std::vector<char> fertig_;  // per ring place: converted
  std::size_t kopf_ = 0;      // blocks handed on
  std::size_t schwanz_ = 0;   // blocks given back
  std::size_t vergeben_ = 0;  // blocks taken by a worker
  std::size_t nummeriert_ = 0;     // blocks whose first line is known
  std::int64_t zeilen_davor_ = 0;  // lines of the blocks numbered
  bool aufhoeren_ = false;
  std::mutex mutex_;
  std::condition_variable arbeit_da_;
  std::condition_variable ergebnis_da_;
  std::condition_variable nummeriert_da_;
  std::vector<std::thread> arbeiter_;
};

}  // namespace zekomat
