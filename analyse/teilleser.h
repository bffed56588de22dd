// Runs the passes of the column analysis (durchgang.h) over a GK file in
// parts read side by side: the file is split at line starts into as many
// parts as threads analyse, each with a reader of its own;
// a pass copies its state for every part, reads the first part on the
// caller's thread and the others on helper threads, which wait for the
// next pass in between, and merges the states in file order. On the
// caller's thread it asks the reporter every 16,384 lines (and while it
// passes over a long line) whether to go on; the helper threads look at a
// halt flag instead, which a cancel sets. The rules see it as
// LaeuferVon<Teilleser>.
//
// The first pass over the parts learns how many lines each holds, and
// whether a Ctrl-Z ends the text in one of them: the parts behind it are
// no part of the text then.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "analyse/durchgang.h"
#include "lesen/gkleser.h"
#include "meldung/meldung.h"

namespace zekomat {

// Threads that do one piece of work after another: each waits for the
// next, does it and waits again, until they are destroyed.
class Helfer {
 public:
  Helfer() = default;
  ~Helfer();
  Helfer(const Helfer&) = delete;
  Helfer& operator=(const Helfer&) = delete;

  // Starts up to `anzahl` threads, as many as the system gives.
  void starte(std::size_t anzahl);
  std::size_t anzahl() const { return threads_.size(); }
  // Has thread i do arbeit(i), every thread at once; arbeit must live
  // until warte() returns.
  void beginne(const std::function<void(std::size_t)>& arbeit);
  // Waits until every thread has done the work begun last; what one of
  // them threw, if any.
  std::exception_ptr warte();

 private:
  void diene(std::size_t i);

  std::mutex mutex_;
  std::condition_variable neu_;     // work has begun, or the threads are to end
  std::condition_variable fertig_;  // the last thread has done its work
  const std::function<void(std::size_t)>* arbeit_ = nullptr;
  std::uint64_t runde_ = 0;         // of the work begun last
  std::size_t offen_ = 0;           // threads that have not done it yet
  bool ende_ = false;
  std::exception_ptr fehler_;
  std::vector<std::thread> threads_;
};

// Whether a pass reads records that may span lines: it says whether one
// waits at the end of what it has read.
template <class Pass, class = void>
struct MitDatensaetzen : std::false_type {};
template <class Pass>
struct MitDatensaetzen<Pass, std::void_t<decltype(std::declval<const Pass&>().wartet())>>
    : std::true_type {};

class Teilleser {
 public:
  Teilleser(Reporter& reporter, unsigned threads) : reporter_(reporter), threads_(threads) {}

  template <class Kopf>
  Schritt oeffne_mit(const std::string& pfad, Kopf& kopf);
  template <class Pass>
  Schritt alle(Pass& pass);
  template <class Pass>
  Schritt vom_anfang(Pass& pass);

  // Line patterns of up to 1 MiB for each part: a file of coordinates
  // holds a few KiB of them.
  std::size_t musterplatz() const { return std::size_t{1} << 20; }
  std::int64_t abbruchzeile() const { return abbruchzeile_; }
  int fehlernummer() const { return fehlernummer_; }
  std::int64_t strg_z_zeile() const { return strg_z_zeile_; }
  void schliesse() { teile_.clear(); }

 private:
  // The bytes [von, bis) of the file, from a line start on, and the lines
  // they hold once the first pass has counted them.
  struct Teil {
    GkLeser leser;
    std::uint64_t von = 0;
    std::uint64_t bis = UINT64_MAX;
    std::int64_t zeilen = 0;
  };

  // How the reading of a part ended, and whether its pass had had enough.
  struct Lesung {
    Schritt schritt = Schritt::Durch;
    bool genug = false;
  };

  // Whether a pass goes on: asked of the reporter on the caller's thread,
  // of the halt flag on a helper thread.
  class Frage {
   public:
    Frage(GkLeser& leser, Reporter* reporter, int nummer, const std::atomic<bool>& halt)
        : leser_(leser), reporter_(reporter), nummer_(nummer), halt_(halt) {}
    bool weiter() {
      abgebrochen_ = reporter_ != nullptr
                         ? !reporter_->weiter({nummer_, leser_.zeilen(), leser_.gelesen(),
                                               leser_.bereichsgroesse()})
                         : halt_.load(std::memory_order_relaxed);
      return !abgebrochen_;
    }
    bool abgebrochen() const { return abgebrochen_; }

   private:
    GkLeser& leser_;
    Reporter* reporter_;
    int nummer_;
    const std::atomic<bool>& halt_;
    bool abgebrochen_ = false;
  };

  // Every 16,384 lines a pass asks whether to go on: where the line count
  // has none of these bits set.
  static constexpr std::int64_t kFrageMaske = (1 << 14) - 1;

  // Gives `pass` the lines of what `leser` reads, from line `erste` on,
  // until it has had enough; with `zaehlen`, reads on to the end all the
  // same, so that the reader has counted every line.
  template <class Pass>
  static Lesung Lies(GkLeser& leser, Pass& pass, Frage& frage, std::int64_t erste, bool zaehlen);
  // Splits the file, the first part reaching at least to the line start at
  // or behind `ab`; one part where the file cannot be opened again or its
  // size is unknown.
  void teile(const std::string& pfad, std::uint64_t ab);
  // Part i reads on through part i + 1, which goes; the parts are to be
  // measured anew.
  void verbinde(std::size_t i);
  // Runs lies(i) for every part, the first on this thread, the others
  // beside it on the helpers (where the system gave too few, here after
  // the first), and gives what they say in part order.
  std::vector<Lesung> lies_teile(const std::function<Lesung(std::size_t)>& lies);
  // After the first pass: the lines of every part and a Ctrl-Z.
  void vermiss(const std::vector<Lesung>& lesungen);
  // Lines of the parts before part i.
  std::int64_t zeilen_vor(std::size_t i) const;
  // What a pass says that part i ended with `schritt`; takes note why.
  Schritt scheitert(Schritt schritt, std::size_t i);

  Reporter& reporter_;
  unsigned threads_;
  std::vector<std::unique_ptr<Teil>> teile_;
  std::size_t aktive_teile_ = 0;  // those before a Ctrl-Z that ends the text
  bool vermessen_ = false;
  std::int64_t erste_ = 1;        // the first line a pass is given
  std::atomic<bool> halt_{false};
  int nummer_ = 0;                // of the pass, for progress
  std::int64_t abbruchzeile_ = 0;
  int fehlernummer_ = 0;
  std::int64_t strg_z_zeile_ = 0;
  Helfer helfer_;  // one per part behind the first
};

template <class Pass>
Teilleser::Lesung Teilleser::Lies(GkLeser& leser, Pass& pass, Frage& frage, std::int64_t erste,
                                  bool zaehlen) {
  // A line that never ends is passed over a block at a time: it can be
  // cancelled too.
  leser.setze_weiter([&frage] { return frage.weiter(); });
  Lesung lesung;
  std::string_view zeile;
  while (leser.naechste_zeile(zeile)) {
    const std::int64_t nummer = leser.zeilen();
    if ((nummer & kFrageMaske) == 0 && !frage.weiter()) break;
    if (lesung.genug || nummer < erste) continue;
    // Taken from the reader, not from `zeile`: measured a fifth faster.
    lesung.genug = !pass.nimm(leser.zeile(), nummer);
    if (lesung.genug && !zaehlen) break;
  }
  leser.setze_weiter(nullptr);
  if (frage.abgebrochen() || leser.abgebrochen())
    lesung.schritt = Schritt::Benutzerabbruch;
  else if (leser.lesefehler())
    lesung.schritt = Schritt::Lesefehler;
  return lesung;
}

template <class Kopf>
Schritt Teilleser::oeffne_mit(const std::string& pfad, Kopf& kopf) {
  teile_.clear();
  teile_.push_back(std::make_unique<Teil>());
  GkLeser& leser = teile_[0]->leser;
  if (!leser.oeffne(pfad)) return scheitert(Schritt::Lesefehler, 0);
  // A first line that never ends can be cancelled too. A read error shows
  // in the first pass.
  leser.setze_weiter([&] { return reporter_.weiter({1, 0, leser.gelesen(), leser.groesse()}); });
  std::string_view zeile;
  while (leser.naechste_zeile(zeile) && kopf.nimm(zeile, leser.zeilen())) {
  }
  kopf.beende();
  leser.setze_weiter(nullptr);
  if (leser.abgebrochen()) return scheitert(Schritt::Benutzerabbruch, 0);
  erste_ = kopf.erste_zeile();
  // The parts behind the first begin behind the lines the passes leave out.
  teile(pfad, erste_ > 1 ? leser.gelesen() : 0);
  return Schritt::Durch;
}

template <class Pass>
Schritt Teilleser::alle(Pass& pass) {
  ++nummer_;
  const bool erster = !vermessen_;
  std::vector<Pass> staende(aktive_teile_, pass);
  const std::vector<Lesung> lesungen = lies_teile([&](std::size_t i) {
    Teil& teil = *teile_[i];
    teil.leser.begrenze(teil.von, teil.bis);
    Frage frage(teil.leser, i == 0 ? &reporter_ : nullptr, nummer_, halt_);
    // Each thread works on a state of its own, not on one beside another
    // thread's in the same cache line.
    Pass stand = pass;
    const Lesung lesung = Lies(teil.leser, stand, frage, i == 0 ? erste_ : 1, erster);
    staende[i] = std::move(stand);
    return lesung;
  });
  // A record of separated fields may go on behind the end of a part (a cell
  // with a line break): then the part reads on through the next, and the
  // pass is run anew. Parts begin at line starts, and most records keep to
  // one line.
  if constexpr (MitDatensaetzen<Pass>::value) {
    bool verbunden = false;
    for (std::size_t i = aktive_teile_ - 1; i-- > 0;) {
      if (lesungen[i].schritt != Schritt::Durch || !staende[i].wartet()) continue;
      verbinde(i);
      verbunden = true;
    }
    if (verbunden) {
      --nummer_;
      return alle(pass);
    }
  }
  if (erster) vermiss(lesungen);
  // In file order, up to the first part whose pass has had enough.
  for (std::size_t i = 0; i < aktive_teile_; ++i) {
    if (lesungen[i].schritt != Schritt::Durch) return scheitert(lesungen[i].schritt, i);
    if (i > 0) staende[0].folge(staende[i], zeilen_vor(i));
    if (lesungen[i].genug) break;
  }
  pass = std::move(staende[0]);
  return Schritt::Durch;
}

template <class Pass>
Schritt Teilleser::vom_anfang(Pass& pass) {
  GkLeser& leser = teile_[0]->leser;
  leser.begrenze(0, UINT64_MAX);
  Frage frage(leser, &reporter_, ++nummer_, halt_);
  const Lesung lesung = Lies(leser, pass, frage, erste_, false);
  return lesung.schritt == Schritt::Durch ? Schritt::Durch : scheitert(lesung.schritt, 0);
}

}  // namespace zekomat
