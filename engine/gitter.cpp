// What a run on the official route says about the grids it took.
#include "engine/engine.h"
#include "meldung/formatiere.h"

namespace zekomat {

std::optional<Meldung> Gittermeldung(const LaufErgebnis& ergebnis) {
  std::string text;
  for (const GitterPunkte& gitter : ergebnis.gitter) {
    if (gitter.punkte == 0) continue;
    text += (text.empty() ? "" : ", ") + gitter.name + " " + Tausender(gitter.punkte) +
            (gitter.punkte == 1 ? " Punkt" : " Punkte");
  }
  if (text.empty()) return std::nullopt;
  return Meldung{text + ".", "Gitter", Symbol::Information};
}

std::string Gitterzeile(const LaufErgebnis& ergebnis) {
  const std::optional<Meldung> meldung = Gittermeldung(ergebnis);
  return meldung ? *meldung->titel + ": " + meldung->text : std::string();
}

}  // namespace zekomat
