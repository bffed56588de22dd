// Libraries the program loads only when it needs them (modules), such as
// the writers of the files for GIS programs with GDAL behind them: each from
// an absolute path the program names, never through a search path of the
// environment, and found from the folder of the running program. The POSIX
// calls (dlopen); Windows programs link their libraries instead.
#pragma once

#include <filesystem>
#include <string>

namespace zekomat {

// The folder of the running program's file, links followed; empty where the
// system does not tell it.
std::filesystem::path ProgrammOrdner();

// Loads the module at the absolute path `pfad` for the rest of the process
// and gives the address of its function `name`; null where it cannot be
// loaded or has no such function, with the system's reason in `grund`.
void* ModulFunktion(const std::filesystem::path& pfad, const char* name, std::string& grund);

}  // namespace zekomat
