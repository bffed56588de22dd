// Files as the engine meets them by their paths.
#pragma once

#include <string>

namespace zekomat {

// Whether two paths name the same file: the same text, or the same file
// reached through links or another relative path.
bool IstDieselbeDatei(const std::string& a, const std::string& b);

}  // namespace zekomat
