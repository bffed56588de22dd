// Column analysis and conversion run on arbitrary GK files.
//
// The input is a header of six bytes and the lines behind it:
//   byte 0     bits 0-1: target ellipsoid: 0 WGS84, 1 GRS80, else none
//              (Bessel); bits 2-3: threads of the second engine, 2 + their
//              value modulo 3; bits 4-5 both set: comment lines come first;
//              bit 6: the analysis labels the fields it proposes
//   byte 1     the field labelled "X" (Rechtswert), modulo the field count
//   byte 2     the field labelled "Y" (Hochwert), modulo the field count
//   bytes 3-4  where the lines are cut in two (little endian, modulo their
//              size + 1)
//   byte 5     with comment lines first: the lines begin this many bytes
//              before the end of the first MiB, where the reader's first
//              block ends
// The GK file is the comment lines, if any, and the lines.
//
// One engine analyses the whole file; when the analysis completes, it labels
// the two fields and converts the file into a BL file. Then the same engine
// analyses the two pieces of the file one after the other: each analysis
// must report and find what a fresh engine does (nothing of the file before
// carries over), a failed one must leave the records as they were, and a run
// of the whole file with the table of a piece is refused. All of this is
// done twice, by an engine with one thread and by one with two to four (the
// analysis reads as many stretches of the file side by side, the run
// converts on workers); both must report the same, build the same field
// tables and write the same BL file and trace log. The BL file must also
// equal the one the straightforward run of bench/ writes, which reads the
// file by the same rules with code of its own.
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
#include <string>
#include <string_view>

#include "bench/referenzlauf.h"
#include "core/core.h"
#include "file/engine.h"
#include "file/meldung.h"
#include "table/feldtabelle.h"

namespace {

namespace fs = std::filesystem;
using namespace zekomat;

constexpr std::size_t kKopf = 6;
constexpr std::size_t kBlock = std::size_t{1} << 20;  // the GK reader's first read

// Comment lines of `laenge` bytes in all (at least 2): pieces of 500 bytes
// and one or two shorter lines.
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
  return text;
}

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
  for (const FeldSatz& s : tabelle.feld_liste()) {
    text += "satz [" + s.format + "] [" + s.feld + "] ";
    text += std::to_string(s.amin) + ' ' + std::to_string(s.emax) + ' ' + std::to_string(s.tr) +
            ' ' + std::to_string(s.err) + '\n';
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
  const Ellipsoid* ellipsoid;
  unsigned x;
  unsigned y;
  bool vorbelegen;
};

// An engine as the input chooses it; what it tells is written into `text`.
struct Lauf {
  Lauf(unsigned threads, const Wahl& wahl) : engine(mitschrift) {
    engine.setze_threads(threads);
    engine.setze_vorbelegen(wahl.vorbelegen);
  }
  Mitschrift mitschrift;
  Engine engine;
  std::string& text = mitschrift.text;
};

// Analyses `gk`; behind its messages the result, and what a completed
// analysis put in force: the table, for that file, and the proposal.
AnalyseErgebnis Analysiere(Lauf& lauf, const std::string& gk) {
  const AnalyseErgebnis ergebnis = lauf.engine.analysiere(gk);
  Notiere(lauf.text, "analyse", static_cast<int>(ergebnis));
  const FeldTabelle& tabelle = lauf.engine.tabelle();
  if (ergebnis != AnalyseErgebnis::Abgeschlossen) {
    if (!tabelle.gk_datei().empty() || lauf.engine.vorschlag()) {
      std::fprintf(stderr, "a failed analysis left a table for a file or a proposal\n");
      std::abort();
    }
    return ergebnis;
  }
  if (tabelle.gk_datei() != gk) {
    std::fprintf(stderr, "the table belongs to \"%s\", not to the file analysed\n",
                 tabelle.gk_datei().c_str());
    std::abort();
  }
  NotiereTabelle(lauf.text, tabelle);
  NotiereVorschlag(lauf.text, lauf.engine.vorschlag());
  return ergebnis;
}

// Labels the chosen fields and converts `gk`; what the run counted and its
// BL file, checked against the straightforward run's where `mit_referenz`.
void WandleUm(Lauf& lauf, const Wahl& wahl, const std::string& gk, bool mit_referenz) {
  const std::string bl = Pfad("ergebnis.bl");
  std::remove(bl.c_str());
  FeldTabelle& tabelle = lauf.engine.tabelle();
  const int felder = tabelle.feld_anzahl();
  tabelle.setze_format(static_cast<int>(wahl.x % felder), "X");
  tabelle.setze_format(static_cast<int>(wahl.y % felder), "Y");
  const LaufErgebnis e =
      lauf.engine.starte(gk, [&] { return LaufZiel{bl, nullptr, wahl.ellipsoid}; });
  Notiere(lauf.text, "lauf", static_cast<int>(e.status));
  Notiere(lauf.text, "datenzeilen", e.datenzeilen);
  Notiere(lauf.text, "ungueltige", e.ungueltige_zeilen);
  Notiere(lauf.text, "erste", e.erste_ungueltige);
  Notiere(lauf.text, "lange", e.lange_zeilen);
  Notiere(lauf.text, "erste lange", e.erste_lange);
  Notiere(lauf.text, "ausserhalb", e.ausserhalb);
  Notiere(lauf.text, "erste ausserhalb", e.erste_ausserhalb);
  Notiere(lauf.text, "strg-z", e.strg_z_zeile);
  std::string referenz;
  if (mit_referenz && e.status == LaufStatus::Fertig) {
    referenz = Pfad("referenz.bl");
    const FeldSatz& x = tabelle.satz(static_cast<int>(wahl.x % felder));
    const FeldSatz& y = tabelle.satz(static_cast<int>(wahl.y % felder));
    if (!bench::Referenzlauf(gk, x, y, wahl.ellipsoid, referenz)) std::abort();
  }
  const std::string bl_text = Lies(bl);
  PruefeBl(bl_text, e, referenz);
  lauf.text += "bl " + bl_text + '\n';
}

// The engine, which has worked on another file, analyses the piece `teil`:
// it must tell and find what a fresh engine does, keep its records when the
// analysis fails, and then refuse to convert `gk` with them.
void AnalysiereTeil(Lauf& lauf, unsigned threads, const Wahl& wahl, const std::string& teil,
                    const std::string& gk) {
  std::string vorher;
  NotiereTabelle(vorher, lauf.engine.tabelle());
  const std::size_t anfang = lauf.text.size();
  const bool abgeschlossen = Analysiere(lauf, teil) == AnalyseErgebnis::Abgeschlossen;
  const std::string befund = lauf.text.substr(anfang);

  Lauf frisch(threads, wahl);
  Analysiere(frisch, teil);
  if (befund != frisch.text) {
    std::fprintf(stderr, "an engine that has worked before differs from a fresh one:\n");
    ZeigeUnterschied("worked before", befund, "fresh        ", frisch.text);
    std::abort();
  }
  std::string nachher;
  NotiereTabelle(nachher, lauf.engine.tabelle());
  if (!abgeschlossen && nachher != vorher) {
    std::fprintf(stderr, "a failed analysis changed the records:\n");
    ZeigeUnterschied("before", vorher, "after ", nachher);
    std::abort();
  }

  const LaufErgebnis e = lauf.engine.starte(gk, [&]() -> LaufZiel {
    std::fprintf(stderr, "a run of another file than the one analysed went ahead\n");
    std::abort();
  });
  if (e.status != LaufStatus::AnalyseFehlt) std::abort();
}

// Analysis, run and the two pieces with one engine; what it reported, found
// and wrote, as text.
std::string Durchlauf(unsigned threads, const Wahl& wahl, const std::string& gk,
                      const std::string& teil1, const std::string& teil2, bool mit_referenz) {
  // The same names for both engines: the trace log holds them.
  const std::string log = Pfad("protokoll.txt");
  std::string text;
  {
    Lauf lauf(threads, wahl);
    if (!lauf.engine.log().oeffne(log)) std::abort();
    if (Analysiere(lauf, gk) == AnalyseErgebnis::Abgeschlossen &&
        lauf.engine.tabelle().feld_anzahl() >= 1)
      WandleUm(lauf, wahl, gk, mit_referenz);
    for (const std::string* teil : {&teil1, &teil2}) AnalysiereTeil(lauf, threads, wahl, *teil, gk);
    text = lauf.text;
  }  // closes the trace log
  text += "log " + Lies(log) + '\n';
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string vorlage = (fs::temp_directory_path() / "zekomat-fuzz-XXXXXX").string();
  if (mkdtemp(vorlage.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  Ordner() = vorlage;
  std::atexit(RaeumeAuf);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  if (groesse < kKopf) return 0;
  const Ellipsoid* const ziele[] = {&kWGS84, &kGRS80, nullptr};
  const Wahl wahl{ziele[std::min(daten[0] & 3, 2)], daten[1], daten[2], (daten[0] & 0x40) != 0};
  const unsigned threads = 2 + ((daten[0] >> 2) & 3) % 3;
  const std::string_view zeilen(reinterpret_cast<const char*>(daten) + kKopf, groesse - kKopf);
  const std::size_t schnitt = (daten[3] | (std::size_t{daten[4]} << 8)) % (zeilen.size() + 1);
  std::string vorspann;
  if ((daten[0] & 0x30) == 0x30) vorspann = Kommentarzeilen(kBlock - daten[5]);

  const std::string gk = Pfad("punkte.pp");
  const std::string teil1 = Pfad("teil1.pp");
  const std::string teil2 = Pfad("teil2.pp");
  Schreibe(gk, vorspann + std::string(zeilen));
  Schreibe(teil1, vorspann + std::string(zeilen.substr(0, schnitt)));
  Schreibe(teil2, zeilen.substr(schnitt));

  const std::string eins = Durchlauf(1, wahl, gk, teil1, teil2, true);
  const std::string mehr = Durchlauf(threads, wahl, gk, teil1, teil2, false);
  if (eins != mehr) {
    std::fprintf(stderr, "%u threads differ from one:\n", threads);
    ZeigeUnterschied("one thread  ", eins, "more threads", mehr);
    std::abort();
  }
  return 0;
}
