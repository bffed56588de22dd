/*
 * Compares two texts for equality, ignoring the case of ASCII letters only, whatever the locale.
 */
#include <cstddef>

#include "core/core.h"

namespace zekomat {
namespace {

char Klein(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool GleichOhneFall(std::string_view a, std::string_view b) {
  // Equal lengths keep b[i] within bounds below.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Klein(a[i]) != Klein(b[i])) return false;
  return true;
}

}  // namespace zekomat
