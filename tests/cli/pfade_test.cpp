// zekomat-cli with GK and BL paths that hold blanks, umlauts, and bytes that
// are no UTF-8: such names reach the file system unchanged, so the call
// gives what the same call with plain names gives (the golden files of the
// cases "analyse" and "grs80_datei"), and its trace log shows the names as
// they were given. The program is started directly, without a shell, in a
// folder of its own, so that every byte of a name arrives as it is. On
// Windows names are Unicode: there they are given as UTF-8, and the program
// gets them as UTF-16 text.
#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/dateitext.h"

namespace {

namespace fs = std::filesystem;

// A name of the test, in the bytes of the file system, or UTF-8 on Windows.
fs::path Pfad(const std::string& name) { return fs::u8path(name); }

using zekomat::test::LiesDatei;
using zekomat::test::SchreibeDatei;

std::string Erwartet(const std::string& name) {
  return LiesDatei(fs::path(ZEKOMAT_CLI_QUELLE) / "erwartet" / name);
}

std::string Ersetze(std::string text, const std::string& alt, const std::string& neu) {
  for (std::size_t pos = 0; (pos = text.find(alt, pos)) != std::string::npos; pos += neu.size())
    text.replace(pos, alt.size(), neu);
  return text;
}

struct Aufruf {
  int rc = -1;
  std::string aus;
  std::string fehler;
};

#if defined(_WIN32)
std::wstring Breit(const std::string& utf8) {
  const int laenge = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                         nullptr, 0);
  std::wstring breit(static_cast<std::size_t>(laenge), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), breit.data(), laenge);
  return breit;
}

// The command line that the C runtime splits into these arguments: each in
// quotes, the backslashes before a quote doubled and the quote behind one.
std::wstring Befehlszeile(const std::vector<std::string>& argumente) {
  std::wstring zeile;
  for (const std::string& argument : argumente) {
    if (!zeile.empty()) zeile += L' ';
    zeile += L'"';
    std::size_t striche = 0;
    for (const wchar_t c : Breit(argument)) {
      if (c == L'\\') {
        ++striche;
      } else {
        zeile.append(c == L'"' ? 2 * striche + 1 : striche, L'\\');
        striche = 0;
      }
      if (c != L'\\') zeile += c;
    }
    zeile.append(2 * striche, L'\\');
    zeile += L'"';
  }
  return zeile;
}

// A file the started program writes to, as its standard output or error.
HANDLE Ausgabe(const fs::path& pfad) {
  SECURITY_ATTRIBUTES vererbbar{sizeof vererbbar, nullptr, TRUE};
  return CreateFileW(pfad.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &vererbbar, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Runs zekomat-cli in `ordner` with the arguments as they are.
Aufruf Rufe(const fs::path& ordner, const std::vector<std::string>& argumente) {
  const fs::path aus = ordner / ".." / "stdout";
  const fs::path fehler = ordner / ".." / "stderr";
  std::vector<std::string> aufruf{ZEKOMAT_CLI};
  aufruf.insert(aufruf.end(), argumente.begin(), argumente.end());
  std::wstring zeile = Befehlszeile(aufruf);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = INVALID_HANDLE_VALUE;
  start.hStdOutput = Ausgabe(aus);
  start.hStdError = Ausgabe(fehler);
  PROCESS_INFORMATION prozess{};
  Aufruf ergebnis;
  if (CreateProcessW(nullptr, zeile.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     ordner.c_str(), &start, &prozess)) {
    DWORD rc = 0;
    if (WaitForSingleObject(prozess.hProcess, INFINITE) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(prozess.hProcess, &rc))
      ergebnis.rc = static_cast<int>(rc);
    CloseHandle(prozess.hProcess);
    CloseHandle(prozess.hThread);
  }
  CloseHandle(start.hStdOutput);
  CloseHandle(start.hStdError);
  ergebnis.aus = LiesDatei(aus);
  ergebnis.fehler = LiesDatei(fehler);
  return ergebnis;
}
#else
// Runs zekomat-cli in `ordner` with the arguments as they are.
Aufruf Rufe(const fs::path& ordner, const std::vector<std::string>& argumente) {
  const fs::path aus = ordner / ".." / "stdout";
  const fs::path fehler = ordner / ".." / "stderr";
  std::vector<char*> argv{const_cast<char*>(ZEKOMAT_CLI)};
  for (const std::string& a : argumente) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t kind = fork();
  if (kind == 0) {
    const int a = open(aus.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int f = open(fehler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (a < 0 || f < 0 || dup2(a, 1) < 0 || dup2(f, 2) < 0 || chdir(ordner.c_str()) != 0)
      _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Aufruf ergebnis;
  int status = 0;
  if (kind > 0 && waitpid(kind, &status, 0) == kind && WIFEXITED(status))
    ergebnis.rc = WEXITSTATUS(status);
  ergebnis.aus = LiesDatei(aus);
  ergebnis.fehler = LiesDatei(fehler);
  return ergebnis;
}
#endif

// The trace log without its banner, the first two lines.
std::string OhneBanner(const std::string& log) {
  std::size_t pos = log.find('\n');
  pos = pos == std::string::npos ? log.size() : log.find('\n', pos + 1);
  return pos == std::string::npos ? "" : log.substr(pos + 1);
}

struct Namen {
  const char* name;
  std::string ordner;  // a folder below the working folder, or ""
  std::string gk;
  std::string bl;
};

class Pfade : public testing::TestWithParam<Namen> {
 protected:
  void SetUp() override {
    std::random_device zufall;
    basis_ = fs::temp_directory_path() /
             ("zekomat-cli-pfade-" + std::string(GetParam().name) + "-" + std::to_string(zufall()));
    arbeit_ = basis_ / "ordner";
    fs::create_directories(arbeit_);
  }
  void TearDown() override {
    std::error_code fehler;
    if (!HasFailure()) fs::remove_all(basis_, fehler);
  }
  // Names in the working folder and how the call gives them.
  std::string Relativ(const std::string& name) const {
    return GetParam().ordner.empty() ? name : GetParam().ordner + "/" + name;
  }

  fs::path basis_;
  fs::path arbeit_;
};

TEST_P(Pfade, AnalysisAndRunAsWithPlainNames) {
  const Namen& n = GetParam();
  if (!n.ordner.empty()) fs::create_directory(arbeit_ / Pfad(n.ordner));
  const std::string gk = Relativ(n.gk);
  const std::string bl = Relativ(n.bl);
  SchreibeDatei(arbeit_ / Pfad(gk), LiesDatei(fs::path(ZEKOMAT_CLI_QUELLE) / "daten" / "punkte.pp"));

  const Aufruf analyse = Rufe(arbeit_, {gk});
  EXPECT_EQ(analyse.rc, 0);
  EXPECT_EQ(analyse.aus, Erwartet("analyse.stdout"));
  EXPECT_EQ(analyse.fehler, Erwartet("analyse.stderr"));

  // Written anew, then once more over the BL file of the first run.
  for (int durchgang = 0; durchgang < 2; ++durchgang) {
    SCOPED_TRACE(durchgang == 0 ? "new BL file" : "BL file there");
    const Aufruf lauf = Rufe(arbeit_, {"-x", "2", "-y", "3", "--protokoll", "protokoll.txt", gk, bl});
    EXPECT_EQ(lauf.rc, 0);
    EXPECT_EQ(lauf.aus, "");
    EXPECT_EQ(lauf.fehler, Erwartet("grs80_datei.stderr"));
    EXPECT_EQ(LiesDatei(arbeit_ / Pfad(bl)), Erwartet("grs80_datei.bl"));
    const std::string log = Ersetze(Ersetze(Erwartet("grs80_datei.log"), "m_sIN=punkte.pp",
                                            "m_sIN=" + gk),
                                    "m_sBL=ergebnis.bl", "m_sBL=" + bl);
    EXPECT_EQ(OhneBanner(LiesDatei(arbeit_ / "protokoll.txt")), log);
  }
  // Nothing else is left behind.
  std::vector<std::string> dateien;
  for (const auto& e : fs::recursive_directory_iterator(arbeit_))
    if (!e.is_directory()) dateien.push_back(fs::relative(e.path(), arbeit_).generic_u8string());
  std::sort(dateien.begin(), dateien.end());
  std::vector<std::string> erwartet{gk, bl, "protokoll.txt"};
  std::sort(erwartet.begin(), erwartet.end());
  EXPECT_EQ(dateien, erwartet);
}

const Namen kNamen[] = {
    {"BlankUndUmlaut", "Gau\xc3\x9f Kr\xc3\xbcger", "Punkte f\xc3\xbcr M\xc3\xbcller.pp",
     "Ergebnis \xc3\xa4\xc3\xb6\xc3\xbc.bl"},
#if !defined(_WIN32)
    // Latin-1 bytes: "ß", "ü", "ä" each as a single byte, and 0xFF. Windows
    // names are Unicode text.
    {"KeinUtf8", "Gau\xdf Kr\xfcger", "Punkte \xff\xfe.pp", "Erg\xe4" "bnis.bl"},
    // Windows drops the blanks at the end of a name.
    {"BlankAmEnde", "", "punkte .pp", " ergebnis.bl "},
#endif
};

INSTANTIATE_TEST_SUITE_P(
    Namen, Pfade, testing::ValuesIn(kNamen),
    [](const testing::TestParamInfo<Namen>& info) { return info.param.name; });

}  // namespace
