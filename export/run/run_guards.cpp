/*
 * Checks made around a run: whether the model file can be opened, whether the output is the model
 * itself, how many vertices are not finite, how many slices will be written, whether an offset
 * section fits its sheet, and how large the output turned out. Problems come back as message text,
 * and an empty optional means no problem.
 */
#include "export/run/run_guards.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "model/text_numbers.h"
#include "print/page_metrics.h"

std::optional<std::string> ModelFileProblem(const std::string& path) {
  struct stat st;
  // stat follows links, so a link to a folder is refused as a folder.
  if (stat(path.c_str(), &st) != 0) return path + ": " + std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return path + ": " + std::strerror(EISDIR);
  // The file is opened read-only only to test that it can be read, then closed.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return path + ": " + std::strerror(errno);
  close(fd);
  return std::nullopt;
}

bool OutputIsModel(const std::string& output, const std::string& model) {
  struct stat out, in;
  // Same device and inode means the same file, even under another name or a hard link. If either
  // stat fails, for example because the output doesn't exist yet, the result is false.
  return stat(output.c_str(), &out) == 0 && stat(model.c_str(), &in) == 0 && out.st_dev == in.st_dev &&
         out.st_ino == in.st_ino;
}

std::uint64_t CountNonFiniteVertices(const StlImage& image) {
  if (image.empty()) return 0;
  const std::uint32_t facets = TriangleCount(image);
  std::uint64_t count = 0;
  for (std::uint32_t f = 0; f < facets; ++f)
    for (int k = 0; k < 3; ++k) {
      const Float3 v = LoadVertex(image.bytes.get(), f, k);
      // Counted per vertex, so one facet with three non-finite corners adds 3.
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) ++count;
    }
  return count;
}

double TrueSliceCount(std::uint32_t counted, float ModelMinZ, float ModelMaxZ, float increment) {
  // A count at UINT32_MAX is taken as saturated and recomputed in double from height and
  // increment; the result is never below UINT32_MAX.
  if (counted < UINT32_MAX) return counted;
  const double height = static_cast<double>(ModelMaxZ) - static_cast<double>(ModelMinZ);
  return std::max<double>(UINT32_MAX, std::ceil(height / static_cast<double>(increment)));
}

double SlicesToWrite(double sliceCount, const std::string& firstText, const std::string& lastText) {
  // A first slice below 1 becomes 1, and a last slice of 0 or less means the end of the run.
  const double first = std::max<std::int32_t>(TextToInt(firstText), 1);
  const std::int32_t lastValue = TextToInt(lastText);
  const double last = lastValue > 0 ? std::min<double>(lastValue, sliceCount) : sliceCount;
  if (first > sliceCount) return 0;
  // A last slice below the first still gives the first one page.
  return std::max(last, first) - first + 1;
}

std::string Millimetres(double mm) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", mm);
  return text;
}

std::optional<std::string> OffsetOffSheet(const PrinterMetrics& sheet, double sheetWidthMm,
                                          double sheetHeightMm, const Float3& ModelMin, const Float3& ModelMax,
                                          std::int32_t offsetXPx, std::int32_t offsetYPx) {
  const std::int64_t width = ModelWidthPx(sheet, ModelMin, ModelMax);
  const std::int64_t height = ModelHeightPx(sheet, ModelMin, ModelMax);
  // The check is in pixels; only the message converts to millimetres, using 25.4 mm per inch over
  // the printer's dpi.
  if (offsetXPx + width <= sheet.PageWidthPx && offsetYPx + height <= sheet.PageHeightPx) return std::nullopt;
  const double modelX = static_cast<double>(ModelMax.x) - ModelMin.x;
  const double modelY = static_cast<double>(ModelMax.y) - ModelMin.y;
  const double offsetX = offsetXPx * 25.4 / sheet.PrinterDpiX, offsetY = offsetYPx * 25.4 / sheet.PrinterDpiY;
  return "the section does not fit the sheet at this offset: the model is " + Millimetres(modelX) + " x " +
         Millimetres(modelY) + " mm, at the offset " + Millimetres(offsetX) + ", " + Millimetres(offsetY) +
         " mm it reaches " + Millimetres(offsetX + modelX) + " x " + Millimetres(offsetY + modelY) +
         " mm, and the sheet is " + Millimetres(sheetWidthMm) + " x " + Millimetres(sheetHeightMm) +
         " mm; give a smaller --offset, or --center";
}

std::string ByteSize(std::uint64_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + " bytes";
  const char* units[] = {"kB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes) / 1000;
  int unit = 0;
  // 999.95 is where "%.1f" would print 1000.0, so 999,960 bytes become 999.96 kB and then "1.0
  // MB".
  while (value >= 999.95 && unit < 3) {
    value /= 1000;
    ++unit;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
  return text;
}

std::uint64_t OutputBytes(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A missing path or an unreadable size counts as 0 bytes.
  if (!fs::is_directory(path, ec)) {
    const std::uintmax_t size = fs::file_size(path, ec);
    return ec ? 0 : size;
  }
  std::uint64_t total = 0;
  // For a folder, regular files are summed through all subfolders, and any file whose size can't
  // be read is skipped.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path, ec)) {
    std::error_code sizeError;
    if (entry.is_regular_file(sizeError)) {
      const std::uintmax_t size = entry.file_size(sizeError);
      if (!sizeError) total += size;
    }
  }
  return total;
}
