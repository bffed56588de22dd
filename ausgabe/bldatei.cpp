#include "ausgabe/bldatei.h"

#include <csignal>
#include <cstring>
#include <random>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "ausgabe/temporaer.h"
#include "meldung/fehlergrund.h"
#include "plattform/dateien.h"

namespace zekomat {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kAusgabepuffer = 1 << 20;

// The temporary files being written, each with a NUL behind it and the
// last with two, where a signal handler can reach them (a handler reaches no
// object): removed when a signal ends the program.
char g_temporaer[8192];
volatile std::sig_atomic_t g_temporaer_da = 0;

extern "C" void EntferneTemporaere(int signal) {
  if (g_temporaer_da != 0)
    for (const char* pfad = g_temporaer; *pfad != '\0'; pfad += std::strlen(pfad) + 1)
      EntferneImSignal(pfad);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

#if !defined(_WIN32)
// The descriptor that /dev/stdout, /dev/stderr, /dev/fd/N or /proc/self/fd/N
// stands for, or -1.
int Deskriptor(const std::string& pfad) {
  if (pfad == "/dev/stdout") return 1;
  if (pfad == "/dev/stderr") return 2;
  for (const std::string vorne : {"/dev/fd/", "/proc/self/fd/"}) {
    if (pfad.compare(0, vorne.size(), vorne) != 0 || pfad.size() == vorne.size()) continue;
    const std::string nummer = pfad.substr(vorne.size());
    if (nummer.size() > 6 || nummer.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(nummer);
  }
  return -1;
}

// A stream of its own onto descriptor `fd`: it writes where the descriptor
// writes, and truncates nothing.
std::FILE* StromAuf(int fd) {
  const int kopie = dup(fd);
  if (kopie < 0) return nullptr;
  std::FILE* strom = fdopen(kopie, "w");
  if (strom == nullptr) close(kopie);
  return strom;
}
#endif

}  // namespace

void MerkeTemporaere(const std::vector<fs::path>& pfade) {
  g_temporaer_da = 0;
  std::size_t ende = 0;
  for (const fs::path& pfad : pfade) {
    const std::string text = pfad.u8string();
    if (ende + text.size() + 2 > sizeof g_temporaer) return;
    std::memcpy(g_temporaer + ende, text.c_str(), text.size() + 1);
    ende += text.size() + 1;
  }
  g_temporaer[ende] = '\0';
  g_temporaer_da = 1;
}

void VergissTemporaere() { g_temporaer_da = 0; }

fs::path FolgeVerweisen(fs::path pfad) {
  std::error_code fehler;
  for (int i = 0; i < 40 && fs::is_symlink(pfad, fehler); ++i) {
    const fs::path verweis = fs::read_symlink(pfad, fehler);
    if (fehler) break;
    pfad = verweis.is_absolute() ? verweis : pfad.parent_path() / verweis;
  }
  return pfad;
}

void GibRechteWeiter(const fs::path& alt, const fs::path& neu) {
  std::error_code fehler;
  fs::permissions(neu, fs::status(alt, fehler).permissions(), fehler);
#if !defined(_WIN32)
  struct stat info;
  if (stat(alt.c_str(), &info) == 0) {
    const int gegeben = lchown(neu.c_str(), info.st_uid, info.st_gid);
    static_cast<void>(gegeben);
  }
#endif
}

bool BlDatei::oeffne(const std::string& pfad) {
  schliesse(false);
  fehlernummer_ = 0;
  if (pfad.empty()) {
    fehlernummer_ = kKeinDateiname;
    return false;
  }
  eigen_ = true;
  direkt_ = true;
  errno = 0;
#if !defined(_WIN32)
  if (const int fd = Deskriptor(pfad); fd >= 0) {
    strom_ = StromAuf(fd);
    return beginne();
  }
#endif
  ziel_ = FolgeVerweisen(fs::u8path(pfad));
  std::error_code fehler;
  const fs::file_status status = fs::status(ziel_, fehler);
  if (IstGeraet(ziel_, status)) {
    strom_ = OeffneDatei(pfad, "w");  // written where it stands
    return beginne();
  }
  if (fs::exists(status) && !DarfSchreiben(ziel_)) return beginne();
  direkt_ = false;
  oeffne_temporaer(status);
  if (strom_ == nullptr && fs::exists(status)) {
    // No new file can be made beside it, but it can be written: in place,
    // without the old content's protection.
    direkt_ = true;
    fehlernummer_ = 0;
    strom_ = OeffneDatei(ziel_.u8string(), "w");
  }
  return beginne();
}

void BlDatei::oeffne_temporaer(const fs::file_status& status) {
  // A short name in the same folder, so that a BL name of the longest length
  // still gets one; "x": a file someone else made is never overwritten.
  // What killed runs left there goes first.
  RaeumeVerwaisteAuf(ziel_.parent_path());
  std::random_device zufall;
  for (int versuch = 0; versuch < 10 && strom_ == nullptr; ++versuch) {
    temporaer_ = TemporaererPlatz(ziel_.parent_path(), zufall(), ".bl");
    strom_ = OeffneDatei(temporaer_.u8string(), "wx");
  }
  if (strom_ == nullptr) {
    merke_fehler(errno);
    temporaer_.clear();
    return;
  }
  MerkeTemporaere({temporaer_});
  if (fs::exists(status)) GibRechteWeiter(ziel_, temporaer_);
}

bool BlDatei::beginne() {
  if (strom_ == nullptr) {
    merke_fehler(errno);
    return false;
  }
  std::setvbuf(strom_, nullptr, _IOFBF, kAusgabepuffer);
  return true;
}

void EntferneTemporaereBeiSignal() {
  for (const int signal : {SIGINT, SIGTERM
#if defined(_WIN32)
                           , SIGBREAK
#else
                           , SIGHUP, SIGPIPE
#endif
       })
    std::signal(signal, EntferneTemporaere);
}

void BlDatei::nimm(std::FILE* strom) {
  schliesse(false);
  strom_ = strom;
  eigen_ = false;
  direkt_ = true;
}

bool BlDatei::schliesse(bool uebernehmen) {
  if (strom_ == nullptr) return true;
  errno = 0;
  bool ok = std::fflush(strom_) == 0 && !std::ferror(strom_);
  if (eigen_) ok = std::fclose(strom_) == 0 && ok;
  if (!ok) merke_fehler(errno);
  strom_ = nullptr;
  if (!temporaer_.empty()) {
    VergissTemporaere();
    std::error_code fehler;
    if (uebernehmen && ok) {
      ErsetzeDatei(temporaer_, ziel_, fehler);
      ok = !fehler;
      if (fehler) merke_fehler(fehler.value());
    }
    if (!uebernehmen || !ok) fs::remove(temporaer_, fehler);
    temporaer_.clear();
  }
  return ok;
}

}  // namespace zekomat
