// The BL file of a run as the user owns it: a file the user may not write,
// a folder where no new file can be made, the owner of a replaced file,
// descriptors such as /dev/stdout, and a run ended by a signal.
#include <csignal>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "file/bldatei.h"
#include "file/engine.h"
#include "file/formatiere.h"
#include "testhilfe.h"

namespace zekomat {
namespace {

#if !defined(_WIN32)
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
    engine_.tabelle().setze_format(0, Kennzeichen::Rechtswert);
    engine_.tabelle().setze_format(1, Kennzeichen::Hochwert);
    reporter_.meldungen.clear();
  }
  LaufErgebnis Starte(const std::string& bl) {
    return engine_.starte(gkpfad_, LaufZiel{bl, nullptr, &kWGS84});
  }
  static bool IstRoot() { return geteuid() == 0; }
};

TEST_F(BlBesitz, DescriptorsAreWrittenWithoutTruncatingWhatTheyPointTo) {
  Vorbereiten();
  const std::string alle = ordner_ / "alle.bl";
  SchreibeDatei(alle, "alt\n");
  for (const std::string vorne : {"/dev/fd/", "/proc/self/fd/"}) {
    SCOPED_TRACE(vorne);
    const int fd = open(alle.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Starte(vorne + std::to_string(fd)).status, LaufStatus::Fertig);
    close(fd);
  }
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
  ASSERT_EQ(chmod(zu.c_str(), 0555), 0);
  test::OhnePrivilegien(ordner_.pfad(), false, [&] {
    EXPECT_EQ(Starte(nur_lesen).status, LaufStatus::BlNichtGeoeffnet);
    EXPECT_EQ(reporter_.meldungen,
              std::vector<Meldung>{NichtEroeffnet(Dateiart::Bl, nur_lesen, EACCES)});
    EXPECT_EQ(LiesDatei(nur_lesen), "alt\n");

    reporter_.meldungen.clear();
    EXPECT_EQ(Starte(drin).status, LaufStatus::Fertig);
    EXPECT_EQ(LiesDatei(drin), std::string(kPunkt) + kPunkt);
  });
  chmod(zu.c_str(), 0755);
}

// The reporter of a run that a signal ends in the middle.
class Unterbrecher : public Reporter {
 public:
  explicit Unterbrecher(int signal) : signal_(signal) {}
  void melde(const Meldung&) override {}
  bool weiter(const Fortschritt& stand) override {
    if (stand.durchgang == 0) std::raise(signal_);  // in the run, after its first block
    return true;
  }

 private:
  int signal_;
};

TEST(BlSignal, SignalRemovesTheTemporaryFileAndEndsAsItWould) {
  test::TempOrdner ordner;
  std::string inhalt;
  for (int i = 0; i < 120000; ++i) inhalt += "3500000 5500000\n";  // two blocks and more
  const std::string gk = ordner / "punkte.pp";
  SchreibeDatei(gk, inhalt);
  const std::string bl = ordner / "punkte.bl";
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    SCOPED_TRACE(signal);
    SchreibeDatei(bl, "alt\n");
    const pid_t kind = fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
      EntferneTemporaereBeiSignal();
      Unterbrecher reporter(signal);
      Engine engine(reporter);
      engine.setze_threads(1);
      if (engine.analysiere(gk) == AnalyseErgebnis::Abgeschlossen) {
        engine.tabelle().setze_format(0, Kennzeichen::Rechtswert);
        engine.tabelle().setze_format(1, Kennzeichen::Hochwert);
        engine.starte(gk, LaufZiel{bl, nullptr, &kWGS84});
      }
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
#endif

}  // namespace
}  // namespace zekomat
