// The temporary files and folders in which a run writes its output beside
// the output's place, until the finished output takes that place. Their
// names tell which process on which computer made them, so that a later
// run into the same folder can remove those a killed run left behind.
#pragma once

#include <filesystem>
#include <string>

namespace zekomat {

// A name for a temporary file (`endung` ".bl") or folder (`endung` empty)
// of this process in `ordner`: ".zekomat-<computer>-<process>-<number>".
std::filesystem::path TemporaererPlatz(const std::filesystem::path& ordner,
                                       unsigned long long nummer, const std::string& endung);

// Removes from `ordner` the temporary files and folders that ZEKOMAT
// processes of this computer left there and that no longer run; nothing
// else, and nothing of a process that still runs or of another computer.
void RaeumeVerwaisteAuf(const std::filesystem::path& ordner);

}  // namespace zekomat
