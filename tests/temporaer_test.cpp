// Temporary files of killed runs: a run into a folder removes those that a
// ZEKOMAT process of this computer left there and that no longer runs, and
// only those.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ausgabe/temporaer.h"
#include "plattform/dateien.h"
#include "testhilfe.h"

#if !defined(_WIN32)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace zekomat {
namespace {

namespace fs = std::filesystem;

// The name reads ".zekomat-", the computer, the process id, the number and the ending. Only both
// ends are compared, since the part between depends on the computer.
TEST(Temporaer, TheNameTellsComputerAndProcess) {
  const std::string name = TemporaererPlatz("ordner", 42, ".bl").filename().u8string();
  const std::string prozess = "-" + std::to_string(ProzessNummer()) + "-42.bl";
  EXPECT_EQ(name.rfind(".zekomat-", 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - prozess.size()), prozess);
}

#if !defined(_WIN32)
// The id of a process that has ended.
pid_t BeendeterProzess() {
  // Waiting for the child matters: until its parent collects it, an ended process keeps its id and
  // would still be found under it.
  const pid_t kind = fork();
  if (kind == 0) _exit(0);
  waitpid(kind, nullptr, 0);
  return kind;
}

TEST(Temporaer, WhatKilledRunsLeftGoesAndNothingElse) {
  test::TempOrdner ordner;
  const pid_t laeuft = fork();
  if (laeuft == 0) {
    pause();
    _exit(0);
  }
  const auto name = [](pid_t prozess, const char* rest) {
    // Takes a real name and swaps only the process id, so that the computer's part stays as
    // TemporaererPlatz writes it.
    std::string n = TemporaererPlatz("", 7, rest).filename().u8string();
    const std::string eigen = "-" + std::to_string(ProzessNummer()) + "-7";
    return n.replace(n.find(eigen), eigen.size(), "-" + std::to_string(prozess) + "-7");
  };
  const pid_t tot = BeendeterProzess();
  const fs::path verwaiste_datei = ordner / name(tot, ".bl");
  const fs::path verwaister_ordner = ordner / name(tot, "");
  const fs::path lebende = ordner / name(laeuft, ".bl");
  const fs::path eigene = TemporaererPlatz(ordner.pfad(), 9, ".bl");
  // Differs from the orphaned file only in the computer: a dead id here says nothing about a
  // process elsewhere.
  const fs::path fremder_rechner = ordner / (".zekomat-anderer-" + std::to_string(tot) + "-7.bl");
  const fs::path andere = ordner / ".zekomat-notizen.txt";
  for (const fs::path& datei : {verwaiste_datei, lebende, eigene, fremder_rechner, andere})
    test::SchreibeDatei(datei, "x");
  // The folder gets a file inside, so removing it has to work on a folder that is not empty.
  fs::create_directory(verwaister_ordner);
  test::SchreibeDatei(verwaister_ordner / "punkte.gpkg", "x");

  RaeumeVerwaisteAuf(ordner.pfad());
  // Only now may the child end: during the clean-up it had to be running for its file to count as
  // in use.
  kill(laeuft, SIGKILL);
  waitpid(laeuft, nullptr, 0);
  EXPECT_FALSE(fs::exists(verwaiste_datei));
  EXPECT_FALSE(fs::exists(verwaister_ordner));
  for (const fs::path& datei : {lebende, eigene, fremder_rechner, andere})
    EXPECT_TRUE(fs::exists(datei)) << datei;
}
#endif

}  // namespace
}  // namespace zekomat
