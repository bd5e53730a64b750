// The checks an export run makes before it writes anything, against
// mistakes that would otherwise pass as success or lose data: an output
// that is the model, vertices that are not numbers, a slice count nobody
// means, a section pushed off the sheet by its offset.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/stl_image.h"
#include "print/page_metrics.h"

// Why the model file cannot be read, in the system's words after its path
// ("part.stl: No such file or directory", "parts: Is a directory"); nothing
// when it is a file this process may open.
std::optional<std::string> ModelFileProblem(const std::string& path);

// Whether writing `output` would overwrite or replace the file `model`:
// the same file under any name (links, "./", symbolic links followed).
bool OutputIsModel(const std::string& output, const std::string& model);

// Vertices of the image with a coordinate that is NaN or infinite.
std::uint64_t CountNonFiniteVertices(const StlImage& image);

// The slices of a model from ModelMinZ to ModelMaxZ at `increment`, not
// capped at 32 bits: `counted` (CountSlices) when below its cap, otherwise
// the height over the increment, which is that count to within one slice.
double TrueSliceCount(std::uint32_t counted, float ModelMinZ, float ModelMaxZ, float increment);

// Slices a run writes from the --first and --last texts (read as the window
// reads them: 0 or empty as 1 and "to the end") out of `sliceCount`.
double SlicesToWrite(double sliceCount, const std::string& firstText, const std::string& lastText);

// "12.34": millimetres with two decimals.
std::string Millimetres(double mm);

// The refusal of a section that the offset pushes over the sheet's edge:
// nothing when offset plus model fit the sheet, in the window's pixels
// (the same extents its page-fit test compares); the message in millimetres.
std::optional<std::string> OffsetOffSheet(const PrinterMetrics& sheet, double sheetWidthMm,
                                          double sheetHeightMm, const Float3& ModelMin, const Float3& ModelMax,
                                          std::int32_t offsetXPx, std::int32_t offsetYPx);

// "812 bytes", "12.3 kB", "4.5 MB", "1.2 GB" (powers of 1000).
std::string ByteSize(std::uint64_t bytes);

// Bytes of a file, or of every file in a folder.
std::uint64_t OutputBytes(const std::string& path);
