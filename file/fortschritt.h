// Counts the lines of one pass over the GK file and asks the reporter every
// few thousand lines whether to go on.
#pragma once

#include "file/gkleser.h"
#include "file/meldung.h"

namespace zekomat {

class Fortschrittszaehler {
 public:
  Fortschrittszaehler(Reporter& reporter, const GkLeser& leser, int durchgang)
      : reporter_(reporter), leser_(leser), durchgang_(durchgang) {}

  // Counts one line; false when the user has cancelled.
  bool zeile() {
    if ((++zeilen_ & kAbstand) != 0) return true;
    return reporter_.weiter({durchgang_, zeilen_, leser_.gelesen(), leser_.groesse()});
  }
  std::int64_t zeilen() const { return zeilen_; }

 private:
  static constexpr std::int64_t kAbstand = (1 << 14) - 1;

  Reporter& reporter_;
  const GkLeser& leser_;
  int durchgang_;
  std::int64_t zeilen_ = 0;
};

}  // namespace zekomat
