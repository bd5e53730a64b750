/*
 * Builds the repair messages as text from the counts the slicer run gathers. Each function returns
 * a string and prints nothing; Count chooses singular or plural, and Millimetres formats lengths.
 */
#include "export/run/repair_report.h"

#include <cstdio>

namespace {

// Count(1, ...) gives "1 gap closed", and both 0 and 2 take the plural form.
std::string Count(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Millimetres with four significant digits: gaps of micrometres stay readable.
std::string Millimetres(double mm) {
  char text[32];
  // %.4g keeps 0.0019 as "0.0019 mm" and turns 1234.567 into "1235 mm".
  std::snprintf(text, sizeof text, "%.4g mm", mm);
  return text;
}

}  // namespace

std::string RepairSummaryText(const RepairTally& tally, const ShellOrientation& shells) {
  // The gap count in the summary includes the far joins.
  return "repaired " + std::to_string(tally.repairedSlices) + " of " +
         Count(tally.slices, "slice", "slices") + ": " +
         Count(tally.gapsClosed + tally.farJoins, "gap closed", "gaps closed") + ", " +
         Count(tally.ShellsMerged(), "shell merged", "shells merged") + ", " +
         Count(shells.shellsTurnedOver, "shell turned over", "shells turned over");
}

std::string RepairDetailText(std::uint32_t sliceNumber, const SliceRepairNotes& notes, double toleranceMm) {
  std::string text = "slice " + std::to_string(sliceNumber) + ":";
  // The first part follows the colon after a space and later ones after a comma; if no part is
  // added, the text stays "slice N:".
  const char* separator = " ";
  const auto add = [&](const std::string& part) {
    text += separator + part;
    separator = ", ";
  };
  if (notes.closing.gapsClosed > 0)
    add(Count(notes.closing.gapsClosed, "gap closed", "gaps closed") + " (widest " +
        Millimetres(notes.closing.widestGap) + ")");
  if (notes.closing.farJoins > 0)
    add(Count(notes.closing.farJoins, "open end joined", "open ends joined") + " beyond " +
        Millimetres(toleranceMm) + " to the nearest (widest " + Millimetres(notes.closing.widestFarJoin) +
        ")");
  if (notes.turnedSegments > 0) add(Count(notes.turnedSegments, "segment", "segments") + " of turned facets");
  // Overlap is reported only when at least two shells are listed.
  if (notes.overlappingShells.size() >= 2)
    add(Count(notes.overlappingShells.size(), "shell", "shells") + " overlapping on " +
        Count(notes.overlapRows, "row", "rows"));
  return text;
}

// Every count is written, zeros included.
std::string ShellRepairText(const ShellOrientation& shells) {
  return "repair: " + Count(shells.shellCount, "shell", "shells") + " (" +
         std::to_string(shells.closedShells) + " closed), " + Count(shells.facetsTurned, "facet", "facets") +
         " turned to agree with its shell, " + Count(shells.shellsTurnedOver, "shell", "shells") +
         " turned over, " + Count(shells.cavities, "cavity", "cavities") + " kept";
}
