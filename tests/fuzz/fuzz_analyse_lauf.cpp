// Column analysis and conversion run on arbitrary GK files.
//
// The input is a header of six bytes and the lines behind it:
//   byte 0     bits 0-1: target ellipsoid: 0 WGS84, 1 GRS80, else none
//              (Bessel); bits 2-3: threads of the second engine, 2 + their
//              value modulo 3; bits 4-5 both set: comment lines come first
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
// analyses the two pieces of the file one after the other, so that the line
// buffer carries what the run and the first piece left in it into the next
// analysis. All of this is done twice, by an engine with one thread and by
// one with two to four (the analysis reads as many stretches of the file
// side by side, the run converts on workers); both must report the same,
// build the same field table, leave the same line buffer and write the same
// BL file and trace log. Where the straightforward run of bench/ reads the
// file as the engine does, the BL file must also equal the one it writes.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

void NotierePuffer(std::string& text, const Zeilenpuffer& puffer) {
  text += "puffer ";
  text.append(puffer.daten(), kZeilenpufferGroesse);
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

// Whether the straightforward run of bench/ reads the GK file as the engine
// does: it knows no CR LF, Ctrl-Z or byte order mark, and its sscanf reads
// hexadecimal numbers, which the engine does not.
bool ReferenzLiestGleich(std::string_view gk) {
  return gk.find_first_of("\r\x1AxX") == std::string_view::npos &&
         gk.substr(0, 3) != "\xEF\xBB\xBF";
}

// A completed run writes one BL line per data line, and where the
// straightforward run reads the file alike, the lines it writes.
void PruefeBl(const std::string& bl, const LaufErgebnis& ergebnis, const std::string& referenz) {
  if (ergebnis.status != LaufStatus::Fertig) return;
  long long zeilen = 0;
  for (const char c : bl) zeilen += c == '\n';
  if (zeilen != ergebnis.datenzeilen || (!bl.empty() && bl.back() != '\n')) {
    std::fprintf(stderr, "BL file: %lld lines, %lld data lines reported\n", zeilen,
                 static_cast<long long>(ergebnis.datenzeilen));
    std::abort();
  }
  if (!referenz.empty() && bl != Lies(referenz)) {
    const std::string erwartet = Lies(referenz);
    std::fprintf(stderr, "BL file:                %s\nstraightforward run: %s\n",
                 ErsteAndereZeile(bl, erwartet).c_str(), ErsteAndereZeile(erwartet, bl).c_str());
    std::abort();
  }
}

struct Wahl {
  const Ellipsoid* ellipsoid;
  unsigned x;
  unsigned y;
};

// Analysis, run and the two pieces with one engine; what it reported, found
// and wrote, as text.
std::string Durchlauf(unsigned threads, const Wahl& wahl, const std::string& gk,
                      const std::string& teil1, const std::string& teil2, bool mit_referenz) {
  // The same names for both engines: the trace log holds them.
  const std::string bl = Pfad("ergebnis.bl");
  const std::string log = Pfad("protokoll.txt");
  std::remove(bl.c_str());

  Mitschrift mitschrift;
  std::string& text = mitschrift.text;
  {
    Engine engine(mitschrift);
    engine.setze_threads(threads);
    if (!engine.log().oeffne(log)) std::abort();

    Notiere(text, "analyse", static_cast<int>(engine.analysiere(gk)));
    NotiereTabelle(text, engine.tabelle());
    NotierePuffer(text, engine.zeilenpuffer());

    const int felder = engine.tabelle().feld_anzahl();
    if (felder >= 1) {
      engine.tabelle().setze_format(static_cast<int>(wahl.x % felder), "X");
      engine.tabelle().setze_format(static_cast<int>(wahl.y % felder), "Y");
      const LaufErgebnis ergebnis = engine.starte(gk, [&] {
        return LaufZiel{bl, nullptr, wahl.ellipsoid};
      });
      Notiere(text, "lauf", static_cast<int>(ergebnis.status));
      Notiere(text, "datenzeilen", ergebnis.datenzeilen);
      Notiere(text, "ungueltige", ergebnis.ungueltige_zeilen);
      Notiere(text, "erste", ergebnis.erste_ungueltige);
      NotierePuffer(text, engine.zeilenpuffer());
      std::string referenz;
      if (mit_referenz && ergebnis.status == LaufStatus::Fertig) {
        referenz = Pfad("referenz.bl");
        const FeldSatz& x = engine.tabelle().satz(static_cast<int>(wahl.x % felder));
        const FeldSatz& y = engine.tabelle().satz(static_cast<int>(wahl.y % felder));
        if (!bench::Referenzlauf(gk, x, y, wahl.ellipsoid, referenz)) std::abort();
      }
      const std::string bl_text = Lies(bl);
      PruefeBl(bl_text, ergebnis, referenz);
      text += "bl " + bl_text + '\n';
    }

    for (const std::string* teil : {&teil1, &teil2}) {
      Notiere(text, "analyse", static_cast<int>(engine.analysiere(*teil)));
      NotiereTabelle(text, engine.tabelle());
      NotierePuffer(text, engine.zeilenpuffer());
    }
  }  // closes the trace log
  text += "log " + Lies(log) + '\n';
  return text;
}

// The first line in which the two engines' texts differ, for the report.
void ZeigeUnterschied(const std::string& eins, const std::string& mehr) {
  std::fprintf(stderr, "one thread:   %s\nmore threads: %s\n", ErsteAndereZeile(eins, mehr).c_str(),
               ErsteAndereZeile(mehr, eins).c_str());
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
  const Wahl wahl{ziele[std::min(daten[0] & 3, 2)], daten[1], daten[2]};
  const unsigned threads = 2 + ((daten[0] >> 2) & 3) % 3;
  const std::string_view zeilen(reinterpret_cast<const char*>(daten) + kKopf, groesse - kKopf);
  const std::size_t schnitt = (daten[3] | (std::size_t{daten[4]} << 8)) % (zeilen.size() + 1);
  std::string vorspann;
  if ((daten[0] & 0x30) == 0x30) vorspann = Kommentarzeilen(kBlock - daten[5]);

  const std::string gk = Pfad("punkte.pp");
  const std::string teil1 = Pfad("teil1.pp");
  const std::string teil2 = Pfad("teil2.pp");
  const std::string gk_inhalt = vorspann + std::string(zeilen);
  Schreibe(gk, gk_inhalt);
  Schreibe(teil1, vorspann + std::string(zeilen.substr(0, schnitt)));
  Schreibe(teil2, zeilen.substr(schnitt));

  const std::string eins = Durchlauf(1, wahl, gk, teil1, teil2, ReferenzLiestGleich(gk_inhalt));
  const std::string mehr = Durchlauf(threads, wahl, gk, teil1, teil2, false);
  if (eins != mehr) {
    std::fprintf(stderr, "%u threads differ from one:\n", threads);
    ZeigeUnterschied(eins, mehr);
    std::abort();
  }
  return 0;
}
