// The straightforward conversion run, as the yardstick for the engine. It
// shares no code with the engine's run: the GK file is read a character at
// a time (text.h). Every line is whole, cut at 499 characters (a NUL byte
// is a character of it); comment and blank lines, the header and the title
// lines above the data give nothing (where semicolons part the fields,
// a line that begins with ';' is no comment). A data line's field texts are
// its columns amin..emax, or, where a separator parts the fields, the fields it cuts out with a loop of
// its own (a separator inside a field in double quotes does not count, the
// quotes go, "" inside them is one quote; a decimal comma parts no
// comma-separated fields unless every comma is to; a field the line lacks
// is empty). Without white space, each must be one decimal number (strtod,
// or the decimal-comma form), read by the core formulas and written with
// "%.6f"; "* *" where the line ran on behind its 499th character with more
// of the Rechtswert or the Hochwert. Where the engine reads the file by the
// same rules, both write the same BL file, byte for byte.
#pragma once

#include <cstdint>
#include <string>

#include "core/core.h"
#include "table/feldtabelle.h"

namespace zekomat::referenz {

// Writes the BL file for the fields of the records `rechtswert` and
// `hochwert` (from 0) of `tabelle`, found as the table says (its Trennung,
// the columns of fixed fields, its header and title lines); false if a file could not
// be opened, read or written.
bool Referenzlauf(const std::string& gk_pfad, const FeldTabelle& tabelle, int rechtswert,
                  int hochwert, const Ellipsoid* ellipsoid, const std::string& bl_pfad);

// One plain pass over the file with fgets; the number of lines ended by an
// LF, and a last one without, however long they are. -1 if the file cannot
// be read. It is the measure of reading speed, not of the engine's rules:
// it knows no CR line ends, reads on behind a Ctrl-Z, and sees no LF behind
// a NUL byte in the same piece, so such a line runs into the next.
std::int64_t ZaehleZeilen(const std::string& gk_pfad);

}  // namespace zekomat::referenz
