// How many threads a run converts on: as many as the machine has cores,
// and no more than help.
#pragma once

namespace zekomat {

// One converting thread per processor core.
unsigned StandardThreads();
// More threads than this help nothing: four per core, at most 64.
unsigned HoechstensThreads();

}  // namespace zekomat
