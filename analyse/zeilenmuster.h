// The different lines of a stretch of a GK file as the rules of the column
// analysis see them: a line with its digits taken as "0", for no rule that
// cuts columns or counts fields tells one digit from another. A file of
// coordinates holds few such patterns however many lines it has, so the
// analysis can read the file once, keep each pattern with the first line
// that shows it and how many lines do, and run its rules over the patterns.
// The room for patterns is bounded: a file of too many keeps those it has
// met first and says that it is incomplete.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace zekomat {

class Zeilenmuster {
 public:
  // One pattern: its text, the first line (from 1) that shows it, and the
  // lines counted with it (of those given with `zaehlen`) and the first of
  // them.
  struct Muster {
    std::uint64_t schluessel = 0;
    std::uint32_t anfang = 0;  // of its text in worte_
    std::uint32_t laenge = 0;  // bytes
    std::int64_t erste = 0;
    std::int64_t gezaehlt = 0;
    std::int64_t erste_gezaehlte = 0;
  };

  // Room for patterns of `platz` bytes at most, their texts and what finds
  // them; 0 keeps none.
  explicit Zeilenmuster(std::size_t platz) : platz_(platz) {}

  // Line `nummer` (from 1): its pattern is kept or found, and with
  // `zaehlen` the line is counted with it. False: a new pattern that finds
  // no room; the patterns are incomplete from then on.
  bool nimm(std::string_view zeile, std::int64_t nummer, bool zaehlen);
  // Takes in the patterns of the stretch right behind the first `davor`
  // lines of this one's count; every pattern of both is kept.
  void folge(const Zeilenmuster& danach, std::int64_t davor);

  // Whether every line given is shown by a pattern.
  bool vollstaendig() const { return vollstaendig_; }
  // The patterns in the order of their first lines.
  const std::vector<Muster>& muster() const { return muster_; }
  std::string_view text(const Muster& muster) const {
    return {reinterpret_cast<const char*>(worte_.data() + muster.anfang), muster.laenge};
  }

 private:
  // The slot of the pattern of these words, or the empty one it goes to.
  std::size_t platz_von(std::uint64_t schluessel, const std::uint64_t* worte,
                        std::size_t laenge) const;
  // Whether a new pattern of `laenge` bytes keeps within the room.
  bool hat_platz(std::size_t laenge) const;
  // Adds a pattern whose slot is `platz`: its index + 1.
  std::size_t neu(std::size_t platz, std::uint64_t schluessel, const std::uint64_t* worte,
                  std::size_t laenge, std::int64_t nummer);
  void verdopple_tafel();

  std::size_t platz_;
  bool vollstaendig_ = true;
  // The patterns' texts one behind the other, each in whole words, the
  // last one filled with zeros.
  std::vector<std::uint64_t> worte_;
  std::vector<Muster> muster_;
  std::vector<std::uint32_t> tafel_;  // slots: index + 1 into muster_, 0 empty
};

}  // namespace zekomat
