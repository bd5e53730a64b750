// Fuzz target over the whole export: the model reader, the transforms, the
// run, the sheet and piece options and the PDF, PNG, SVG and DXF writers.
//
// The first kHeaderBytes bytes choose the settings (below); the rest is the
// model file, handed to the export's own run (RunExportTo) as a file held in
// memory. The run writes a PDF into memory, or PNG and SVG files into a
// scratch folder on a memory file system. The sheet is capped at
// kMaxSheetPx pixels a side and the run at a dozen slices, so that every
// input stays fast; the model is read once more to cap what the run's
// limits leave open (KeepFast).
//
// Checked: the exit status is one the run documents for such a model (never
// "cannot write" or "unexpected failure"); a written PDF has "nan" or "inf"
// in none of its text or page contents, its cross-reference offsets each
// point at "N 0 obj", every stream's /Length object holds the stream's size,
// and its page tree's /Count is the number of sheets written; a folder holds
// one file per sheet, and an SVG file has no "nan" or "inf" in it. Any
// breach aborts.
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/run/exit_status.h"
#include "export/run/export_options.h"
#include "export/run/export_run.h"
#include "export/run/slice_run.h"
#include "export/run/transform_steps.h"
#include "export/sheets/sheet_layout.h"
#include "model/fuzz/scratch_file.h"
#include "model/model_bounds.h"
#include "model/stl_any_reader.h"
#include "print/slice_sequence.h"
#include "slicer/slice_fill.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kHeaderBytes = 16;
constexpr std::int32_t kMaxSheetPx = 320;
constexpr std::int64_t kMaxTileFootprintPx = 1 << 20;
constexpr std::int64_t kMaxTilesPerSlice = 16;  // about: sheets the footprint covers
constexpr double kMaxPieceModelMm = 200;
// Warnings the run's fills may show (each a line on standard error).
constexpr std::size_t kMaxWarnings = 20000;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "export_fuzz: %s\n", what);
    std::abort();
  }
}

template <typename T, std::size_t N>
const T& Pick(const T (&table)[N], std::uint8_t byte) {
  return table[byte % N];
}

// The texts as a user could type them into the window's fields: valid,
// odd and refused ones.
constexpr const char* kIncrements[] = {"1.0",  "0.5", "0.25", "2",     "3.7", "0.1",  "10",
                                       ".5",   "0,5", "1e-2", "-1",    "0",   "abc",  "",
                                       "1e30", "nan", "inf",  "0.001", "7",   "1e-30"};
constexpr const char* kFirsts[] = {
    "1",  "2", "3", "",  "0", "5", "4294967295", "4294967296", "99999999999999999999",
    "17", "1", "2", "1", "1", "4", "1"};
// No empty text or 0 (both: to the end) and no large number: at a fine
// increment that would be millions of pages. A number beyond the count ends at the model's end.
constexpr const char* kLasts[] = {"1", "2", "3", "5", "8", "7", "12", "9",
                                  "1", "2", "4", "6", "3", "1", "10", "2"};
constexpr std::int32_t kDpis[] = {1, 2, 10, 25, 50, 72, 96, 150, 300, 0, -7, 33};
constexpr double kMillimetres[] = {8, 0, 2.5, 1000, 0.001, 10, 4, 37.3};
constexpr const char* kScales[] = {"0.5", "-3", "2", "0", "1e30", "1e-30"};
constexpr const char* kAngles[] = {"90", "-33.3", "180", "1e30", "x", "45"};

// Paper of about `byte` millimetres, at most kMaxSheetPx at `dpi`.
std::int64_t PaperMicrometres(std::uint8_t byte, std::int32_t dpi) {
  std::int64_t um = 1000 + std::int64_t{byte} * 1013;
  if (dpi >= 1) um = std::min<std::int64_t>(um, std::int64_t{kMaxSheetPx} * 25400 / dpi);
  return um;
}

// Header bytes:
//  0  format (low 2 bits: pdf, png, svg, dxf), bit 2 from the bottom, bit 3
//     offset in pixels, high nibble a transform (0..11 tag and value), the
//     piece options (12 numbers, 13 numbers and two 1 mm holes, 14 those
//     packed) with the sheet options the command line allows beside them,
//     or (15) neither
//  1  sheet options: label, marks, dowels, mirror, tile, nest, overview; bit 7
//     for SVG and DXF a 0.2 mm kerf (and for SVG the hairline style)
//  2  increment    3  first (low nibble), last (high nibble)
//  4  dpi X        5  dpi Y (bit 7 set: the same as X)
//  6  paper width  7  paper height
//  8  offset X     9  offset Y
//  10..12 colour red, green, blue
//  13 margin       14 overlap        15 gap
ExportOptions ReadHeader(const std::uint8_t* h) {
  ExportOptions options;
  const std::uint8_t format = h[0] & 3;
  options.format = format == 1   ? ExportFormat::kPng
                   : format == 2 ? ExportFormat::kSvg
                   : format == 3 ? ExportFormat::kDxf
                                 : ExportFormat::kPdf;
  if ((h[1] & 128) && IsOutlineFormat(options.format)) {
    options.cutter.kerfMm = 0.2;
    if (options.format == ExportFormat::kSvg) options.cutter.style = CutStyle::Hairline;
  }
  options.fromTop = (h[0] & 4) == 0;
  options.offsetInMillimetres = (h[0] & 8) == 0;
  if (const int t = h[0] >> 4; t < 12) {
    const TransformTag tag = static_cast<TransformTag>(t % 6);
    const bool rotate = tag >= kRotateX;
    options.transforms.push_back({tag, rotate ? Pick(kAngles, h[1] ^ h[2]) : Pick(kScales, h[1] ^ h[2])});
  }
  SheetOptions& sheets = options.sheets;
  sheets.label = h[1] & 1;
  sheets.marks = h[1] & 2;
  sheets.dowels = sheets.marks && (h[1] & 4);  // the command line needs --marks for --dowels
  sheets.mirror = h[1] & 8;
  sheets.tile = h[1] & 16;
  sheets.nest = (h[1] & 32) && !sheets.tile;  // and refuses --tile with --nest
  sheets.overview = h[1] & 64;
  sheets.marginMm = Pick(kMillimetres, h[13]);
  sheets.overlapMm = Pick(kMillimetres, h[14]);
  sheets.gapMm = Pick(kMillimetres, h[15]);
  if (const int t = h[0] >> 4; t >= 12 && t < 15) {
    PieceOptions& pieces = options.pieces;
    pieces.numbers = true;
    pieces.holeCount = t >= 13 ? 2 : 0;
    pieces.holeDiameterMm = 1;
    pieces.pack = t == 14;
    sheets.tile = sheets.mirror = sheets.nest = false;
    if (pieces.pack) sheets.label = sheets.marks = sheets.dowels = sheets.overview = false;
  }

  options.incrementText = Pick(kIncrements, h[2]);
  options.firstText = Pick(kFirsts, h[3] & 15);
  options.lastText = Pick(kLasts, h[3] >> 4);
  options.dpiX = Pick(kDpis, h[4]);
  options.dpiY = (h[5] & 128) ? options.dpiX : Pick(kDpis, h[5]);
  options.paper = {PaperMicrometres(h[6], options.dpiX), PaperMicrometres(h[7], options.dpiY)};
  options.offsetX = h[8];
  options.offsetY = h[9];
  options.colour = std::uint32_t{h[10]} | std::uint32_t{h[11]} << 8 | std::uint32_t{h[12]} << 16;
  options.quiet = true;
  return options;
}

// The folder that PNG and SVG runs write into, on a memory file system when
// there is one, named by process; emptied after every run. A process that
// ends without exit handlers (a crash, a timeout, libFuzzer's own ending)
// leaves its empty or partly filled folder: each start removes the folders
// of processes that are gone.
const fs::path& ScratchFolder() {
  static const fs::path folder = [] {
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    const std::string prefix = "lamelor-export-fuzz-";
    for (const fs::directory_entry& entry : fs::directory_iterator(base, ec)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(prefix, 0) != 0) continue;
      const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
      if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        fs::remove_all(entry.path(), ec);
    }
    const fs::path made = base / (prefix + std::to_string(getpid()));
    fs::remove_all(made, ec);
    Check(fs::create_directory(made, ec), "cannot create the scratch folder");
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(ScratchFolder(), ignored);
    });
    return made;
  }();
  return folder;
}

class SilentSink : public MessageSink {
 public:
  void ShowError(const std::string&) override {}
  char DecimalSeparator() const override { return '.'; }
};

// Ends a fill that shows more than kMaxWarnings warnings, by an exception
// caught in ManyWarnings (the fill holds its memory in objects that free it).
class CappedSink : public MessageSink {
 public:
  struct TooMany {};
  void ShowError(const std::string&) override {
    if (++shown_ > kMaxWarnings) throw TooMany{};
  }
  char DecimalSeparator() const override { return '.'; }

 private:
  std::size_t shown_ = 0;
};

// Whether the run's fills would show more than kMaxWarnings warnings in all:
// the run's own slices, cut as it cuts them, filled into a page of no rows
// (warnings do not depend on the page).
bool ManyWarnings(const ExportOptions& options, const LoadedModel& model, const PrinterMetrics& metrics) {
  const IncrementDecision increment = DecideIncrementOnEnterOrExit(options.incrementText);
  if (increment.resetField) return false;
  RunSettings settings;
  settings.direction = options.fromTop ? SliceDirection::FromTop : SliceDirection::FromBottom;
  settings.SliceIncrement = increment.SliceIncrement;
  settings.firstSliceText = options.firstText;
  settings.lastSliceText = options.lastText;
  settings.metrics = metrics;
  settings.makeBitmaps = false;
  settings.keepSegments = true;
  SilentSink silent;
  SliceRun run(model, settings, silent);
  if (!run.Start()) return false;
  const auto noRows = CreatePageBitmap(0, 0);
  const FillFrame frame{metrics.PrinterDpiX, metrics.PrinterDpiY, model.ModelMin.x, model.ModelMin.y};
  CappedSink capped;
  SliceResult slice;
  try {
    while (run.Next(slice)) {
      if (slice.segments.size() < 2) continue;
      FillState state;
      FillSliceRows(*noRows, slice.segments, frame, state, capped);
    }
  } catch (const CappedSink::TooMany&) {
    return true;
  }
  return false;
}

// Keeps every input fast where the run's own limits do not. The model is
// read, bounded and transformed as the run does it, then:
// - with --tile the run fills at the model's footprint, not at the sheet:
//   tiling is dropped when that footprint is large or covers many sheets;
// - with the piece options, models wider than kMaxPieceModelMm are passed over;
// - the window's bounds rule lets a NaN coordinate hide the model's true
//   extent (model/model_bounds.cpp), so a model of any size can pass the
//   page-fit test. The fill's work then stays within the page's rows, but
//   a slice whose rows off the page have an odd count shows a warning for
//   each of them (some 10^16 at most): inputs whose slices would show more
//   than kMaxWarnings are passed over.
bool KeepFast(ExportOptions& options) {
  LoadedModel model;
  SilentSink sink;
  if (ReadAnyStlFile(options.modelFile, model.image, sink) <= 0) return true;
  ComputeModelBounds(model.image, model.ModelMin, model.ModelMax);
  if (!ApplyTransformSteps(options.transforms, model, sink)) return true;
  if (options.dpiX < 1 || options.dpiY < 1) return true;
  // The piece options' depth grids are bounded in cells, not in time: over
  // a kilometre-wide sliver they take seconds under the sanitizers.
  if (options.pieces.Any() &&
      !(static_cast<double>(model.ModelMax.x) - model.ModelMin.x <= kMaxPieceModelMm &&
        static_cast<double>(model.ModelMax.y) - model.ModelMin.y <= kMaxPieceModelMm))
    return false;
  PrinterMetrics metrics{options.dpiX, options.dpiY, SheetPixels(options.paper.widthUm, options.dpiX),
                         SheetPixels(options.paper.heightUm, options.dpiY)};
  const PixelRect footprint = ModelFootprintInBitmap(metrics, model.ModelMin, model.ModelMax);
  const std::int64_t area = std::int64_t{footprint.width} * footprint.height;
  const std::int64_t sheetArea = std::int64_t{metrics.PageWidthPx} * metrics.PageHeightPx;
  if (area > kMaxTileFootprintPx || area > kMaxTilesPerSlice * sheetArea) options.sheets.tile = false;
  if (options.sheets.tile) {  // the run's page, and so its fit test, as the run makes them
    metrics.PageWidthPx = footprint.width;
    metrics.PageHeightPx = footprint.height;
  }
  return !ManyWarnings(options, model, metrics);
}

// Counts the sheets the run hands to its writer.
class CountingWriter : public SheetWriter {
 public:
  CountingWriter(std::unique_ptr<SheetWriter> writer, std::uint32_t& sheets)
      : writer_(std::move(writer)), sheets_(sheets) {}
  void PrepareSheet(Sheet& sheet) override { writer_->PrepareSheet(sheet); }
  bool WriteSheet(const Sheet& sheet) override {
    const bool written = writer_->WriteSheet(sheet);
    if (written) ++sheets_;
    error_ = writer_->Error();
    return written;
  }
  bool Finish() override {
    const bool finished = writer_->Finish();
    error_ = writer_->Error();
    return finished;
  }

 private:
  std::unique_ptr<SheetWriter> writer_;
  std::uint32_t& sheets_;
};

// A PDF into memory, PNG and SVG files into the scratch folder.
class MemoryDestination : public ExportDestination {
 public:
  ~MemoryDestination() override {
    Discard();
    std::free(buffer_);
  }
  bool Open(std::string& error) override {
    if (!toFolder_) {
      file_ = open_memstream(&buffer_, &length_);
      if (file_ == nullptr) error = "open_memstream failed";
    }
    return toFolder_ || file_ != nullptr;
  }
  std::unique_ptr<SheetWriter> MakeWriter(const ExportOptions& options, int digits, const InkBox& inkLimit,
                                          MessageSink& sink) override {
    std::unique_ptr<SheetWriter> writer =
        MakeSheetWriter(options, ScratchFolder().string(), file_, digits, inkLimit, sink);
    Check(writer != nullptr, "no writer for the format");
    return std::make_unique<CountingWriter>(std::move(writer), sheets_);
  }
  bool Close(std::string&) override {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    return true;
  }
  bool Commit(std::string&) override {
    committed_ = true;
    return true;
  }
  void Discard() override { Close(ignored_); }

  void SetToFolder(bool toFolder) { toFolder_ = toFolder; }
  bool Committed() const { return committed_; }
  std::uint32_t Sheets() const { return sheets_; }
  std::string_view Document() const { return {buffer_, committed_ ? length_ : 0}; }

 private:
  bool toFolder_ = false, committed_ = false;
  std::FILE* file_ = nullptr;
  char* buffer_ = nullptr;
  std::size_t length_ = 0;
  std::uint32_t sheets_ = 0;
  std::string ignored_;
};

// "nan" or "inf" as printf or to_chars spell a non-finite number ("-nan",
// "inf)"), not inside a longer name such as "/Info".
bool HasNonFiniteWord(std::string_view text) {
  auto isLetter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  for (std::size_t at = 0; at + 3 <= text.size(); ++at) {
    const char a = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
    const char b = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at + 1])));
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at + 2])));
    if (!((a == 'n' && b == 'a' && c == 'n') || (a == 'i' && b == 'n' && c == 'f'))) continue;
    const bool before = at > 0 && isLetter(text[at - 1]);
    const bool after = at + 3 < text.size() && isLetter(text[at + 3]);
    if (!before && !after) return true;
  }
  return false;
}

bool StartsWith(std::string_view text, std::size_t at, std::string_view what) {
  return at <= text.size() && text.substr(at).substr(0, what.size()) == what;
}

std::uint64_t ReadNumber(std::string_view text, std::size_t& at) {
  std::uint64_t value = 0;
  const std::size_t start = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 19)
    value = value * 10 + static_cast<std::uint64_t>(text[at++] - '0');
  Check(at > start, "a number expected in the PDF");
  return value;
}

std::string Inflate(std::string_view stream) {
  std::string out(std::max<std::size_t>(1024, stream.size() * 8), '\0');
  for (;;) {
    uLongf length = out.size();
    const int result = uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                                  reinterpret_cast<const Bytef*>(stream.data()), stream.size());
    if (result == Z_OK) {
      out.resize(length);
      return out;
    }
    Check(result == Z_BUF_ERROR && out.size() < (std::size_t{1} << 28), "a PDF stream does not inflate");
    out.resize(out.size() * 4);
  }
}

void CheckPdf(std::string_view pdf, std::uint32_t sheets) {
  Check(StartsWith(pdf, 0, "%PDF-"), "the PDF has no header");
  constexpr std::string_view kEnd = "%%EOF\n";
  Check(pdf.size() > kEnd.size() && pdf.substr(pdf.size() - kEnd.size()) == kEnd, "the PDF has no end");
  const std::size_t startxref = pdf.rfind("startxref\n");
  Check(startxref != std::string_view::npos, "the PDF has no startxref");
  std::size_t at = startxref + 10;
  const std::uint64_t xref = ReadNumber(pdf, at);
  Check(xref < startxref && StartsWith(pdf, xref, "xref\n0 "), "startxref does not point at the xref");
  at = xref + 7;
  const std::uint64_t objects = ReadNumber(pdf, at);
  Check(StartsWith(pdf, at, "\n0000000000 65535 f \n"), "the xref's first entry");
  at += 21;
  std::vector<std::uint64_t> offsets(objects, 0);
  for (std::uint64_t i = 1; i < objects; ++i) {
    Check(at + 20 <= pdf.size() && pdf.substr(at + 10, 10) == " 00000 n \n", "an xref entry's form");
    std::size_t digits = at;
    offsets[i] = ReadNumber(pdf, digits);
    Check(digits == at + 10, "an xref offset's digits");
    const std::string object = std::to_string(i) + " 0 obj\n";
    Check(offsets[i] < xref && StartsWith(pdf, offsets[i], object), "an xref offset misses its object");
    at += 20;
  }
  Check(StartsWith(pdf, at, "trailer\n"), "the xref is not followed by the trailer");

  // The text outside streams; each stream's size against its /Length, and
  // page contents (not images) read as text, inflated when compressed.
  std::string text;
  std::size_t from = 0;
  for (std::size_t open = pdf.find(">>\nstream\n"); open != std::string_view::npos;
       open = pdf.find(">>\nstream\n", from)) {
    // Searched back only to the previous stream's end: the whole document
    // each time would make large documents quadratic.
    const std::size_t back = pdf.substr(from, open - from).rfind(" 0 obj\n");
    Check(back != std::string_view::npos, "a stream outside an object");
    const std::size_t dictionary = from + back;
    const std::string_view head = pdf.substr(dictionary, open - dictionary);
    const std::size_t lengthAt = head.find("/Length ");
    Check(lengthAt != std::string_view::npos, "a stream without /Length");
    std::size_t lengthDigits = lengthAt + 8;
    std::uint64_t length = ReadNumber(head, lengthDigits);
    if (StartsWith(head, lengthDigits, " 0 R")) {  // the size written after the stream
      Check(length > 0 && length < objects, "a /Length object beyond the xref");
      std::size_t valueAt = offsets[length] + std::to_string(length).size() + 7;
      length = ReadNumber(pdf, valueAt);
    }
    const std::size_t body = open + 10;
    Check(body + length <= pdf.size() && StartsWith(pdf, body + length, "\nendstream\nendobj\n"),
          "a stream's /Length is not its size");
    text.append(pdf.substr(from, body - from));
    const std::string_view stream = pdf.substr(body, length);
    const bool image = head.find("/Subtype /Image") != std::string_view::npos;
    if (!image)
      text += head.find("/FlateDecode") != std::string_view::npos ? Inflate(stream) : std::string(stream);
    from = body + length;
  }
  text.append(pdf.substr(from));
  Check(!HasNonFiniteWord(text), "nan or inf in the PDF");

  const std::size_t tree = text.find("/Type /Pages /Count ");
  Check(tree != std::string::npos, "the PDF has no page tree");
  std::size_t countAt = tree + 20;
  Check(ReadNumber(text, countAt) == sheets, "the page tree's /Count is not the sheets written");
}

// After a complete run, one file per sheet, and SVG and DXF files without
// "nan" or "inf". Empties the folder either way.
void CheckFolder(bool complete, std::uint32_t sheets) {
  std::uint32_t files = 0;
  std::vector<fs::path> written;
  for (const fs::directory_entry& entry : fs::directory_iterator(ScratchFolder()))
    written.push_back(entry.path());
  for (const fs::path& path : written) {
    ++files;
    if (complete && (path.extension() == ".svg" || path.extension() == ".dxf")) {
      std::ifstream in(path, std::ios::binary);
      const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      Check(!HasNonFiniteWord(text), "nan or inf in an SVG or DXF file");
    }
    fs::remove(path);
  }
  Check(!complete || files == sheets, "the folder does not hold one file per sheet");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderBytes) return 0;
  if (!WriteScratchFile(data + kHeaderBytes, size - kHeaderBytes)) return 0;
  ExportOptions options = ReadHeader(data);
  options.modelFile = ScratchFile();
  if (!KeepFast(options)) return 0;

  const bool toFolder = options.format != ExportFormat::kPdf;
  MemoryDestination destination;
  destination.SetToFolder(toFolder);
  const int status = RunExportTo(options, destination);
  Check(status == kExitOk || status == kExitBadArguments || status == kExitPageTooSmall ||
            status == kExitModelRefused || status == kExitNoSlices || status == kExitOutOfMemory,
        "an exit status no such run should give");
  Check((status == kExitOk) == destination.Committed(), "a run kept its output without success, or not");
  if (toFolder) {
    CheckFolder(destination.Committed(), destination.Sheets());
    return 0;
  }
  if (destination.Committed()) CheckPdf(destination.Document(), destination.Sheets());
  return 0;
}
