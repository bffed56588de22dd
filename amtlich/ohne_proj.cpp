// The official transformation where the program is built without PROJ: it
// is not contained, and no operation is ever ready, as if the grid were
// missing. Callers ask Enthalten() before they offer it.
#include <limits>

#include "amtlich/amtlich.h"

namespace zekomat::amtlich {

struct Transformation::Kontext {
  std::vector<std::string> gitter;  // none
};

bool Enthalten() { return false; }

Transformation::Transformation(Ziel) : kontext_(std::make_unique<Kontext>()) {}
Transformation::Transformation(std::unique_ptr<Kontext> kontext) : kontext_(std::move(kontext)) {}
Transformation::~Transformation() = default;
Transformation::Transformation(Transformation&&) noexcept = default;
Transformation& Transformation::operator=(Transformation&&) noexcept = default;

Transformation Transformation::kopie() const { return Transformation(std::make_unique<Kontext>()); }

bool Transformation::bereit() const { return false; }

const std::vector<std::string>& Transformation::gitter() const { return kontext_->gitter; }

void Transformation::transformiere(const double*, const double*, std::size_t anzahl,
                                   double* ost, double* nord, std::uint8_t* gitter) {
  for (std::size_t i = 0; i < anzahl; ++i) {
    ost[i] = nord[i] = std::numeric_limits<double>::infinity();
    gitter[i] = kKeinGitter;
  }
}

}  // namespace zekomat::amtlich
