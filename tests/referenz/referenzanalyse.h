// The straightforward column analysis, as the yardstick for the engine's:
// the same rules (analyse/analyseregeln.h), run by a runner of its own that
// reads the GK file once, a character at a time (text.h), keeps its lines
// and gives them to every pass one by one from the first, on one thread,
// asking nobody whether to go on. Where the engine reads the file by the same rules, both say the
// same, find the same records and write the same trace lines.
#pragma once

#include "analyse/analyseregeln.h"
#include "log/tracelog.h"
#include "meldung/meldung.h"

namespace zekomat::referenz {

// Analyses the file as Engine::analysiere does, and says what it says in
// the same order, the message of a completed analysis included.
Analysebefund Referenzanalyse(const Analyseauftrag& auftrag, Reporter& reporter, TraceLog& log);

}  // namespace zekomat::referenz
