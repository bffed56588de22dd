// The straightforward conversion run, as the yardstick for the engine: the
// GK file read line by line with fgets, the fields cut out and read with
// sscanf("%lf"), the core formulas, the results written with "%.6f". It
// reads files with LF line ends (no CR, no Ctrl-Z), such as the generated
// test files.
#pragma once

#include <cstdint>
#include <string>

#include "core/core.h"
#include "table/feldtabelle.h"

namespace zekomat::bench {

// Writes the BL file for the fields `rechtswert` and `hochwert`; false if a
// file could not be opened, read or written.
bool Referenzlauf(const std::string& gk_pfad, const FeldSatz& rechtswert,
                  const FeldSatz& hochwert, const Ellipsoid* ellipsoid,
                  const std::string& bl_pfad);

// One plain pass over the file with fgets into a 501-byte buffer; the number
// of lines, or -1 if the file cannot be read.
std::int64_t ZaehleZeilen(const std::string& gk_pfad);

}  // namespace zekomat::bench
