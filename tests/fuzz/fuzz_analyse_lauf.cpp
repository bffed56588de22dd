// Column analysis and conversion run on arbitrary GK files.
//
// The input is a header of seven bytes and the lines behind it:
//   byte 0     bits 0-1: target ellipsoid: 0 WGS84, 1 GRS80, else none
//              (Bessel); bits 2-3: threads of the second engine, 2 + their
//              value modulo 3; bits 4-5: 3 comment lines come first, 1 the
//              files are written as UTF-16 little endian, 2 big endian (see
//              Utf16Datei); bit 6: the analysis labels the fields it
//              proposes; bit 7:
//              the second engine is given 1,000 threads instead (it takes
//              four per core, at most 64, and reads at most eight parts)
//   byte 1     the field labelled "X" (Rechtswert), modulo the field count
//   byte 2     the field labelled "Y" (Hochwert), modulo the field count
//   bytes 3-4  where the lines are cut in two (little endian, modulo their
//              size + 1)
//   byte 5     with comment lines first: the lines begin this many bytes
//              before the end of the reader's first block (the fuzz build
//              reads blocks of 64 KiB, so that this costs little); of UTF-16,
//              where it is not 0, comment lines come first too, and the
//              lines begin twice as many bytes before that end
//   byte 6     bit 0: the lines that are neither comments nor blank are
//              written anew with separated fields: their words (what runs
//              of blanks and tabs part) parted by a tab, ";", "," or runs
//              of one to three blanks and tabs (blanks before and behind
//              the line now and then), as bits 1-2 say (0 to 3); a blank
//              now and then stands around a tab, ";" or ",";
//              bit 3: some words then stand in double quotes (a quote in
//              them doubled), and a line's first word, when quoted, holds
//              the separator;
//              bit 4: the analysis is told how to find the fields
//              (Engine::setze_trennung); bits 5-7 modulo 6 say which way:
//              Spalten, Tabulator, Semikolon, Komma, Leerzeichen or
//              JedesKomma
// The GK file is the comment lines, if any, and the lines; the two pieces
// are the lines cut in two. (A GK file whose lines begin with FF FE or FE FF
// is read as UTF-16 as it stands.)
//
// An engine of one thread analyses the two pieces one after the other and
// labels the two fields where an analysis completes, as the user does before
// a run: a failed analysis must leave the records as they were, and a run of
// the whole file with the table of a piece is refused. Then it analyses the
// whole file; when the analysis completes, it labels the two fields and
// converts the file into a BL file. A fresh engine of more threads does the
// same with the whole file (the analysis reads as many stretches of the file
// side by side, the run converts on workers). Both must report the same,
// build the same field table and write the same BL file and trace log: the
// threads change nothing, and nothing of the pieces carries over. The BL
// file must also equal the one the straightforward run of tests/referenz
// writes, which reads the file by the same rules with code of its own,
// separated fields and the header line included; and the analysis must say,
// find and trace what the straightforward analysis there does, which runs
// the engine's rules of the analysis with a reader and a runner of its own.
// A table has 20 fields at most, and where the analysis was told how to find
// them, it found them that way.
//
// Every analysis costs the engine a read buffer per stretch and a thread per
// further stretch, which AddressSanitizer makes dear, so the pieces are
// analysed by the engine of one thread only and by no fresh engine: the
// comparison of the whole file with the fresh engine's shows whatever of
// them carries over.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/core.h"
#include "engine/engine.h"
#include "log/tracelog.h"
#include "meldung/meldung.h"
#include "table/feldtabelle.h"
#include "tests/referenz/referenzanalyse.h"
#include "tests/referenz/referenzlauf.h"

namespace {

namespace fs = std::filesystem;
using namespace zekomat;

constexpr std::size_t kKopf = 7;
constexpr std::size_t kBlock = ZEKOMAT_LESEBLOCK;  // the GK reader's block in this build
constexpr unsigned kViele = 1000;  // threads asked for, far more than the engine takes

// Comment lines of `laenge` bytes in all (more than 1,000): lines of 500
// bytes and two shorter ones. The last ends in CR LF, so that the reader's
// first block holds a CR, as a file with CR LF line ends does, but what it
// moves when it drops the CR is only the text behind it.
std::string Kommentarzeilen(std::size_t laenge) {
  std::string text;
  const auto zeile = [&](std::size_t n) {
    text += '#';
    text.append(n - 2, 'k');
    text += '\n';
  };
  for (; laenge > 1000; laenge -= 500) zeile(500);
  if (laenge > 500) {
    zeile(laenge / 2);
    laenge -= laenge / 2;
  }
  zeile(laenge);
  text[text.size() - 2] = '\r';
  return text;
}

// A text as a UTF-16 file behind its byte order mark: every byte one code
// unit (as Latin-1, "\xFC" the unit of "ü"), but 0xFF and the two bytes
// behind it the unit those two make, high byte first, so that surrogates,
// lone or in pairs, come about; a 0xFF with fewer bytes behind it is one
// byte of its own, an odd last byte of the file.
std::string Utf16Datei(std::string_view text, bool little_endian) {
  std::string datei = little_endian ? "\xFF\xFE" : "\xFE\xFF";
  const auto einheit = [&](char hoch, char tief) {
    datei += little_endian ? tief : hoch;
    datei += little_endian ? hoch : tief;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\xFF') {
      einheit('\0', text[i]);
    } else if (i + 2 < text.size()) {
      einheit(text[i + 1], text[i + 2]);
      i += 2;
    } else {
      datei += '\xFF';
      break;
    }
  }
  return datei;
}

// Writes data lines anew with separated fields, as header byte 6 says. The
// blanks and quotes it puts in come from a generator seeded with header
// bytes, so that an input always gives the same file.
class Trennschrift {
 public:
  explicit Trennschrift(const std::uint8_t* kopf)
      : art_((kopf[6] >> 1) & 3),
        anfuehrung_((kopf[6] & 8) != 0),
        zufall_(kopf[0] | kopf[3] << 8 | kopf[4] << 16 | std::uint32_t{kopf[6]} << 24) {}

  std::string schreibe(std::string_view text) {
    std::string neu;
    while (!text.empty()) {
      const std::size_t ende = std::min(text.find('\n'), text.size() - 1);
      zeile(text.substr(0, ende + 1), neu);
      text.remove_prefix(ende + 1);
    }
    return neu;
  }

 private:
  static constexpr char kTrenner[] = {'\t', ';', ','};

  bool los(unsigned von) { return zufall_() % von == 0; }

  // Blanks and tabs, one to three of them.
  std::string lauf() {
    std::string text;
    for (unsigned n = 1 + zufall_() % 3; n > 0; --n) text += los(3) ? '\t' : ' ';
    return text;
  }

  // The line with its line end (LF, CR LF or none) into `neu`; comment
  // and blank lines as they are.
  void zeile(std::string_view zeile, std::string& neu) {
    std::string_view ende;
    for (const std::string_view e : {"\r\n", "\n"})
      if (zeile.size() >= e.size() && zeile.substr(zeile.size() - e.size()) == e) {
        ende = e;
        break;
      }
    zeile.remove_suffix(ende.size());
    const std::vector<std::string_view> woerter = Woerter(zeile);
    if (woerter.empty() || zeile[0] == '#' || zeile[0] == ';') {
      neu += zeile;
    } else {
      if (art_ == 3 && los(4)) neu += lauf();
      for (std::size_t i = 0; i < woerter.size(); ++i) {
        if (i > 0) neu += art_ == 3 ? lauf() : trenner();
        wort(woerter[i], i == 0, neu);
      }
      if (art_ == 3 && los(4)) neu += lauf();
    }
    neu += ende;
  }

  // The separator between two words, now and then with a blank around it.
  std::string trenner() {
    std::string text = los(6) ? " " : "";
    text += kTrenner[art_];
    if (los(6)) text += ' ';
    return text;
  }

  // A word as it is, or in quotes; the first of a line then with the
  // separator and an "a" behind it inside the quotes.
  void wort(std::string_view wort, bool erstes, std::string& neu) {
    if (!anfuehrung_ || los(2)) {
      neu += wort;
      return;
    }
    neu += '"';
    for (const char c : wort) neu += c == '"' ? "\"\"" : std::string(1, c);
    if (erstes) neu += std::string(1, art_ == 3 ? ' ' : kTrenner[art_]) + "a";
    neu += '"';
  }

  // The words of a line: what runs of blanks and tabs part.
  static std::vector<std::string_view> Woerter(std::string_view zeile) {
    std::vector<std::string_view> woerter;
    std::size_t i = 0;
    while ((i = zeile.find_first_not_of(" \t", i)) != std::string_view::npos) {
      const std::size_t ende = std::min(zeile.find_first_of(" \t", i), zeile.size());
      woerter.push_back(zeile.substr(i, ende - i));
      i = ende;
    }
    return woerter;
  }

  unsigned art_;
  bool anfuehrung_;
  std::minstd_rand zufall_;
};

// One folder per process, removed at exit; its files are overwritten by
// every input.
fs::path& Ordner() {
  static fs::path ordner;
  return ordner;
}

void RaeumeAuf() {
  std::error_code fehler;
  if (!Ordner().empty()) fs::remove_all(Ordner(), fehler);
}

std::string Pfad(const char* name) { return (Ordner() / name).string(); }

void Schreibe(const std::string& pfad, std::string_view inhalt) {
  std::FILE* datei = std::fopen(pfad.c_str(), "wb");
  if (datei == nullptr ||
      std::fwrite(inhalt.data(), 1, inhalt.size(), datei) != inhalt.size() ||
      std::fclose(datei) != 0) {
    std::perror(pfad.c_str());
    std::abort();
  }
}

std::string Lies(const std::string& pfad) {
  std::ifstream datei(pfad, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(datei), std::istreambuf_iterator<char>());
}

// Keeps everything the engine tells, as text, for the comparison.
class Mitschrift : public Reporter {
 public:
  void melde(const Meldung& meldung) override {
    text += "melde ";
    text += std::to_string(static_cast<int>(meldung.symbol));
    text += meldung.titel ? " [" + *meldung.titel + "] " : " [] ";
    text += meldung.text;
    text += '\n';
  }
  std::string text;
};

void Notiere(std::string& text, const char* was, long long wert) {
  text += was;
  text += ' ';
  text += std::to_string(wert);
  text += '\n';
}

void NotiereTabelle(std::string& text, const FeldTabelle& tabelle) {
  Notiere(text, "trennung", static_cast<int>(tabelle.trennung()));
  Notiere(text, "kopfzeile", tabelle.kopfzeile());
  for (const std::int64_t zeile : tabelle.vorspann()) Notiere(text, "vorspann", zeile);
  for (const FeldSatz& s : tabelle.feld_liste()) {
    text += std::string("satz [") + KennzeichenText(s.kennzeichen) + "] [" + s.feld + "] [" +
            s.name + "] ";
    text += std::to_string(s.amin) + ' ' + std::to_string(s.emax) + ' ' + std::to_string(s.tr) +
            ' ' + std::to_string(s.luecke) + '\n';
  }
}

void NotiereVorschlag(std::string& text, const std::optional<Vorschlag>& vorschlag) {
  text += "vorschlag ";
  text += vorschlag ? std::to_string(vorschlag->rechtswert_feld) + ' ' +
                          std::to_string(vorschlag->hochwert_feld)
                    : std::string("-");
  text += '\n';
}

// Control bytes as escapes, so that a NUL or CR in a line can be seen.
std::string Sichtbar(std::string_view text) {
  std::string aus;
  for (const char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      aus += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
      aus += hex;
    }
  }
  return aus;
}

// The line of `text` in which it first differs from `anderer`.
std::string ErsteAndereZeile(const std::string& text, const std::string& anderer) {
  std::size_t i = 0;
  while (i < text.size() && i < anderer.size() && text[i] == anderer[i]) ++i;
  const std::size_t anfang = i == 0 ? 0 : text.rfind('\n', i - 1) + 1;  // npos + 1 == 0
  const std::size_t ende = std::min(text.find('\n', i), text.size());
  return Sichtbar(std::string_view(text).substr(anfang, std::min<std::size_t>(ende - anfang, 600)));
}

// The first line in which two texts differ, for the report.
void ZeigeUnterschied(const char* name, const std::string& text, const char* anderer_name,
                      const std::string& anderer) {
  std::fprintf(stderr, "%s: %s\n%s: %s\n", name, ErsteAndereZeile(text, anderer).c_str(),
               anderer_name, ErsteAndereZeile(anderer, text).c_str());
}

// A completed run writes one BL line per data line, "* *" for as many as it
// reports without coordinates, and the lines the straightforward run writes.
void PruefeBl(const std::string& bl, const LaufErgebnis& ergebnis, const std::string& referenz) {
  if (ergebnis.status != LaufStatus::Fertig) return;
  long long zeilen = 0;
  long long sterne = 0;
  for (std::size_t i = 0; i < bl.size(); ++i) {
    zeilen += bl[i] == '\n';
    sterne += bl.compare(i, 4, "* *\n") == 0 && (i == 0 || bl[i - 1] == '\n');
  }
  if (zeilen != ergebnis.datenzeilen || sterne != ergebnis.ungueltige_zeilen ||
      (!bl.empty() && bl.back() != '\n')) {
    std::fprintf(stderr, "BL file: %lld lines, %lld of them \"* *\"; reported: %lld and %lld\n",
                 zeilen, sterne, static_cast<long long>(ergebnis.datenzeilen),
                 static_cast<long long>(ergebnis.ungueltige_zeilen));
    std::abort();
  }
  if (!referenz.empty()) {
    const std::string erwartet = Lies(referenz);
    if (bl == erwartet) return;
    ZeigeUnterschied("BL file            ", bl, "straightforward run", erwartet);
    std::abort();
  }
}

struct Wahl {
  const Route* route;
  unsigned x;
  unsigned y;
  bool vorbelegen;
  std::optional<Trennung> trennung;  // how the analysis is told to find the fields
};

// An engine as the input chooses it; what it tells is written into `text`.
struct Lauf {
  Lauf(unsigned threads, const Wahl& wahl) : engine(mitschrift), trennung(wahl.trennung) {
    engine.setze_threads(threads);
    engine.setze_vorbelegen(wahl.vorbelegen);
    engine.setze_trennung(wahl.trennung);
  }
  Mitschrift mitschrift;
  Engine engine;
  std::optional<Trennung> trennung;
  std::string& text = mitschrift.text;
};

// Analyses `gk`; behind its messages the result, and what a completed
// analysis put in force: the table, for that file, and the proposal. A
// failed analysis must leave the records as they were.
AnalyseErgebnis Analysiere(Lauf& lauf, const std::string& gk) {
  std::string vorher;
  NotiereTabelle(vorher, lauf.engine.tabelle());
  const AnalyseErgebnis ergebnis = lauf.engine.analysiere(gk);
  Notiere(lauf.text, "analyse", static_cast<int>(ergebnis));
  const FeldTabelle& tabelle = lauf.engine.tabelle();
  if (ergebnis != AnalyseErgebnis::Abgeschlossen) {
    if (!tabelle.gk_datei().empty() || lauf.engine.vorschlag()) {
      std::fprintf(stderr, "a failed analysis left a table for a file or a proposal\n");
      std::abort();
    }
    std::string nachher;
    NotiereTabelle(nachher, tabelle);
    if (nachher != vorher) {
      std::fprintf(stderr, "a failed analysis changed the records:\n");
      ZeigeUnterschied("before", vorher, "after ", nachher);
      std::abort();
    }
    return ergebnis;
  }
  if (tabelle.gk_datei() != gk) {
    std::fprintf(stderr, "the table belongs to \"%s\", not to the file analysed\n",
                 tabelle.gk_datei().c_str());
    std::abort();
  }
  if (tabelle.feld_anzahl() > kMaxFelder || (lauf.trennung && tabelle.trennung() != *lauf.trennung)) {
    std::fprintf(stderr, "the table has %d fields, found as %d (told: %d)\n", tabelle.feld_anzahl(),
                 static_cast<int>(tabelle.trennung()),
                 lauf.trennung ? static_cast<int>(*lauf.trennung) : -1);
    std::abort();
  }
  NotiereTabelle(lauf.text, tabelle);
  NotiereVorschlag(lauf.text, lauf.engine.vorschlag());
  return ergebnis;
}

// The chosen fields, as records of a table that has at least one.
std::pair<int, int> Gewaehlt(const FeldTabelle& tabelle, const Wahl& wahl) {
  const auto felder = static_cast<unsigned>(tabelle.feld_anzahl());
  return {static_cast<int>(wahl.x % felder), static_cast<int>(wahl.y % felder)};
}

// Labels the chosen fields of a completed analysis "X" and "Y", as the user
// does before a run; false when the table has no field.
bool Beschrifte(FeldTabelle& tabelle, const Wahl& wahl) {
  if (tabelle.feld_anzahl() < 1) return false;
  const auto [x, y] = Gewaehlt(tabelle, wahl);
  tabelle.setze_kennzeichen(x, Kennzeichen::Rechtswert);
  tabelle.setze_kennzeichen(y, Kennzeichen::Hochwert);
  return true;
}

// Converts `gk` with the labelled table; what the run counted and its BL
// file, checked against the straightforward run's where `mit_referenz`.
void WandleUm(Lauf& lauf, const Wahl& wahl, const std::string& gk, bool mit_referenz) {
  const std::string bl = Pfad("ergebnis.bl");
  std::remove(bl.c_str());
  const LaufErgebnis e = lauf.engine.starte(gk, LaufZiel{bl, nullptr, wahl.route});
  Notiere(lauf.text, "lauf", static_cast<int>(e.status));
  Notiere(lauf.text, "datenzeilen", e.datenzeilen);
  Notiere(lauf.text, "ungueltige", e.ungueltige_zeilen);
  Notiere(lauf.text, "erste", e.erste_ungueltige);
  Notiere(lauf.text, "lange", e.lange_zeilen);
  Notiere(lauf.text, "erste lange", e.erste_lange);
  Notiere(lauf.text, "abgeschnittene", e.abgeschnittene);
  Notiere(lauf.text, "erste abgeschnittene", e.erste_abgeschnittene);
  Notiere(lauf.text, "ausserhalb", e.ausserhalb);
  Notiere(lauf.text, "erste ausserhalb", e.erste_ausserhalb);
  Notiere(lauf.text, "strg-z", e.strg_z_zeile);
  std::string referenz;
  if (mit_referenz && e.status == LaufStatus::Fertig) {
    referenz = Pfad("referenz.bl");
    const FeldTabelle& tabelle = lauf.engine.tabelle();
    const auto [x, y] = Gewaehlt(tabelle, wahl);
    if (!referenz::Referenzlauf(gk, tabelle, x, y, wahl.route->ellipsoid, referenz)) std::abort();
  }
  const std::string bl_text = Lies(bl);
  PruefeBl(bl_text, e, referenz);
  lauf.text += "bl " + bl_text + '\n';
}

// The engine analyses the piece `teil` and labels what it found, as for a
// run; a run of `gk` with that table must then be refused.
void AnalysiereTeil(Lauf& lauf, const Wahl& wahl, const std::string& teil, const std::string& gk) {
  if (Analysiere(lauf, teil) == AnalyseErgebnis::Abgeschlossen)
    Beschrifte(lauf.engine.tabelle(), wahl);
  const std::string bl = Pfad("teil.bl");
  std::remove(bl.c_str());
  const LaufErgebnis e = lauf.engine.starte(gk, LaufZiel{bl, nullptr, wahl.route});
  if (e.status != LaufStatus::AnalyseFehlt || fs::exists(bl)) {
    std::fprintf(stderr, "a run of another file than the one analysed went ahead\n");
    std::abort();
  }
}

// What the straightforward analysis of `gk` says and finds, as Analysiere
// notes it, and its trace log.
std::string Referenzanalyse(const Wahl& wahl, const std::string& gk) {
  const std::string log_pfad = Pfad("referenz.txt");
  Mitschrift mitschrift;
  std::string& text = mitschrift.text;
  {
    TraceLog log;
    if (!log.oeffne(log_pfad)) std::abort();
    const Analysebefund befund =
        referenz::Referenzanalyse({gk, wahl.trennung, wahl.vorbelegen}, mitschrift, log);
    Notiere(text, "analyse", static_cast<int>(befund.ergebnis));
    if (befund.ergebnis == AnalyseErgebnis::Abgeschlossen) {
      FeldTabelle tabelle;
      tabelle.ersetze(befund.saetze, gk, befund.trennung, befund.kopfzeile, befund.vorspann);
      NotiereTabelle(text, tabelle);
      NotiereVorschlag(text, befund.vorschlag);
    }
  }  // closes the trace log
  return text + "log " + Lies(log_pfad) + '\n';
}

// The analysis of `gk` that `lauf` has just noted, with the lines its engine
// wrote into the trace log `log` from `log_anfang` on, must be what the
// straightforward analysis says, finds and traces.
void PruefeAnalyse(Lauf& lauf, const Wahl& wahl, const std::string& gk, const std::string& log,
                   std::size_t log_anfang) {
  lauf.engine.log().flush();
  const std::string engine = lauf.text + "log " + Lies(log).substr(log_anfang) + '\n';
  const std::string referenz = Referenzanalyse(wahl, gk);
  if (engine == referenz) return;
  ZeigeUnterschied("analysis                ", engine, "straightforward analysis", referenz);
  std::abort();
}

// What an engine reported, found and wrote for the whole file, as text: its
// analysis, the run and their lines of the trace log. Before, it analyses
// the files `vorher`, which must leave nothing behind. The engine of one
// thread is the yardstick: its analysis and its BL file are checked against
// the straightforward ones.
std::string Durchlauf(unsigned threads, const Wahl& wahl, const std::string& gk,
                      const std::vector<std::string>& vorher) {
  // The same names for every engine: the trace log holds them.
  const std::string log = Pfad("protokoll.txt");
  std::string text;
  std::size_t log_anfang = 0;
  {
    Lauf lauf(threads, wahl);
    if (!lauf.engine.log().oeffne(log)) std::abort();
    for (const std::string& teil : vorher) AnalysiereTeil(lauf, wahl, teil, gk);
    lauf.engine.log().flush();
    log_anfang = Lies(log).size();
    lauf.text.clear();
    const bool abgeschlossen = Analysiere(lauf, gk) == AnalyseErgebnis::Abgeschlossen;
    if (threads == 1) PruefeAnalyse(lauf, wahl, gk, log, log_anfang);
    if (abgeschlossen && Beschrifte(lauf.engine.tabelle(), wahl))
      WandleUm(lauf, wahl, gk, threads == 1);
    text = lauf.text;
  }  // closes the trace log
  text += "log " + Lies(log).substr(log_anfang) + '\n';
  return text;
}

// The engine of one thread, which has worked on the pieces, and the fresh one
// of more threads differ: a fresh engine of one thread tells whether the
// pieces or the threads make the difference.
[[noreturn]] void MeldeUnterschied(unsigned threads, const Wahl& wahl, const std::string& gk,
                                   const std::string& eins, const std::string& mehr) {
  const std::string frisch = Durchlauf(1, wahl, gk, {});
  if (frisch == mehr) {
    std::fprintf(stderr, "an engine that has worked on the pieces differs from a fresh one:\n");
    ZeigeUnterschied("worked before", eins, "fresh        ", frisch);
  } else {
    std::fprintf(stderr, "%u threads differ from one:\n", threads);
    ZeigeUnterschied("one thread  ", frisch, "more threads", mehr);
  }
  std::abort();
}

// A new folder for the files of this process: in memory where it can be
// (/dev/shm), since writing them to a disk for every input costs more than
// the analyses; where TMPDIR is set (scripts/lib.sh gives each target one of
// its own), or /dev/shm takes none, in the temporary folder.
fs::path NeuerOrdner() {
  std::vector<fs::path> orte;
  if (std::getenv("TMPDIR") == nullptr) orte.emplace_back("/dev/shm");
  orte.push_back(fs::temp_directory_path());
  for (const fs::path& ort : orte) {
    std::string vorlage = (ort / "zekomat-fuzz-XXXXXX").string();
    if (mkdtemp(vorlage.data()) != nullptr) return vorlage;
  }
  std::perror("mkdtemp");
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Ordner() = NeuerOrdner();
  std::atexit(RaeumeAuf);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  if (groesse < kKopf) return 0;
  const Route* const ziele[] = {RouteNachName("WGS84"), RouteNachName("GRS80"),
                                RouteNachName("Bessel")};
  std::optional<Trennung> trennung;
  if (daten[6] & 0x10) trennung = static_cast<Trennung>((daten[6] >> 5) % 6);
  const Wahl wahl{ziele[std::min(daten[0] & 3, 2)], daten[1], daten[2], (daten[0] & 0x40) != 0,
                  trennung};
  const unsigned threads = daten[0] & 0x80 ? kViele : 2 + ((daten[0] >> 2) & 3) % 3;
  std::string zeilen(reinterpret_cast<const char*>(daten) + kKopf, groesse - kKopf);
  if (daten[6] & 1) zeilen = Trennschrift(daten).schreibe(zeilen);
  const std::size_t schnitt = (daten[3] | (std::size_t{daten[4]} << 8)) % (zeilen.size() + 1);
  const unsigned art = (daten[0] >> 4) & 3;  // 3: comment lines first; 1, 2: UTF-16
  std::string vorspann;
  if (art == 3) vorspann = Kommentarzeilen(kBlock - daten[5]);
  // Of UTF-16 two bytes a character, behind the byte order mark.
  if ((art == 1 || art == 2) && daten[5] != 0)
    vorspann = Kommentarzeilen(kBlock / 2 - 1 - daten[5]);
  const auto datei = [art](std::string_view text) {
    return art == 1 || art == 2 ? Utf16Datei(text, art == 1) : std::string(text);
  };

  const std::string gk = Pfad("punkte.pp");
  const std::string teil1 = Pfad("teil1.pp");
  const std::string teil2 = Pfad("teil2.pp");
  Schreibe(gk, datei(vorspann + zeilen));
  Schreibe(teil1, datei(std::string_view(zeilen).substr(0, schnitt)));
  Schreibe(teil2, datei(std::string_view(zeilen).substr(schnitt)));

  const std::string eins = Durchlauf(1, wahl, gk, {teil1, teil2});
  const std::string mehr = Durchlauf(threads, wahl, gk, {});
  if (eins != mehr) MeldeUnterschied(threads, wahl, gk, eins, mehr);
  return 0;
}
