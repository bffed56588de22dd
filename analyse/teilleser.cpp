/*
 * Splits a file at line starts into parts and runs one function over them side by side, on the
 * calling thread and a pool of helpers. teile sets the bounds and starts the pool; each lies_teile
 * is then one round of beginne and warte on it. The line counts that vermiss stores let zeilen_vor
 * turn a part's line numbers into those of the file.
 */
#include "analyse/teilleser.h"

#include <algorithm>
#include <system_error>

namespace zekomat {

Helfer::~Helfer() {
  {
    // Set under the mutex, so that a thread between testing its condition and falling asleep
    // cannot miss the wake-up.
    const std::lock_guard<std::mutex> sperre(mutex_);
    ende_ = true;
  }
  neu_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void Helfer::starte(std::size_t anzahl) {
  for (std::size_t i = 0; i < anzahl; ++i) {
    try {
      threads_.emplace_back([this, i] { diene(i); });
    } catch (const std::system_error&) {
      return;  // no thread to be had
    }
  }
}

void Helfer::beginne(const std::function<void(std::size_t)>& arbeit) {
  {
    const std::lock_guard<std::mutex> sperre(mutex_);
    arbeit_ = &arbeit;
    ++runde_;
    // Counts threads, not parts: a thread with nothing to read must report back too, or warte()
    // would never return.
    offen_ = threads_.size();
    fehler_ = nullptr;
  }
  neu_.notify_all();
}

std::exception_ptr Helfer::warte() {
  std::unique_lock<std::mutex> sperre(mutex_);
  fertig_.wait(sperre, [this] { return offen_ == 0; });
  return fehler_;
}

void Helfer::diene(std::size_t i) {
  // Starting from 0, a thread that first runs after beginne() still sees round 1 as new and does
  // it.
  for (std::uint64_t erledigt = 0;;) {
    std::unique_lock<std::mutex> sperre(mutex_);
    neu_.wait(sperre, [&] { return ende_ || runde_ != erledigt; });
    if (ende_) return;
    erledigt = runde_;
    const std::function<void(std::size_t)>& arbeit = *arbeit_;
    sperre.unlock();
    std::exception_ptr fehler;
    try {
      arbeit(i);
    } catch (...) {
      fehler = std::current_exception();
    }
    sperre.lock();
    if (fehler) fehler_ = fehler;
    if (--offen_ == 0) fertig_.notify_one();
  }
}

void Teilleser::teile(const std::string& pfad, std::uint64_t ab) {
  // A part for every thread, each with a read buffer of up to a MiB.
  const unsigned anzahl = threads_;
  GkLeser& erster = teile_[0]->leser;
  const std::uint64_t groesse = erster.groesse();
  std::vector<std::uint64_t> grenzen{0};
  // With 1,000 bytes and 4 threads the cuts aim at 250, 500 and 750; the maximum keeps them
  // ascending, and a long line may leave a part empty.
  for (unsigned i = 1; i < anzahl && groesse > 0; ++i)
    grenzen.push_back(std::max({grenzen.back(), erster.zeilenanfang_ab(groesse * i / anzahl),
                                erster.zeilenanfang_ab(ab)}));
  grenzen.push_back(UINT64_MAX);
  for (std::size_t i = 1; i + 1 < grenzen.size(); ++i) {
    teile_.push_back(std::make_unique<Teil>());
    if (!teile_.back()->leser.oeffne_teil(pfad, erster, grenzen[i], grenzen[i + 1])) {
      teile_.resize(1);
      grenzen = {0, UINT64_MAX};
      break;
    }
  }
  for (std::size_t i = 0; i < teile_.size(); ++i) {
    teile_[i]->von = grenzen[i];
    teile_[i]->bis = grenzen[i + 1];
  }
  aktive_teile_ = teile_.size();
  helfer_.starte(teile_.size() - 1);
}

// Erasing shifts the parts behind i, so a caller joining several goes from the back to the front.
void Teilleser::verbinde(std::size_t i) {
  teile_[i]->bis = teile_[i + 1]->bis;
  teile_.erase(teile_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
  --aktive_teile_;
  vermessen_ = false;
}

std::vector<Teilleser::Lesung> Teilleser::lies_teile(
    const std::function<Lesung(std::size_t)>& lies) {
  std::vector<Lesung> lesungen(aktive_teile_);
  // With 8 active parts and 5 helpers, the helpers read parts 1 to 5 and this thread parts 0, 6
  // and 7.
  const std::size_t nebenher = std::min(helfer_.anzahl(), aktive_teile_ - 1);
  const std::function<void(std::size_t)> helfen = [&](std::size_t i) {
    if (i < nebenher) lesungen[i + 1] = lies(i + 1);
  };
  helfer_.beginne(helfen);
  std::exception_ptr fehler;
  try {
    lesungen[0] = lies(0);
    if (lesungen[0].schritt == Schritt::Benutzerabbruch) halt_ = true;
    for (std::size_t i = nebenher + 1; i < aktive_teile_; ++i) lesungen[i] = lies(i);
  } catch (...) {
    fehler = std::current_exception();
    halt_ = true;
  }
  // Waits even after an exception here, since the helpers still use the locals lesungen and
  // helfen.
  const std::exception_ptr helfer_fehler = helfer_.warte();
  halt_ = false;
  if (fehler) std::rethrow_exception(fehler);
  if (helfer_fehler) std::rethrow_exception(helfer_fehler);
  return lesungen;
}

void Teilleser::vermiss(const std::vector<Lesung>& lesungen) {
  vermessen_ = true;
  for (std::size_t i = 0; i < lesungen.size(); ++i) {
    GkLeser& leser = teile_[i]->leser;
    teile_[i]->zeilen = leser.zeilen();
    if (lesungen[i].schritt != Schritt::Durch) return;
    if (!leser.strg_z()) continue;
    aktive_teile_ = i + 1;
    if (leser.text_hinter_strg_z()) strg_z_zeile_ = zeilen_vor(i) + leser.strg_z_zeile();
    return;
  }
}

std::int64_t Teilleser::zeilen_vor(std::size_t i) const {
  std::int64_t zeilen = 0;
  for (std::size_t j = 0; j < i; ++j) zeilen += teile_[j]->zeilen;
  return zeilen;
}

Schritt Teilleser::scheitert(Schritt schritt, std::size_t i) {
  if (schritt == Schritt::Lesefehler) fehlernummer_ = teile_[i]->leser.fehlernummer();
  // Only the first part asks the user; the others stop because it was cancelled.
  if (schritt == Schritt::Benutzerabbruch) abbruchzeile_ = teile_[0]->leser.zeilen();
  return schritt;
}

}  // namespace zekomat
