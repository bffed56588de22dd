#include "umrechnung/threads.h"

#include <algorithm>
#include <thread>

namespace zekomat {

unsigned StandardThreads() {
  const unsigned kerne = std::thread::hardware_concurrency();
  return kerne > 0 ? kerne : 1;
}

unsigned HoechstensThreads() { return std::min(4 * StandardThreads(), 64u); }

}  // namespace zekomat
