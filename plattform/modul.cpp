#include "plattform/modul.h"

#include <dlfcn.h>

#include <system_error>

namespace zekomat {

std::filesystem::path ProgrammOrdner() {
  std::error_code fehler;
  const std::filesystem::path programm = std::filesystem::read_symlink("/proc/self/exe", fehler);
  return fehler ? std::filesystem::path() : programm.parent_path();
}

void* ModulFunktion(const std::filesystem::path& pfad, const char* name, std::string& grund) {
  if (!pfad.is_absolute()) {
    grund = "kein absoluter Pfad";
    return nullptr;
  }
  // RTLD_NOW: a library the module lacks shows here, not at its first call.
  // The module stays loaded: GDAL keeps its drivers until the process ends.
  void* modul = dlopen(pfad.c_str(), RTLD_NOW | RTLD_LOCAL);
  void* funktion = modul != nullptr ? dlsym(modul, name) : nullptr;
  if (funktion != nullptr) return funktion;
  const char* text = dlerror();
  grund = text != nullptr ? text : "";
  if (modul != nullptr) dlclose(modul);
  return nullptr;
}

}  // namespace zekomat
