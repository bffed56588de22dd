// The texts of the status line at the bottom of the dialog: one short
// German sentence or two about what the last analysis or run did.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <optional>

#include "engine/engine.h"

namespace zekomat::app {

// After "Analyse": how many fields, and whether Rechtswert and Hochwert have
// been proposed; or that the analysis found none.
wxString StatusNachAnalyse(AnalyseErgebnis ergebnis, int felder,
                       const std::optional<Vorschlag>& vorschlag);

// After "Start": what was converted, where to and in how many seconds, and
// what the run has to warn about; or why nothing or not all was converted.
// `bl_name` is the BL file's name without its folder; the route's target
// is named as Route::status says, "(WGS84)", "(ETRS89, amtlich, BeTA2007)"
// ("(ETRS89, amtlich)" where the run may take a state's grid), and on the
// official route the "Gitter:" line follows.
wxString StatusNachLauf(const LaufErgebnis& ergebnis, const wxString& bl_name,
                    const Route& route, double sekunden);

}  // namespace zekomat::app
