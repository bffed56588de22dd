#include "log/tracelog.h"

#include <cerrno>
#include <optional>

#include "plattform/dateien.h"

namespace zekomat {
namespace {

constexpr const char* kDateiname = "zekomat.txt";
#if defined(_WIN32)
constexpr char kPfadtrenner = '\\';
#else
constexpr char kPfadtrenner = '/';
#endif

// Large enough that the per-line trace of a run costs no system call per line.
constexpr std::size_t kPuffergroesse = 1 << 20;

constexpr const char* kBannerKopf =
    "DEBUG des WINDOWS-Programm zekomat V1.0 "
    "(ZEKOMAT-Entwicklerteam, Version vom 15.12.2026)\n";

}  // namespace

std::tm Ortszeit() {
  const std::time_t jetzt = std::time(nullptr);
  std::tm ortszeit{};
#if defined(_WIN32)
  localtime_s(&ortszeit, &jetzt);
#else
  localtime_r(&jetzt, &ortszeit);
#endif
  return ortszeit;
}

bool TraceLog::oeffne(const std::string& pfad) {
  schliesse();
  pfad_ = pfad;
  fehlernummer_ = 0;
  datei_ = OeffneDatei(pfad, "w");
  if (datei_ != nullptr) std::setvbuf(datei_, nullptr, _IOFBF, kPuffergroesse);
  return datei_ != nullptr;
}

std::string TraceLog::profilpfad() {
  std::optional<std::string> ordner = Umgebungsvariable("USERPROFILE");
  if (!ordner) ordner = Umgebungsvariable("HOME");
  if (!ordner) return {};
  std::string pfad = *ordner;
  if (pfad.empty() || pfad.back() != kPfadtrenner) pfad += kPfadtrenner;
  return pfad + kDateiname;
}

bool TraceLog::oeffne_im_profil() {
  const std::string pfad = profilpfad();
  return !pfad.empty() && oeffne(pfad);
}

void TraceLog::schreibe_banner(const std::tm& start) {
  // Date without leading zeros and a four-digit year; the time as hh:mm:ss.
  zeile("%s\tvom %d.%d.%d %02d:%02d:%02d\n", kBannerKopf, start.tm_mday,
        start.tm_mon + 1, start.tm_year % 100 + 2000, start.tm_hour,
        start.tm_min, start.tm_sec);
}

// Formatted into a line of its own and written as one piece: the C runtime
// of Windows (under Wine at least) flushes the buffer at every fprintf.
void TraceLog::zeile(const char* format, ...) {
  if (datei_ == nullptr) return;
  va_list argumente;
  va_start(argumente, format);
  va_list nochmal;
  va_copy(nochmal, argumente);
  const int laenge = std::vsnprintf(nullptr, 0, format, argumente);
  va_end(argumente);
  if (laenge >= 0) {
    zeile_.resize(static_cast<std::size_t>(laenge) + 1);
    std::vsnprintf(zeile_.data(), zeile_.size(), format, nochmal);
    schreibe(zeile_.data(), static_cast<std::size_t>(laenge));
  } else {
    pruefe(false);
  }
  va_end(nochmal);
}

void TraceLog::schreibe(const char* text, std::size_t laenge) {
  if (datei_ == nullptr) return;
  errno = 0;
  pruefe(std::fwrite(text, 1, laenge, datei_) == laenge);
}

void TraceLog::flush() {
  if (datei_ == nullptr) return;
  errno = 0;
  pruefe(std::fflush(datei_) == 0);
}

void TraceLog::schliesse() {
  if (datei_ == nullptr) return;
  errno = 0;
  pruefe(std::fclose(datei_) == 0);
  // fclose ends the stream even when it fails, so the pointer is dropped either way and a second
  // schliesse does nothing.
  datei_ = nullptr;
}

void TraceLog::pruefe(bool ok) {
  // A failure that leaves errno at 0 counts as EIO, since 0 means nothing was lost.
  if (!ok && fehlernummer_ == 0) fehlernummer_ = errno != 0 ? errno : EIO;
}

}  // namespace zekomat
