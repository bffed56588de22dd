// Helpers shared by the engine tests: a Reporter that records every message,
// a temporary folder per test, whole-file reading and writing, and (from
// meldungen.h and sichtbar.h) the messages the tests expect and control
// characters made visible.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "dateitext.h"
#include "engine/engine.h"
#include "meldung/meldung.h"
#include "meldungen.h"
#include "plattform/dateien.h"
#include "sichtbar.h"

namespace zekomat {

inline bool operator==(const Meldung& a, const Meldung& b) {
  return a.text == b.text && a.titel == b.titel && a.symbol == b.symbol;
}

inline bool operator==(const FeldSatz& a, const FeldSatz& b) {
  return a.kennzeichen == b.kennzeichen && a.feld == b.feld && a.amin == b.amin &&
         a.emax == b.emax && a.tr == b.tr && a.luecke == b.luecke && a.name == b.name;
}

// The assignment whose label the field list shows as `label` ("X", "Y",
// "N"); any other text labels nothing.
inline Kennzeichen KennzeichenDes(const std::string& label) {
  for (const Kennzeichen k :
       {Kennzeichen::Rechtswert, Kennzeichen::Hochwert, Kennzeichen::Punktnummer})
    if (label == KennzeichenText(k)) return k;
  return Kennzeichen::Keins;
}

inline void PrintTo(Symbol symbol, std::ostream* os) {
  switch (symbol) {
    case Symbol::Keins: *os << "Keins"; break;
    case Symbol::Fehler: *os << "Fehler"; break;
    case Symbol::Information: *os << "Information"; break;
    case Symbol::Warnung: *os << "Warnung"; break;
  }
}

inline void PrintTo(const Meldung& m, std::ostream* os) {
  *os << "{\"" << Sichtbar(m.text) << "\", ";
  if (m.titel) {
    *os << '"' << Sichtbar(*m.titel) << '"';
  } else {
    *os << "no caption";
  }
  *os << ", ";
  PrintTo(m.symbol, os);
  *os << "}";
}

inline void PrintTo(const FeldSatz& s, std::ostream* os) {
  *os << "{format=\"" << KennzeichenText(s.kennzeichen) << "\" feld=\"" << Sichtbar(s.feld)
      << "\" amin=" << s.amin << " emax=" << s.emax << " tr=" << s.tr << " err=" << s.luecke
      << " name=\"" << Sichtbar(s.name) << "\"}";
}

inline bool operator==(const LaufErgebnis& a, const LaufErgebnis& b) {
  return a.status == b.status && a.datenzeilen == b.datenzeilen &&
         a.ungueltige_zeilen == b.ungueltige_zeilen && a.erste_ungueltige == b.erste_ungueltige &&
         a.lange_zeilen == b.lange_zeilen && a.erste_lange == b.erste_lange &&
         a.abgeschnittene == b.abgeschnittene &&
         a.erste_abgeschnittene == b.erste_abgeschnittene &&
         a.ausserhalb == b.ausserhalb && a.erste_ausserhalb == b.erste_ausserhalb &&
         a.ausserhalb_zone == b.ausserhalb_zone &&
         a.erste_ausserhalb_zone == b.erste_ausserhalb_zone &&
         a.strg_z_zeile == b.strg_z_zeile && a.gitter.size() == b.gitter.size() &&
         std::equal(a.gitter.begin(), a.gitter.end(), b.gitter.begin(),
                    [](const GitterPunkte& x, const GitterPunkte& y) {
                      return x.name == y.name && x.punkte == y.punkte;
                    });
}

inline void PrintTo(LaufStatus status, std::ostream* os) {
  switch (status) {
    case LaufStatus::Fertig: *os << "Fertig"; break;
    case LaufStatus::AnalyseFehlt: *os << "AnalyseFehlt"; break;
    case LaufStatus::ZuweisungFehlt: *os << "ZuweisungFehlt"; break;
    case LaufStatus::GkNichtGeoeffnet: *os << "GkNichtGeoeffnet"; break;
    case LaufStatus::BlIstGk: *os << "BlIstGk"; break;
    case LaufStatus::BlNichtGeoeffnet: *os << "BlNichtGeoeffnet"; break;
    case LaufStatus::Lesefehler: *os << "Lesefehler"; break;
    case LaufStatus::Schreibfehler: *os << "Schreibfehler"; break;
    case LaufStatus::Abgebrochen: *os << "Abgebrochen"; break;
    case LaufStatus::GitterFehlt: *os << "GitterFehlt"; break;
    case LaufStatus::Wgs84Verlangt: *os << "Wgs84Verlangt"; break;
  }
}

inline void PrintTo(const LaufErgebnis& e, std::ostream* os) {
  *os << "{";
  PrintTo(e.status, os);
  *os << " datenzeilen=" << e.datenzeilen << " ungueltige=" << e.ungueltige_zeilen
      << " erste=" << e.erste_ungueltige << " lange=" << e.lange_zeilen << " erste_lange="
      << e.erste_lange << " abgeschnittene=" << e.abgeschnittene
      << " erste_abgeschnittene=" << e.erste_abgeschnittene << " ausserhalb=" << e.ausserhalb
      << " erste_ausserhalb=" << e.erste_ausserhalb << " strg_z_zeile=" << e.strg_z_zeile
      << " gitter=";
  for (const GitterPunkte& g : e.gitter) *os << g.name << ":" << g.punkte << ";";
  *os << "}";
}

inline void PrintTo(AnalyseErgebnis e, std::ostream* os) {
  switch (e) {
    case AnalyseErgebnis::Abgeschlossen: *os << "Abgeschlossen"; break;
    case AnalyseErgebnis::NichtGeoeffnet: *os << "NichtGeoeffnet"; break;
    case AnalyseErgebnis::Fehlgeschlagen: *os << "Fehlgeschlagen"; break;
    case AnalyseErgebnis::Benutzerabbruch: *os << "Benutzerabbruch"; break;
  }
}

namespace test {

// A run's result: its status, the data lines and the points marked "* *"
// with the first of them.
inline LaufErgebnis Ergebnis(LaufStatus status, std::int64_t daten = 0, std::int64_t ungueltig = 0,
                             std::int64_t erste = 0) {
  LaufErgebnis e;
  e.status = status;
  e.datenzeilen = daten;
  e.ungueltige_zeilen = ungueltig;
  e.erste_ungueltige = erste;
  return e;
}

// The same result with `anzahl` points outside the German grid or far
// from Germany, the first in line `erste`.
inline LaufErgebnis MitAusserhalb(LaufErgebnis e, std::int64_t anzahl, std::int64_t erste) {
  e.ausserhalb = anzahl;
  e.erste_ausserhalb = erste;
  return e;
}

// Whether the process has a /proc/self of Linux (/proc/self/mem gives read
// errors). A Windows program under Wine sees Linux's /proc, but its
// /proc/self is Wine's process, and reads there fail otherwise.
inline bool MitProc() {
#if defined(_WIN32)
  return false;
#else
  return !LiesDatei("/proc/self/status").empty();
#endif
}

// Whether two long texts are equal; if not, their sizes and where they
// first differ, with a little context around it.
inline testing::AssertionResult Gleich(std::string_view ist, std::string_view soll) {
  if (ist == soll) return testing::AssertionSuccess();
  std::size_t i = 0;
  while (i < ist.size() && i < soll.size() && ist[i] == soll[i]) ++i;
  const std::size_t von = i < 30 ? 0 : i - 30;
  return testing::AssertionFailure()
         << "sizes " << ist.size() << " and " << soll.size() << ", first difference at byte "
         << i << ": \"" << Sichtbar(ist.substr(von, 60)) << "\" vs \""
         << Sichtbar(soll.substr(von, 60)) << "\"";
}

// `text`, `anzahl` times one behind the other.
inline std::string Mal(std::size_t anzahl, const std::string& text) {
  std::string aus;
  aus.reserve(anzahl * text.size());
  for (std::size_t i = 0; i < anzahl; ++i) aus += text;
  return aus;
}

// Code units of UTF-16 as the bytes of a file, behind their byte order mark.
inline std::string Einheiten(const std::vector<std::uint32_t>& einheiten,
                             bool little_endian = true) {
  std::string bytes = little_endian ? "\xFF\xFE" : "\xFE\xFF";
  for (const std::uint32_t e : einheiten) {
    const char hoch = static_cast<char>(e >> 8);
    const char tief = static_cast<char>(e & 0xFF);
    bytes += little_endian ? std::string{tief, hoch} : std::string{hoch, tief};
  }
  return bytes;
}

// A text of valid UTF-8 as a UTF-16 file.
inline std::string Utf16(std::string_view utf8, bool little_endian = true) {
  std::vector<std::uint32_t> einheiten;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int laenge = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    std::uint32_t zeichen = laenge == 1 ? b : b & (0x7F >> laenge);
    for (int k = 1; k < laenge; ++k)
      zeichen = zeichen << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += static_cast<std::size_t>(laenge);
    if (zeichen < 0x10000) {
      einheiten.push_back(zeichen);
    } else {
      einheiten.push_back(0xD800 + ((zeichen - 0x10000) >> 10));
      einheiten.push_back(0xDC00 + ((zeichen - 0x10000) & 0x3FF));
    }
  }
  return Einheiten(einheiten, little_endian);
}

// A GK file of more than 1 MiB with CR LF line ends: a 13-byte comment line,
// then `zeilen` data lines "3500000      5500000" (22 bytes each with CR LF).
// Data line 47661 (0-based) straddles the first 1 MiB read block, and its CR
// LF pair is split by it: the CR is byte 1048575, the LF byte 1048576.
inline std::string CrLfUeberBlockgrenze(int zeilen = 50000) {
  std::string inhalt = "#0123456789\r\n";
  for (int i = 0; i < zeilen; ++i) inhalt += "3500000      5500000\r\n";
  return inhalt;
}

// Stores every message in the order it arrives. When it knows the engine and
// its log file, it also keeps what the log held at the moment of each message.
class Protokollant : public Reporter {
 public:
  void melde(const Meldung& meldung) override {
    meldungen.push_back(meldung);
    if (engine != nullptr && !logpfad.empty()) {
      engine->log().flush();
      log_beim_melden.push_back(LiesDatei(logpfad));
    }
  }

  std::vector<Meldung> meldungen;
  std::vector<std::string> log_beim_melden;
  Engine* engine = nullptr;
  std::filesystem::path logpfad;
};

// Sets or removes an environment variable for the life of the object and
// puts the old state back afterwards.
class Umgebung {
 public:
  Umgebung(const char* name, const std::optional<std::string>& wert)
      : name_(name), alt_(Umgebungsvariable(name)) {
    setze(wert);
  }
  ~Umgebung() { setze(alt_); }
  Umgebung(const Umgebung&) = delete;
  Umgebung& operator=(const Umgebung&) = delete;

 private:
  void setze(const std::optional<std::string>& wert) const {
#if defined(_WIN32)
    // As Windows keeps it: wide text, from UTF-8.
    _wputenv_s(std::filesystem::u8path(name_).c_str(),
               std::filesystem::u8path(wert ? *wert : std::string()).c_str());
#else
    if (wert) ::setenv(name_, wert->c_str(), 1);
    else ::unsetenv(name_);
#endif
  }

  const char* name_;
  std::optional<std::string> alt_;
};

// A fresh folder for one test, removed with everything in it afterwards.
class TempOrdner {
 public:
  TempOrdner() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info != nullptr
                           ? std::string(info->test_suite_name()) + "." + info->name()
                           : std::string("zekomat");
    for (char& c : name)
      if (c == '/') c = '_';
    std::random_device zufall;
    pfad_ = std::filesystem::temp_directory_path() /
            ("zekomat-" + name + "-" + std::to_string(zufall()));
    std::filesystem::create_directories(pfad_);
  }
  ~TempOrdner() {
    std::error_code fehler;
    std::filesystem::remove_all(pfad_, fehler);
  }
  TempOrdner(const TempOrdner&) = delete;
  TempOrdner& operator=(const TempOrdner&) = delete;

  const std::filesystem::path& pfad() const { return pfad_; }
  // UTF-8, as the engine takes paths.
  std::string operator/(const std::string& name) const {
    return (pfad_ / std::filesystem::u8path(name)).u8string();
  }

 private:
  std::filesystem::path pfad_;
};

// An engine with its trace log in a temporary folder and a recording reporter.
class EngineTest : public testing::Test {
 protected:
  EngineTest() {
    logpfad_ = ordner_ / "zekomat.txt";
    reporter_.engine = &engine_;
    reporter_.logpfad = logpfad_;
    EXPECT_TRUE(engine_.log().oeffne(logpfad_));
  }

  // The log as far as it has been written.
  std::string Log() {
    engine_.log().flush();
    return LiesDatei(logpfad_);
  }

  // What the log received since the last call.
  std::string NeuerLog() {
    const std::string alles = Log();
    const std::string neu = alles.substr(std::min(gelesen_, alles.size()));
    gelesen_ = alles.size();
    return neu;
  }

  // Writes a GK file of the given bytes into the test folder.
  std::string GkDatei(const std::string& inhalt, const std::string& name = "punkte.pp") {
    const std::string pfad = ordner_ / name;
    SchreibeDatei(pfad, inhalt);
    return pfad;
  }

  // Writes the GK file and analyses it.
  AnalyseErgebnis Analysiere(const std::string& inhalt, const std::string& name = "punkte.pp") {
    gkpfad_ = GkDatei(inhalt, name);
    return engine_.analysiere(gkpfad_);
  }

  TempOrdner ordner_;
  std::size_t gelesen_ = 0;
  std::string logpfad_;
  std::string gkpfad_;
  Protokollant reporter_;
  Engine engine_{reporter_};
};

#if !defined(_WIN32)
// Runs `pruefung` in a child process as a user without privileges: as
// "nobody", with `ordner` handed over, where the tests run as root, who may
// write every file and start threads beyond every limit. With
// `ohne_threads`, the child can start no thread (its limit of processes is
// one). The child's failed checks fail the test; where the child cannot
// become "nobody", the test is skipped.
template <typename Pruefung>
void OhnePrivilegien(const std::filesystem::path& ordner, bool ohne_threads, Pruefung pruefung) {
  constexpr uid_t kNobody = 65534;
  constexpr int kKeinWechsel = 77;
  const bool root = geteuid() == 0;
  if (root) {
    for (const auto& eintrag : std::filesystem::recursive_directory_iterator(ordner))
      ASSERT_EQ(lchown(eintrag.path().c_str(), kNobody, kNobody), 0) << eintrag.path();
    ASSERT_EQ(chown(ordner.c_str(), kNobody, kNobody), 0);
  }
  std::fflush(nullptr);
  const pid_t kind = fork();
  ASSERT_GE(kind, 0);
  if (kind == 0) {
    if (root && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
      _exit(kKeinWechsel);
    const rlimit eins{1, 1};
    if (ohne_threads && setrlimit(RLIMIT_NPROC, &eins) != 0) _exit(kKeinWechsel);
    const bool fehler_vorher = testing::Test::HasFailure();
    pruefung();
    std::fflush(nullptr);
    _exit(testing::Test::HasFailure() && !fehler_vorher ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(kind, &status, 0), kind);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended with status " << status;
  if (WEXITSTATUS(status) == kKeinWechsel) GTEST_SKIP() << "the child could not drop its privileges";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "checks failed in the child (see above)";
}
#endif

}  // namespace test
}  // namespace zekomat
