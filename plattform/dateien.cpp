#include "plattform/dateien.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace zekomat {

namespace fs = std::filesystem;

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

std::uint64_t ProzessNummer() { return static_cast<std::uint64_t>(getpid()); }

bool ProzessLaeuft(std::uint64_t nummer) {
  const auto pid = static_cast<pid_t>(nummer);
  if (pid <= 0 || static_cast<std::uint64_t>(pid) != nummer) return true;
  return kill(pid, 0) == 0 || errno != ESRCH;
}

std::string Rechnername() {
  char name[256] = {};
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

void ErsetzeDatei(const fs::path& neu, const fs::path& ziel, std::error_code& fehler) {
  fs::rename(neu, ziel, fehler);
}

void EntferneImSignal(const char* pfad) { std::remove(pfad); }

}  // namespace zekomat
