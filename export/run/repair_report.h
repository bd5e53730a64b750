// The repair's words on stderr: one summary line per run, and with
// --verbose a line per repaired slice and one about the shells.
#pragma once

#include <cstdint>
#include <string>

#include "export/run/slice_run.h"

// "repaired 23 of 41 slices: 151 gaps closed, 4 shells merged, 2 shells turned over"
std::string RepairSummaryText(const RepairTally& tally, const ShellOrientation& shells);

// "slice 155: 1 gap closed (widest 0.0019 mm), 2 joined beyond 0.01 mm (widest 1.2 mm), 12 segments
// turned, shells 3 and 4 overlap on 40 rows"
std::string RepairDetailText(std::uint32_t sliceNumber, const SliceRepairNotes& notes, double toleranceMm);

// "repair: 5 shells (4 closed), 12 facets turned to agree with their shell, 1 shell turned over, 1 cavity
// kept"
std::string ShellRepairText(const ShellOrientation& shells);
