#include "analyse/zeilenmuster.h"

#include <cstring>

namespace zekomat {
namespace {

constexpr std::uint64_t kJedesByte = 0x0101010101010101u;
constexpr std::uint64_t kHoheBits = 0x8080808080808080u;
constexpr std::size_t kWortbytes = sizeof(std::uint64_t);
// Lines of up to 499 characters and their LF, as the runners give them.
constexpr std::size_t kHoechstensWorte = 64;

// The eight bytes of `wort` with every digit taken as "0": the bytes
// 0x30 to 0x39 are those that become 0 to 9 when 0x30 is taken away (and
// 10 more than that has no high bit).
std::uint64_t OhneZiffern(std::uint64_t wort) {
  const std::uint64_t x = wort ^ (0x30 * kJedesByte);
  const std::uint64_t keine = ((x & ~kHoheBits) + 0x76 * kJedesByte) | x;
  const std::uint64_t ziffern = ((~keine & kHoheBits) >> 7) * 0xFF;
  return (wort & ~ziffern) | (0x30 * kJedesByte & ziffern);
}

std::uint64_t Mische(std::uint64_t h, std::uint64_t wort) {
  h = (h ^ wort) * 0x9E3779B97F4A7C15u;
  return h ^ (h >> 29);
}

// The pattern of `zeile` into `worte`, and its key.
std::uint64_t Musterschluessel(std::string_view zeile, std::uint64_t* worte) {
  std::uint64_t h = Mische(0, zeile.size());
  const std::size_t ganze = zeile.size() / kWortbytes;
  for (std::size_t i = 0; i < ganze; ++i) {
    std::uint64_t wort;
    std::memcpy(&wort, zeile.data() + i * kWortbytes, kWortbytes);
    worte[i] = OhneZiffern(wort);
    h = Mische(h, worte[i]);
  }
  if (const std::size_t rest = zeile.size() % kWortbytes; rest > 0) {
    std::uint64_t wort = 0;
    std::memcpy(&wort, zeile.data() + ganze * kWortbytes, rest);
    worte[ganze] = OhneZiffern(wort);
    h = Mische(h, worte[ganze]);
  }
  return h;
}

}  // namespace

std::size_t Zeilenmuster::platz_von(std::uint64_t schluessel, std::string_view text) const {
  const std::size_t maske = tafel_.size() - 1;
  for (std::size_t i = schluessel & maske;; i = (i + 1) & maske) {
    if (tafel_[i] == 0) return i;
    const Muster& m = muster_[tafel_[i] - 1];
    if (m.schluessel == schluessel && this->text(m) == text) return i;
  }
}

bool Zeilenmuster::neu(std::size_t platz, std::uint64_t schluessel, std::string_view text,
                       std::int64_t nummer) {
  if (text_.size() + text.size() > platz_) {
    vollstaendig_ = false;
    return false;
  }
  Muster m;
  m.schluessel = schluessel;
  m.anfang = static_cast<std::uint32_t>(text_.size());
  m.laenge = static_cast<std::uint32_t>(text.size());
  m.erste = nummer;
  text_.append(text);
  muster_.push_back(m);
  tafel_[platz] = static_cast<std::uint32_t>(muster_.size());
  // At most half the slots are taken: a search ends soon.
  if (2 * muster_.size() > tafel_.size()) verdopple_tafel();
  return true;
}

void Zeilenmuster::verdopple_tafel() {
  tafel_.assign(tafel_.empty() ? 64 : 2 * tafel_.size(), 0);
  for (std::size_t i = 0; i < muster_.size(); ++i)
    tafel_[platz_von(muster_[i].schluessel, text(muster_[i]))] = static_cast<std::uint32_t>(i + 1);
}

bool Zeilenmuster::nimm(std::string_view zeile, std::int64_t nummer, bool zaehlen) {
  std::uint64_t worte[kHoechstensWorte];
  if (platz_ == 0 || zeile.size() > sizeof(worte)) {
    vollstaendig_ = false;
    return false;
  }
  const std::uint64_t schluessel = Musterschluessel(zeile, worte);
  const std::string_view text(reinterpret_cast<const char*>(worte), zeile.size());
  if (tafel_.empty()) verdopple_tafel();
  const std::size_t platz = platz_von(schluessel, text);
  std::size_t index = tafel_[platz];
  if (index == 0) {
    if (!neu(platz, schluessel, text, nummer)) return false;
    index = muster_.size();
  }
  Muster& m = muster_[index - 1];
  if (zaehlen && m.gezaehlt++ == 0) m.erste_gezaehlte = nummer;
  return true;
}

void Zeilenmuster::folge(const Zeilenmuster& danach, std::int64_t davor) {
  vollstaendig_ = vollstaendig_ && danach.vollstaendig_;
  platz_ += danach.platz_;
  for (const Muster& d : danach.muster_) {
    const std::string_view text = danach.text(d);
    if (tafel_.empty()) verdopple_tafel();
    const std::size_t platz = platz_von(d.schluessel, text);
    std::size_t index = tafel_[platz];
    if (index == 0) {
      neu(platz, d.schluessel, text, davor + d.erste);
      index = muster_.size();
    }
    Muster& m = muster_[index - 1];
    if (m.gezaehlt == 0 && d.gezaehlt > 0) m.erste_gezaehlte = davor + d.erste_gezaehlte;
    m.gezaehlt += d.gezaehlt;
  }
}

}  // namespace zekomat
