// Where the rules of the column analysis (analyseregeln.h) meet the runners
// that read the GK file for them: the engine's Teilleser, which reads parts
// of the file side by side, and the plain one of the tests.
//
// A pass is a class of the rules: a state that takes the lines of the file
// one by one, and the merge of two such states in file order.
//
//   // The next line: its characters, NUL bytes included, with its LF
//   // where it has one; a line of more than 499 characters as its first
//   // 499 and an LF. `nummer` counts the lines of the stretch of the
//   // file this state reads, from 1 at its first line, those not given to
//   // it included. False: the pass needs no further line.
//   bool nimm(std::string_view zeile, std::int64_t nummer);
//
//   // Takes in `danach`, a copy of the same pass that has read the stretch
//   // right behind the first `davor` lines of this one's count (its line n
//   // is line davor + n here), as if this state had read that stretch too.
//   // Not called once this state has had enough.
//   void folge(const Pass& danach, std::int64_t davor);
//
// A runner gives every pass the lines of the whole text (a Ctrl-Z ends it)
// from the line on that the header search (Kopfsuche) names; the passes
// never see a line before it, and never a thread or a part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace zekomat {

enum class Schritt {
  Durch,            // the pass went through the file
  Abbruch,          // the analysis stopped with an error message
  Lesefehler,       // the file could not be opened or read
  Benutzerabbruch,  // cancelled through the progress report
};

// The passes of the column analysis (analyseregeln.h). A new kind of pass
// is named here, in Laeufer and in LaeuferVon.
class Kopfsuche;
class Zeilenschau;
class Grenzlauf;
class Trennerpruefung;
class Anfangslauf;

// What the rules ask of a runner.
class Laeufer {
 public:
  virtual ~Laeufer() = default;

  // Opens the GK file and gives its lines, from the first, to `kopf` until
  // it has had enough; the passes behind it begin with line
  // kopf.erste_zeile(). Lesefehler: the file cannot be opened.
  virtual Schritt oeffne(const std::string& pfad, Kopfsuche& kopf) = 0;
  // A pass over the whole text.
  virtual Schritt durchlaufe(Zeilenschau& pass) = 0;
  virtual Schritt durchlaufe(Grenzlauf& pass) = 0;
  virtual Schritt durchlaufe(Trennerpruefung& pass) = 0;
  // A pass from the start of the text, for one that has had enough after
  // its first lines; its folge() is never called.
  virtual Schritt anfang(Anfangslauf& pass) = 0;
  // Bytes of line patterns (zeilenmuster.h) that the first pass may keep
  // for each stretch it reads, over which the rules of the fixed columns
  // then run; 0: none, those passes read the file.
  virtual std::size_t musterplatz() const = 0;

  // After a pass cancelled by the user: the line of the file it stopped in.
  virtual std::int64_t abbruchzeile() const = 0;
  // After Lesefehler: why, as an errno value or kKeinDateiname and the like.
  virtual int fehlernummer() const = 0;
  // Once the first durchlaufe has gone through: the line of a Ctrl-Z that
  // ended the text before more text, 0 if none.
  virtual std::int64_t strg_z_zeile() const = 0;
  // Closes the file.
  virtual void schliesse() = 0;
};

// Whether a runner class keeps line patterns: it says how many bytes of them.
template <class Roh, class = void>
struct MitMusterplatz : std::false_type {};
template <class Roh>
struct MitMusterplatz<Roh, std::void_t<decltype(std::declval<const Roh&>().musterplatz())>>
    : std::true_type {};

// The Laeufer of a runner class Roh, which runs any pass through its
// templates oeffne_mit(pfad, kopf), alle(pass) and vom_anfang(pass); where
// it has no musterplatz(), it keeps no line patterns.
template <class Roh>
class LaeuferVon : public Laeufer {
 public:
  explicit LaeuferVon(Roh& roh) : roh_(roh) {}

  Schritt oeffne(const std::string& pfad, Kopfsuche& kopf) override {
    return roh_.oeffne_mit(pfad, kopf);
  }
  Schritt durchlaufe(Zeilenschau& pass) override { return roh_.alle(pass); }
  Schritt durchlaufe(Grenzlauf& pass) override { return roh_.alle(pass); }
  Schritt durchlaufe(Trennerpruefung& pass) override { return roh_.alle(pass); }
  Schritt anfang(Anfangslauf& pass) override { return roh_.vom_anfang(pass); }
  std::size_t musterplatz() const override {
    if constexpr (MitMusterplatz<Roh>::value) {
      return roh_.musterplatz();
    } else {
      return 0;
    }
  }
  std::int64_t abbruchzeile() const override { return roh_.abbruchzeile(); }
  int fehlernummer() const override { return roh_.fehlernummer(); }
  std::int64_t strg_z_zeile() const override { return roh_.strg_z_zeile(); }
  void schliesse() override { roh_.schliesse(); }

 private:
  Roh& roh_;
};

}  // namespace zekomat
