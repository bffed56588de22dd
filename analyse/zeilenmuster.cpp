#include "analyse/zeilenmuster.h"

#include <cstring>

namespace zekomat {
namespace {

constexpr std::uint64_t kJedesByte = 0x0101010101010101u;
constexpr std::uint64_t kHoheBits = 0x8080808080808080u;
constexpr std::size_t kWortbytes = sizeof(std::uint64_t);
// Lines of up to 499 characters and their LF, as the runners give them.
constexpr std::size_t kHoechstensWorte = 64;

// The eight bytes of `wort` with every digit taken as "0". A byte x^0x30
// is 0 to 9 for a digit: 0x76 added to its low seven bits sets the high
// bit where they are 10 or more, and x^0x30 has it itself from 0x80 on;
// where neither has it, the byte is a digit.
std::uint64_t OhneZiffern(std::uint64_t wort) {
  const std::uint64_t x = wort ^ (0x30 * kJedesByte);
  const std::uint64_t keine = ((x & ~kHoheBits) + 0x76 * kJedesByte) | x;
  const std::uint64_t ziffern = ((~keine & kHoheBits) >> 7) * 0xFF;
  return (wort & ~ziffern) | (0x30 * kJedesByte & ziffern);
}

// The last `rest` bytes of `zeile` (1 to 7) as a word, the bytes behind
// them zeros. On a little-endian machine from the word that ends with the
// line, where the line is as long: bytes copied one by one into a word
// that is read at once make the processor wait.
std::uint64_t Rest(std::string_view zeile, std::size_t rest) {
  std::uint64_t wort = 0;
#if (defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) || defined(_M_X64)
  if (zeile.size() >= kWortbytes) {
    std::memcpy(&wort, zeile.data() + zeile.size() - kWortbytes, kWortbytes);
    return wort >> (8 * (kWortbytes - rest));
  }
#endif
  std::memcpy(&wort, zeile.data() + zeile.size() - rest, rest);
  return wort;
}

// Whether the first `anzahl` words at a and b are the same.
bool GleicheWorte(const std::uint64_t* a, const std::uint64_t* b, std::size_t anzahl) {
  for (std::size_t i = 0; i < anzahl; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// The pattern of `zeile` into `worte` (the last one filled with zeros), and
// its key. The words' products are independent of each other: the
// processor multiplies them side by side.
std::uint64_t Musterschluessel(std::string_view zeile, std::uint64_t* worte) {
  constexpr std::uint64_t kUngerade = 0x9E3779B97F4A7C15u;
  std::uint64_t h = zeile.size() * kUngerade;
  const std::size_t ganze = zeile.size() / kWortbytes;
  for (std::size_t i = 0; i < ganze; ++i) {
    std::uint64_t wort;
    std::memcpy(&wort, zeile.data() + i * kWortbytes, kWortbytes);
    worte[i] = OhneZiffern(wort);
    h ^= (worte[i] ^ (i * 0xD6E8FEB86659FD93u)) * kUngerade;
  }
  if (const std::size_t rest = zeile.size() % kWortbytes; rest > 0) {
    const std::uint64_t wort = Rest(zeile, rest);
    worte[ganze] = OhneZiffern(wort);
    h ^= (worte[ganze] ^ (ganze * 0xD6E8FEB86659FD93u)) * kUngerade;
  }
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9u;
  return h ^ (h >> 29);
}

std::size_t Worte(std::size_t bytes) { return (bytes + kWortbytes - 1) / kWortbytes; }

}  // namespace

std::size_t Zeilenmuster::platz_von(std::uint64_t schluessel, const std::uint64_t* worte,
                                    std::size_t laenge) const {
  const std::size_t maske = tafel_.size() - 1;
  for (std::size_t i = schluessel & maske;; i = (i + 1) & maske) {
    if (tafel_[i] == 0) return i;
    const Muster& m = muster_[tafel_[i] - 1];
    if (m.schluessel == schluessel && m.laenge == laenge &&
        GleicheWorte(worte, worte_.data() + m.anfang, Worte(laenge)))
      return i;
  }
}

bool Zeilenmuster::hat_platz(std::size_t laenge) const {
  const std::size_t bytes = (worte_.size() + Worte(laenge)) * kWortbytes +
                            (muster_.size() + 1) * sizeof(Muster) +
                            tafel_.size() * sizeof(std::uint32_t);
  return bytes <= platz_;
}

std::size_t Zeilenmuster::neu(std::size_t platz, std::uint64_t schluessel,
                              const std::uint64_t* worte, std::size_t laenge, std::int64_t nummer) {
  Muster m;
  m.schluessel = schluessel;
  m.anfang = static_cast<std::uint32_t>(worte_.size());
  m.laenge = static_cast<std::uint32_t>(laenge);
  m.erste = nummer;
  worte_.insert(worte_.end(), worte, worte + Worte(laenge));
  muster_.push_back(m);
  tafel_[platz] = static_cast<std::uint32_t>(muster_.size());
  // At most half the slots are taken: a search ends soon.
  if (2 * muster_.size() > tafel_.size()) verdopple_tafel();
  return muster_.size();
}

void Zeilenmuster::verdopple_tafel() {
  tafel_.assign(tafel_.empty() ? 64 : 2 * tafel_.size(), 0);
  for (std::size_t i = 0; i < muster_.size(); ++i) {
    const Muster& m = muster_[i];
    tafel_[platz_von(m.schluessel, worte_.data() + m.anfang, m.laenge)] =
        static_cast<std::uint32_t>(i + 1);
  }
}

bool Zeilenmuster::nimm(std::string_view zeile, std::int64_t nummer, bool zaehlen) {
  std::uint64_t worte[kHoechstensWorte];
  if (platz_ == 0 || zeile.size() > sizeof(worte)) {
    vollstaendig_ = false;
    return false;
  }
  const std::uint64_t schluessel = Musterschluessel(zeile, worte);
  if (tafel_.empty()) verdopple_tafel();
  const std::size_t platz = platz_von(schluessel, worte, zeile.size());
  std::size_t index = tafel_[platz];
  if (index == 0) {
    if (!hat_platz(zeile.size())) {
      vollstaendig_ = false;
      return false;
    }
    index = neu(platz, schluessel, worte, zeile.size(), nummer);
  }
  Muster& m = muster_[index - 1];
  if (zaehlen && m.gezaehlt++ == 0) m.erste_gezaehlte = nummer;
  return true;
}

void Zeilenmuster::folge(const Zeilenmuster& danach, std::int64_t davor) {
  vollstaendig_ = vollstaendig_ && danach.vollstaendig_;
  if (tafel_.empty()) verdopple_tafel();
  for (const Muster& d : danach.muster_) {
    const std::uint64_t* worte = danach.worte_.data() + d.anfang;
    const std::size_t platz = platz_von(d.schluessel, worte, d.laenge);
    std::size_t index = tafel_[platz];
    if (index == 0) index = neu(platz, d.schluessel, worte, d.laenge, davor + d.erste);
    Muster& m = muster_[index - 1];
    if (m.gezaehlt == 0 && d.gezaehlt > 0) m.erste_gezaehlte = davor + d.erste_gezaehlte;
    m.gezaehlt += d.gezaehlt;
  }
}

}  // namespace zekomat
