// The BL file of a run as the user owns it: a file the user may not write,
// a folder where no new file can be made, the owner of a replaced file,
// descriptors such as /dev/stdout, and a run ended by a signal; on Windows
// its devices, read-only files and names.
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "ausgabe/bldatei.h"
#include "engine/engine.h"
#include "meldung/formatiere.h"
#include "testhilfe.h"

namespace zekomat {
namespace {

namespace fs = std::filesystem;
using test::LiesDatei;
using test::SchreibeDatei;

const char kPunkt[] = "8.998957 49.636715\n";  // 3500000 5500000 on WGS84

class BlBesitz : public test::EngineTest {
 protected:
  // Analyses a file of `punkte` points and labels its fields.
  void Vorbereiten(int punkte = 2) {
    std::string inhalt;
    for (int i = 0; i < punkte; ++i) inhalt += "3500000 5500000\n";
    ASSERT_EQ(Analysiere(inhalt), AnalyseErgebnis::Abgeschlossen);
    engine_.tabelle().setze_kennzeichen(0, Kennzeichen::Rechtswert);
    engine_.tabelle().setze_kennzeichen(1, Kennzeichen::Hochwert);
    reporter_.meldungen.clear();
  }
  LaufErgebnis Starte(const std::string& bl) {
    return engine_.starte(gkpfad_, LaufZiel{bl, nullptr, RouteNachName("WGS84")});
  }
#if !defined(_WIN32)
  static bool IstRoot() { return geteuid() == 0; }
#endif
  // The names in the test's folder.
  std::vector<std::string> Namen() const {
    std::vector<std::string> namen;
    for (const auto& eintrag : fs::directory_iterator(ordner_.pfad()))
      namen.push_back(eintrag.path().filename().u8string());
    std::sort(namen.begin(), namen.end());
    return namen;
  }
};

#if defined(_WIN32)
// Windows has its devices in every folder, under names with any extension:
// the lines go there, and no file is made or left beside them.
TEST_F(BlBesitz, DeviceNamesAreWrittenWhereTheyStand) {
  Vorbereiten();
  const std::vector<std::string> vorher = Namen();
  for (const std::string name : {"NUL", "nul.bl", "Nul .txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Starte(ordner_ / name).status, LaufStatus::Fertig);
    EXPECT_EQ(Namen(), vorher);
  }
}

// A file with the read-only attribute is refused, as a file the user may not
// write is elsewhere, and stays as it was.
TEST_F(BlBesitz, ReadOnlyFileIsRefusedAndStays) {
  Vorbereiten();
  const std::string nur_lesen = ordner_ / "nur_lesen.bl";
  SchreibeDatei(nur_lesen, "alt\n");
  fs::permissions(nur_lesen, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_EQ(Starte(nur_lesen).status, LaufStatus::BlNichtGeoeffnet);
  EXPECT_EQ(reporter_.meldungen,
            std::vector<Meldung>{NichtEroeffnet(Dateiart::Bl, nur_lesen, EACCES)});
  EXPECT_EQ(LiesDatei(nur_lesen), "alt\n");
  fs::permissions(nur_lesen, fs::perms::owner_write, fs::perm_options::add);
}

// Names are Unicode on Windows, letter case does not tell files apart: the
// engine's UTF-8 paths reach the file system as they are meant, and the GK
// file in other letters is still the GK file.
TEST_F(BlBesitz, Utf8NamesReachTheirFilesInAnyLetterCase) {
  const fs::path gk = ordner_.pfad() / fs::u8path(u8"Gau\u00df Kr\u00fcger.pp");
  SchreibeDatei(gk, "3500000 5500000\n");
  ASSERT_EQ(engine_.analysiere(gk.u8string()), AnalyseErgebnis::Abgeschlossen);
  engine_.tabelle().setze_kennzeichen(0, Kennzeichen::Rechtswert);
  engine_.tabelle().setze_kennzeichen(1, Kennzeichen::Hochwert);
  const fs::path bl = ordner_.pfad() / fs::u8path(u8"Ergebnis \u00e4\u00f6\u00fc.bl");
  EXPECT_EQ(engine_.starte(gk.u8string(), LaufZiel{bl.u8string(), nullptr, RouteNachName("WGS84")}).status,
            LaufStatus::Fertig);
  EXPECT_EQ(LiesDatei(bl), kPunkt);
  const fs::path anders = ordner_.pfad() / fs::u8path(u8"gau\u00df kr\u00fcger.PP");
  EXPECT_EQ(engine_.starte(gk.u8string(), LaufZiel{anders.u8string(), nullptr, RouteNachName("WGS84")}).status,
            LaufStatus::BlIstGk);
  EXPECT_EQ(LiesDatei(gk), "3500000 5500000\n");
}
#else

TEST_F(BlBesitz, DescriptorsAreWrittenWithoutTruncatingWhatTheyPointTo) {
  Vorbereiten();
  const std::string alle = ordner_ / "alle.bl";
  SchreibeDatei(alle, "alt\n");
  for (const std::string vorne : {"/dev/fd/", "/proc/self/fd/"}) {
    SCOPED_TRACE(vorne);
    // Opened without O_TRUNC, and O_APPEND puts each write at the end of the file. Both passes
    // therefore add to what is there.
    const int fd = open(alle.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Starte(vorne + std::to_string(fd)).status, LaufStatus::Fertig);
    close(fd);
  }
  // The old line plus two passes of two points each, so four result lines in all.
  EXPECT_EQ(LiesDatei(alle), "alt\n" + std::string(kPunkt) + kPunkt + kPunkt + kPunkt);
  EXPECT_TRUE(fs::is_regular_file(alle));
}

TEST_F(BlBesitz, ReplacedFileKeepsItsOwnerGroupAndMode) {
  if (!IstRoot()) GTEST_SKIP() << "only root may give a file away";
  Vorbereiten();
  const std::string bl = ordner_ / "fremd.bl";
  SchreibeDatei(bl, "alt\n");
  ASSERT_EQ(chown(bl.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(bl.c_str(), 0640), 0);
  EXPECT_EQ(Starte(bl).status, LaufStatus::Fertig);
  struct stat info;
  ASSERT_EQ(stat(bl.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  // The mask cuts off the file type bits that st_mode also holds.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(LiesDatei(bl), std::string(kPunkt) + kPunkt);
}

TEST_F(BlBesitz, FileTheUserMayNotWriteIsRefusedAndAFolderWithoutRoomIsWrittenInPlace) {
  Vorbereiten();
  const std::string nur_lesen = ordner_ / "nur_lesen.bl";
  SchreibeDatei(nur_lesen, "alt\n");
  ASSERT_EQ(chmod(nur_lesen.c_str(), 0444), 0);
  const fs::path zu = ordner_.pfad() / "zu";
  fs::create_directory(zu);
  const std::string drin = (zu / "punkte.bl").string();
  SchreibeDatei(drin, "alt\n");
  // Mode 0555 forbids new entries in the folder, but the file already in it stays writable. It has
  // to be created before this call.
  ASSERT_EQ(chmod(zu.c_str(), 0555), 0);
  // Permission bits do not hold root back, so both runs take place without privileges.
  test::OhnePrivilegien(ordner_.pfad(), false, [&] {
    EXPECT_EQ(Starte(nur_lesen).status, LaufStatus::BlNichtGeoeffnet);
    EXPECT_EQ(reporter_.meldungen,
              std::vector<Meldung>{NichtEroeffnet(Dateiart::Bl, nur_lesen, EACCES)});
    EXPECT_EQ(LiesDatei(nur_lesen), "alt\n");

    reporter_.meldungen.clear();
    EXPECT_EQ(Starte(drin).status, LaufStatus::Fertig);
    EXPECT_EQ(LiesDatei(drin), std::string(kPunkt) + kPunkt);
  });
  // Gives the folder its write permission back, without which its file could not be deleted by an
  // ordinary user.
  chmod(zu.c_str(), 0755);
}

// The reporter of a run that a signal ends in the middle.
class Unterbrecher : public Reporter {
 public:
  explicit Unterbrecher(int signal) : signal_(signal) {}
  void melde(const Meldung&) override {}
  // Returns true throughout, so the reporter itself does not stop the run.
  bool weiter(const Fortschritt& stand) override {
    if (stand.durchgang == 0) std::raise(signal_);  // in the run, after its first block
    return true;
  }

 private:
  int signal_;
};

// A GK file of 120,000 points in `ordner`, two blocks of a run and more.
std::string GkZweiBloecke(const test::TempOrdner& ordner) {
  std::string inhalt;
  for (int i = 0; i < 120000; ++i) inhalt += "3500000 5500000\n";
  const std::string gk = ordner / "punkte.pp";
  SchreibeDatei(gk, inhalt);
  return gk;
}

// In a child process: the analysis of `gk`, its two fields assigned, and
// the run into `bl` onto WGS84; whether the run completed.
bool LaufeImKind(Reporter& reporter, const std::string& gk, const std::string& bl) {
  EntferneTemporaereBeiSignal();
  Engine engine(reporter);
  engine.setze_threads(1);
  if (engine.analysiere(gk) != AnalyseErgebnis::Abgeschlossen) return false;
  engine.tabelle().setze_kennzeichen(0, Kennzeichen::Rechtswert);
  engine.tabelle().setze_kennzeichen(1, Kennzeichen::Hochwert);
  return engine.starte(gk, LaufZiel{bl, nullptr, RouteNachName("WGS84")}).status ==
         LaufStatus::Fertig;
}

TEST(BlSignal, SignalRemovesTheTemporaryFileAndEndsAsItWould) {
  test::TempOrdner ordner;
  const std::string gk = GkZweiBloecke(ordner);
  const std::string bl = ordner / "punkte.bl";
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    SCOPED_TRACE(signal);
    SchreibeDatei(bl, "alt\n");
    const pid_t kind = fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
      Unterbrecher reporter(signal);
      LaufeImKind(reporter, gk, bl);
      _exit(0);  // the signal did not end the run
    }
    int status = 0;
    ASSERT_EQ(waitpid(kind, &status, 0), kind);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(LiesDatei(bl), "alt\n");
    std::size_t reste = 0;
    for (const auto& eintrag : fs::directory_iterator(ordner.pfad()))
      reste += eintrag.path().filename().string().rfind(".zekomat-", 0) == 0;
    EXPECT_EQ(reste, 0u);
  }
}

// zekomat-cli's reporter at a run's last question: Ctrl-C or `kill` no
// longer end the run, which completes with its BL file, rather than end
// with the BL file replaced all the same.
class LetzteFrageUnterbrochen : public Reporter {
 public:
  explicit LetzteFrageUnterbrochen(int signal) : signal_(signal) {}
  void melde(const Meldung&) override {}
  bool weiter(const Fortschritt& stand) override {
    if (!stand.letzte) return true;
    IgnoriereAbbruchsignale();
    std::raise(signal_);
    return true;
  }

 private:
  int signal_;
};

TEST(BlSignal, SignalAfterTheLastQuestionNoLongerEndsTheRun) {
  test::TempOrdner ordner;
  const std::string gk = GkZweiBloecke(ordner);
  const std::string bl = ordner / "punkte.bl";
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    SchreibeDatei(bl, "alt\n");
    const pid_t kind = fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
      LetzteFrageUnterbrochen reporter(signal);
      _exit(LaufeImKind(reporter, gk, bl) ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(kind, &status, 0), kind);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string neu = LiesDatei(bl);
    EXPECT_EQ(std::count(neu.begin(), neu.end(), '\n'), 120000);  // the new BL file
  }
}
#endif

}  // namespace
}  // namespace zekomat
