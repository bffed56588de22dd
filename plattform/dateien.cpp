/*
 * Answers questions about paths, streams and processes through POSIX calls, keeping no state
 * between them. ErsetzeDatei reports failure in an error_code, while GibEigentuemerWeiter and
 * EntferneImSignal drop it. What is learned about a path holds only for that moment, since another
 * process may change the entry before it is opened.
 */
#include "plattform/dateien.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace zekomat {

namespace fs = std::filesystem;

namespace {

// The descriptor that /dev/stdout, /dev/stderr, /dev/fd/N or /proc/self/fd/N
// stands for, or -1.
int Deskriptor(const std::string& pfad) {
  if (pfad == "/dev/stdout") return 1;
  if (pfad == "/dev/stderr") return 2;
  for (const std::string vorne : {"/dev/fd/", "/proc/self/fd/"}) {
    if (pfad.compare(0, vorne.size(), vorne) != 0 || pfad.size() == vorne.size()) continue;
    const std::string nummer = pfad.substr(vorne.size());
    // Six digits at most keep stoi within int: /dev/fd/12 gives 12, while /dev/fd/1234567 or
    // /dev/fd/1a gives -1 and counts as an ordinary path.
    if (nummer.size() > 6 || nummer.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(nummer);
  }
  return -1;
}

}  // namespace

std::optional<std::FILE*> StromAufDeskriptor(const std::string& pfad) {
  const int fd = Deskriptor(pfad);
  if (fd < 0) return std::nullopt;
  // Closing the stream closes only this duplicate, so the process's own descriptor stays usable.
  const int kopie = dup(fd);
  if (kopie < 0) return nullptr;
  std::FILE* strom = fdopen(kopie, "w");
  if (strom == nullptr) close(kopie);
  return strom;
}

Eintragsart EintragsartVon(const std::string& pfad) {
  struct stat info;
  if (stat(pfad.c_str(), &info) != 0) return Eintragsart::Anderes;
  if (S_ISDIR(info.st_mode)) return Eintragsart::Ordner;
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return Eintragsart::PipeOderSocket;
  return Eintragsart::Anderes;
}

bool IstDieselbeDatei(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code fehler;
  if (fs::equivalent(a, b, fehler) && !fehler) return true;
  // A file that is not there yet: the same path once spelled out.
  const fs::path pa = fs::weakly_canonical(fs::absolute(a, fehler), fehler);
  const fs::path pb = fs::weakly_canonical(fs::absolute(b, fehler), fehler);
  return !fehler && pa == pb;
}

bool Suche(std::FILE* datei, std::uint64_t pos) {
  return fseeko(datei, static_cast<off_t>(pos), SEEK_SET) == 0;
}

std::uint64_t Groesse(std::FILE* datei) {
  if (fseeko(datei, 0, SEEK_END) != 0) return 0;
  const off_t ende = ftello(datei);
  return ende > 0 ? static_cast<std::uint64_t>(ende) : 0;
}

std::uint64_t ProzessNummer() { return static_cast<std::uint64_t>(getpid()); }

bool ProzessLaeuft(std::uint64_t nummer) {
  const auto pid = static_cast<pid_t>(nummer);
  // kill takes 0 and negative ids as process groups, and a number too large for pid_t would be cut
  // to another id; both count as running.
  if (pid <= 0 || static_cast<std::uint64_t>(pid) != nummer) return true;
  // Signal 0 sends nothing and only checks; EPERM still proves that the process exists.
  return kill(pid, 0) == 0 || errno != ESRCH;
}

std::string Rechnername() {
  char name[256] = {};
  // The last byte stays zero, so even a cut name ends with a NUL.
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

std::FILE* OeffneDatei(const std::string& pfad, const char* modus) {
  return std::fopen(pfad.c_str(), modus);
}

std::optional<std::string> Umgebungsvariable(const char* name) {
  const char* wert = std::getenv(name);
  if (wert == nullptr) return std::nullopt;
  return std::string(wert);
}

bool IstGeraet(const fs::path&, const fs::file_status& status) {
  return fs::exists(status) && !fs::is_regular_file(status);
}

// A file the user may not write is refused, as the shell refuses it.
bool DarfSchreiben(const fs::path& datei) { return access(datei.c_str(), W_OK) == 0; }

void GibEigentuemerWeiter(const fs::path& alt, const fs::path& neu) {
  struct stat info;
  if (stat(alt.c_str(), &info) == 0) {
    // lchown changes a link itself, not its target.
    const int gegeben = lchown(neu.c_str(), info.st_uid, info.st_gid);
    static_cast<void>(gegeben);
  }
}

void ErsetzeDatei(const fs::path& neu, const fs::path& ziel, std::error_code& fehler) {
  // rename cannot cross file systems, so both paths must lie on the same one.
  fs::rename(neu, ziel, fehler);
}

void EntferneImSignal(const char* pfad) { std::remove(pfad); }

}  // namespace zekomat
