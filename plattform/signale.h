// The signals that end the program: the temporary files of an output being
// written beside its place are removed before the program ends as the
// signal would end it, so that a run stopped by Ctrl-C or `kill` leaves
// nothing behind.
#pragma once

#include <filesystem>
#include <vector>

namespace zekomat {

// From now on, SIGINT, SIGTERM, SIGHUP and SIGPIPE (on Windows SIGINT,
// SIGTERM and SIGBREAK: Ctrl-C, Ctrl-Break) remove the temporary file of a
// BL file being written before they end the program as they would.
void EntferneTemporaereBeiSignal();
// From now on, SIGINT, SIGTERM and SIGHUP (on Windows SIGINT, SIGTERM and
// SIGBREAK) no longer end the program: a run that has asked its last
// question completes, and its output takes its place, rather than end with
// the BL file replaced all the same.
void IgnoriereAbbruchsignale();
// The temporary files (or empty folders) that a signal removes, in this
// order, until VergissTemporaere: those of a BL file, or of another output
// file written beside its place. Set by one writer at a time.
void MerkeTemporaere(const std::vector<std::filesystem::path>& pfade);
void VergissTemporaere();

}  // namespace zekomat
