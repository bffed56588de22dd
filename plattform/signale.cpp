#include "plattform/signale.h"

#include <csignal>
#include <cstring>
#include <string>

#include "plattform/dateien.h"

namespace zekomat {
namespace {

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

}  // namespace

void MerkeTemporaere(const std::vector<std::filesystem::path>& pfade) {
  g_temporaer_da = 0;
  std::size_t ende = 0;
  for (const std::filesystem::path& pfad : pfade) {
    const std::string text = pfad.u8string();
    if (ende + text.size() + 2 > sizeof g_temporaer) return;
    std::memcpy(g_temporaer + ende, text.c_str(), text.size() + 1);
    ende += text.size() + 1;
  }
  g_temporaer[ende] = '\0';
  g_temporaer_da = 1;
}

void VergissTemporaere() { g_temporaer_da = 0; }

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

void IgnoriereAbbruchsignale() {
#if defined(_WIN32)
  for (const int signal : {SIGINT, SIGTERM, SIGBREAK}) std::signal(signal, SIG_IGN);
#else
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_IGN);
#endif
}

}  // namespace zekomat
