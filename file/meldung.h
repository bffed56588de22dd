// How the engine speaks to its user: every message goes through a Reporter
// that the caller implements (message boxes in the dialog, stderr lines in
// the batch tool). The engine itself never shows anything.
#pragma once

#include <optional>
#include <string>

namespace zekomat {

enum class Symbol { Keins, Fehler, Information, Warnung };

struct Meldung {
  std::string text;                    // UTF-8, "\n" separates lines
  std::optional<std::string> titel;    // none: the caller shows the program's name
  Symbol symbol = Symbol::Keins;
};

class Reporter {
 public:
  virtual ~Reporter() = default;
  // Shown in the order the engine calls it; the engine goes on when it returns.
  virtual void melde(const Meldung& meldung) = 0;
};

}  // namespace zekomat
