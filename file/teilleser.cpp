/*
 * Splits one file at line starts into byte ranges, each with its own reader, and runs a caller's
 * function over them in parallel. teile sets the ranges, lies_teile returns one result per active
 * part in file order, and vermiss takes those results to store the line counts that zeilen_vor
 * sums.
 */
#include "file/teilleser.h"

#include <algorithm>
#include <future>
#include <system_error>

namespace zekomat {

void Teilleser::teile(const std::string& pfad, std::uint64_t ab) {
  // Each part has a read buffer of a MiB: more than eight help nothing.
  const unsigned anzahl = std::min(threads_, 8u);
  GkLeser& erster = teile_[0]->leser;
  const std::uint64_t groesse = erster.groesse();
  std::vector<std::uint64_t> grenzen{0};
  // max keeps the bounds ascending and none but the first before ab: with 800 bytes, 8 threads and
  // ab 350, the bounds for 100, 200 and 300 coincide, leaving empty parts between them.
  for (unsigned i = 1; i < anzahl && groesse > 0; ++i)
    grenzen.push_back(std::max({grenzen.back(), erster.zeilenanfang_ab(groesse * i / anzahl),
                                erster.zeilenanfang_ab(ab)}));
  grenzen.push_back(UINT64_MAX);
  for (std::size_t i = 1; i + 1 < grenzen.size(); ++i) {
    teile_.push_back(std::make_unique<Teil>());
    if (!teile_.back()->leser.oeffne(pfad)) {
      teile_.resize(1);
      grenzen = {0, UINT64_MAX};
      break;
    }
  }
  // Relies on teile_ having held just the first part on entry, so that part i matches grenzen[i].
  for (std::size_t i = 0; i < teile_.size(); ++i) {
    teile_[i]->von = grenzen[i];
    teile_[i]->bis = grenzen[i + 1];
  }
  aktive_teile_ = teile_.size();
}

std::vector<Teilleser::Lesung> Teilleser::lies_teile(
    const std::function<Lesung(std::size_t)>& lies) {
  std::vector<std::future<Lesung>> nebenher;
  for (std::size_t i = 1; i < aktive_teile_; ++i) {
    try {
      nebenher.push_back(std::async(std::launch::async, lies, i));
    } catch (const std::system_error&) {
      // No thread to be had: this part is read here, after the first.
      nebenher.push_back(std::async(std::launch::deferred, lies, i));
    }
  }
  std::vector<Lesung> lesungen{lies(0)};
  // Set before the get() calls, since deferred parts only start there; cleared once all have
  // finished.
  if (lesungen[0].schritt == Schritt::Benutzerabbruch) halt_ = true;
  for (std::future<Lesung>& f : nebenher) lesungen.push_back(f.get());
  halt_ = false;
  return lesungen;
}

void Teilleser::vermiss(const std::vector<Lesung>& lesungen) {
  vermessen_ = true;
  for (std::size_t i = 0; i < lesungen.size(); ++i) {
    GkLeser& leser = teile_[i]->leser;
    teile_[i]->zeilen = leser.zeilen();
    if (lesungen[i].schritt != Schritt::Durch) return;
    if (!leser.strg_z()) continue;
    // Text ends at the Ctrl-Z, so later parts drop out.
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
