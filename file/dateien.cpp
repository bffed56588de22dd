#include "file/dateien.h"

#include <filesystem>
#include <system_error>

namespace zekomat {

bool IstDieselbeDatei(const std::string& a, const std::string& b) {
  if (a == b) return true;
  namespace fs = std::filesystem;
  std::error_code fehler;
  if (fs::equivalent(a, b, fehler) && !fehler) return true;
  // A file that is not there yet: the same path once spelled out.
  const fs::path pa = fs::weakly_canonical(fs::absolute(a, fehler), fehler);
  const fs::path pb = fs::weakly_canonical(fs::absolute(b, fehler), fehler);
  return !fehler && pa == pb;
}

}  // namespace zekomat
