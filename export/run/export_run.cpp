#include "export/run/export_run.h"

#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "export/raster/pdf_writer.h"
#include "export/raster/png_writer.h"
#include "export/run/exit_status.h"
#include "export/run/output_target.h"
#include "export/run/piece_pass.h"
#include "export/run/progress_bar.h"
#include "export/run/repair_report.h"
#include "export/run/run_guards.h"
#include "export/run/sheet_pipeline.h"
#include "export/run/slice_run.h"
#include "export/run/stderr_sink.h"
#include "export/run/transform_steps.h"
#include "export/sheets/ink_box.h"
#include "export/sheets/outline_sheets.h"
#include "export/sheets/sheet_composer.h"
#include "export/sheets/sheet_file_names.h"
#include "export/vector/dxf_sheet_writer.h"
#include "export/vector/svg_sheet_writer.h"
#include "model/model_bounds.h"
#include "model/mesh_reader.h"
#include "model/texts.h"
#include "print/preview_geometry.h"
#include "print/slice_sequence.h"
#include "slicer/shell_orientation.h"

namespace {

volatile std::sig_atomic_t gSignal = 0;

void NoteSignal(int signal) { gSignal = signal; }

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // A closed terminal (SIGHUP) and a reader gone from the pipe (SIGPIPE)
  // end the run as Ctrl-C does: temporaries removed, 128 + the signal.
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaction(signal, &action, nullptr);
}

int Fail(int status, const std::string& text) {
  std::fprintf(stderr, "lamelor-export: %s\n", text.c_str());
  return status;
}

// Once per run, where the section comes within --margin of the sheet's
// edge: most printers leave a band there unprinted, and the window's
// offset 0,0 puts the section in the corner.
void WarnNearEdge(const ExportOptions& options, const PrinterMetrics& sheet, const LoadedModel& model,
                  const SliceOffsets& offsets, MessageSink& sink) {
  const double marginX = options.sheets.marginMm * options.dpiX / 25.4;
  const double marginY = options.sheets.marginMm * options.dpiY / 25.4;
  const double left = offsets.PageOffsetX, top = offsets.PageOffsetY;
  const double right = left + ModelWidthPx(sheet, model.ModelMin, model.ModelMax);
  const double bottom = top + ModelHeightPx(sheet, model.ModelMin, model.ModelMax);
  if (left >= marginX && top >= marginY && right <= sheet.PageWidthPx - marginX &&
      bottom <= sheet.PageHeightPx - marginY)
    return;
  sink.ShowError("the section comes within " + Millimetres(options.sheets.marginMm) +
                 " mm (--margin) of the sheet's edge, where many printers print nothing; --center or --offset "
                 "moves it");
}

// One line at the end for every slice whose outline did not close.
void ReportOpenOutlines(std::uint32_t slices, MessageSink& sink) {
  if (slices == 0) return;
  sink.ShowError(std::to_string(slices) + (slices == 1 ? " slice has" : " slices have") +
                 " an outline that is not closed (rows with an odd number of crossings, or a single "
                 "segment); --repair may close them");
}

// A writer's failure named after the output the user gave, with the
// system's reason: the PDF writer knows only the reason, the folder
// writers name their file under the temporary folder.
std::string WriteError(const std::string& writerError, const std::string& closeError,
                       const ExportOptions& options, const ExportDestination& destination) {
  if (writerError.empty()) return closeError;
  if (options.format == ExportFormat::kPdf)
    return destination.Name().empty() ? writerError : destination.Name() + ": " + writerError;
  std::string text = writerError;
  const std::string writing = destination.WritingPath();
  if (!writing.empty() && text.compare(0, writing.size(), writing) == 0)
    text.replace(0, writing.size(), destination.Name());
  return text;
}

// A run that would write nothing leaves no file: an empty document is no
// document to many readers, and a script must not take it for a result.
int NoSlices(std::uint32_t sliceCount) {
  return Fail(kExitNoSlices, "no slice to write: the first slice is beyond the model's " +
                                 std::to_string(sliceCount) + " slices at this increment; nothing written");
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The reader's messages after the model's path, as every file message is.
class ModelFileMessages : public MessageSink {
 public:
  ModelFileMessages(MessageSink& out, std::string path) : out_(out), path_(std::move(path)) {}
  void ShowError(const std::string& text) override {
    last_ = text;
    // The readers of other mesh formats name the file themselves.
    const bool named = text.compare(0, path_.size() + 2, path_ + ": ") == 0;
    out_.ShowError(named ? text : path_ + ": " + text);
  }
  char DecimalSeparator() const override { return out_.DecimalSeparator(); }
  const std::string& LastMessage() const { return last_; }

 private:
  MessageSink& out_;
  std::string path_;
  std::string last_;
};

// Every mesh format; STL as before, with the STL readers' messages
// (model/mesh_reader.h). A refusal is status 4, whichever reader refused.
int LoadModel(const ExportOptions& options, LoadedModel& model, StderrSink& sink) {
  // The system's reason first: the reader's own message is the same for
  // a missing file, a folder and a file nobody may read.
  if (const std::optional<std::string> problem = ModelFileProblem(options.modelFile))
    return Fail(kExitModelRefused, *problem);
  ModelFileMessages messages(sink, options.modelFile);
  const std::int64_t result = ReadAnyMesh(options.modelFile, model.image, messages);
  if (result <= 0) return messages.LastMessage() == Texts().outOfMemory ? kExitOutOfMemory : kExitModelRefused;
  // A NaN hides from every bound and an infinity fills the page with one
  // row: neither is a place on a sheet.
  if (const std::uint64_t bad = CountNonFiniteVertices(model.image); bad > 0)
    return Fail(kExitModelRefused, options.modelFile + ": " + std::to_string(bad) +
                                       (bad == 1 ? " vertex is not a finite number"
                                                 : " vertices are not finite numbers"));
  return kExitOk;
}

// The output file or folder under a temporary name beside its final one,
// renamed there once complete; a stop signal ends the run with it removed.
// "-o -" is standard output, written as the run goes: a PDF only, and never
// a terminal.
class FileDestination : public ExportDestination {
 public:
  explicit FileDestination(const ExportOptions& options)
      : toFolder_(options.format != ExportFormat::kPdf),
        toStdout_(options.output == kStandardOutput),
        output_(options.output),
        model_(options.modelFile),
        target_(options.output, toFolder_, options.force) {}
  ~FileDestination() override {
    if (file_ != nullptr && !toStdout_) std::fclose(file_);
  }

  bool MayWrite(std::string& error) override {
    if (toStdout_) {
      if (toFolder_)
        error = "-o -: standard output takes a PDF only (--format pdf); png and svg write a folder";
      else if (isatty(STDOUT_FILENO))
        error = "-o -: standard output is a terminal; redirect it to a file or a program";
      return error.empty();
    }
    // Also with --force: the model would be gone before the run could fail.
    if (OutputIsModel(output_, model_)) {
      error = output_ + ": this is the model file; the output would replace it";
      return false;
    }
    return target_.CheckFinalPath(error);
  }

  bool Open(std::string& error) override {
    if (toStdout_) {
      CatchStopSignals();
      file_ = stdout;
      return true;
    }
    if (!target_.Create(error)) return false;
    DiscardTemporaryOutputAtExit(&target_);
    CatchStopSignals();
    if (toFolder_) return true;
    file_ = std::fopen(target_.TemporaryPath().c_str(), "wb");
    if (file_ == nullptr) {
      error = target_.TemporaryPath() + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }
  std::unique_ptr<SheetWriter> MakeWriter(const ExportOptions& options, int digits, const InkBox& inkLimit,
                                          MessageSink& sink) override {
    return MakeSheetWriter(options, target_.TemporaryPath(), file_, digits, inkLimit, sink);
  }
  bool Close(std::string& error) override {
    if (file_ == nullptr) return true;
    const bool closed = toStdout_ ? std::fflush(file_) == 0 : std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed) error = Where() + ": " + std::strerror(errno);
    return closed;
  }
  bool Commit(std::string& error) override { return toStdout_ || target_.Commit(error); }
  std::string Where() const { return toStdout_ ? std::string("standard output") : output_; }
  void Discard() override {
    if (file_ != nullptr && !toStdout_) std::fclose(file_);
    file_ = nullptr;
    if (!toStdout_) target_.Discard();
  }
  std::string Name() const override { return Where(); }
  std::string WritingPath() const override { return toStdout_ ? std::string() : target_.TemporaryPath(); }

 private:
  bool toFolder_, toStdout_;
  std::string output_, model_;
  OutputTarget target_;
  std::FILE* file_ = nullptr;
};

// Scale factors the window would read as 0 for want of a number; said
// as such rather than as a zero factor.
int CheckNumbers(const ExportOptions& options) {
  if (!HasLeadingNumber(options.incrementText))
    return Fail(kExitBadArguments, "--increment: '" + options.incrementText + "' is not a number");
  for (const TransformStep& step : options.transforms) {
    if (step.tag >= kRotateX || HasLeadingNumber(step.valueText)) continue;
    const char axis = static_cast<char>('x' + (step.tag - kScaleX));
    return Fail(kExitBadArguments, std::string("--scale ") + axis + ":" + step.valueText + ": '" +
                                       step.valueText + "' is not a number");
  }
  return kExitOk;
}

// The section in the middle of the sheet: the offset in printer pixels
// that leaves as much paper on either side (the left and top get the odd
// pixel's less).
void CenterOnSheet(ExportOptions& options, const PrinterMetrics& sheet, const LoadedModel& model) {
  if (sheet.PrinterDpiX < 1 || sheet.PrinterDpiY < 1) return;
  const std::int32_t width = ModelWidthPx(sheet, model.ModelMin, model.ModelMax);
  const std::int32_t height = ModelHeightPx(sheet, model.ModelMin, model.ModelMax);
  options.offsetX = std::max<std::int32_t>(0, (sheet.PageWidthPx - width) / 2);
  options.offsetY = std::max<std::int32_t>(0, (sheet.PageHeightPx - height) / 2);
  options.offsetInMillimetres = false;
}

std::string SliceCountText(double count, std::uint32_t counted) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%.0f", counted == UINT32_MAX ? "about " : "", count);
  return text;
}

int Export(const ExportOptions& given, ExportDestination& destination) {
  const auto started = std::chrono::steady_clock::now();
  ExportOptions options = given;
  StderrSink sink;
  std::string error;
  if (!destination.MayWrite(error)) return Fail(kExitCannotWrite, error);
  if (const int status = CheckNumbers(options); status != kExitOk) return status;

  // The increment as the window takes it when its field is left.
  const IncrementDecision increment = DecideIncrementOnEnterOrExit(options.incrementText);
  if (increment.resetField) {
    sink.ShowError(Texts().incrementNotPositive);
    return kExitBadArguments;
  }

  LoadedModel model;
  if (const int status = LoadModel(options, model, sink); status != kExitOk) return status;
  ComputeModelBounds(model.image, model.ModelMin, model.ModelMax);
  if (!ApplyTransformSteps(options.transforms, model, sink)) return kExitBadArguments;
  // A factor can carry a finite model beyond the float range.
  if (!options.transforms.empty())
    if (const std::uint64_t bad = CountNonFiniteVertices(model.image); bad > 0)
      return Fail(kExitBadArguments, "after --scale and --rotate, " + std::to_string(bad) +
                                         (bad == 1 ? " vertex is not a finite number"
                                                   : " vertices are not finite numbers") +
                                         ": a factor too large?");

  const PrinterMetrics paperMetrics = {options.dpiX, options.dpiY, SheetPixels(options.paper.widthUm, options.dpiX),
                                      SheetPixels(options.paper.heightUm, options.dpiY)};
  // Tiles, nested cells and packed pieces are placed by the sheet options, not at the offset.
  const bool placedBySheets = options.sheets.tile || options.sheets.nest || options.pieces.pack;
  if (options.center && !placedBySheets) CenterOnSheet(options, paperMetrics, model);
  if (options.repair) model.shells = OrientShells(model.image);

  RunSettings settings;
  settings.direction = options.fromTop ? SliceDirection::FromTop : SliceDirection::FromBottom;
  settings.SliceIncrement = increment.SliceIncrement;
  settings.firstSliceText = options.firstText;
  settings.lastSliceText = options.lastText;
  settings.metrics = paperMetrics;
  settings.offsetX = options.offsetX;
  settings.offsetY = options.offsetY;
  settings.OffsetUnitMillimetres = options.offsetInMillimetres;
  settings.printColor = options.colour;
  settings.makeBitmaps = !IsOutlineFormat(options.format);
  settings.keepSegments = IsOutlineFormat(options.format);
  settings.repair = options.repair;
  settings.gapToleranceMm = options.closeGapsMm;
  const PrinterMetrics sheetMetrics = settings.metrics;
  if (options.sheets.tile && options.dpiX >= 1 && options.dpiY >= 1) {
    // Tiles are cuts of one bitmap that covers the model's footprint: the run
    // fills at that size, and its fit test is left with the resolution.
    const PixelRect footprint = ModelFootprintInBitmap(sheetMetrics, model.ModelMin, model.ModelMax);
    settings.metrics.PageWidthPx = footprint.width;
    settings.metrics.PageHeightPx = footprint.height;
  }
  if (options.pieces.pack && options.dpiX >= 1 && options.dpiY >= 1) {
    // Packed, the pieces go on the sheets, not the model: only each piece
    // must fit, which the layout checks.
    const PixelRect footprint = ModelFootprintInBitmap(sheetMetrics, model.ModelMin, model.ModelMax);
    settings.metrics.PageWidthPx = std::max(footprint.width, sheetMetrics.PageWidthPx);
    settings.metrics.PageHeightPx = std::max(footprint.height, sheetMetrics.PageHeightPx);
  }
  SliceRun run(model, settings, sink);
  if (!run.Start()) {
    // After the window's pixels, what the user can change.
    if (options.dpiX >= 1 && options.dpiY >= 1)
      Fail(kExitPageTooSmall,
           "the model is " + Millimetres(static_cast<double>(model.ModelMax.x) - model.ModelMin.x) + " x " +
               Millimetres(static_cast<double>(model.ModelMax.y) - model.ModelMin.y) + " mm, the sheet " +
               Millimetres(options.paper.widthUm / 1000.0) + " x " +
               Millimetres(options.paper.heightUm / 1000.0) +
               " mm: give --tile to print each section over several sheets, a larger --paper, or a smaller "
               "--scale");
    return kExitPageTooSmall;
  }
  // A model narrower than a pixel passes the fit test on a sheet of no
  // pixels (paper less than a pixel at the resolution), which no format holds.
  if (sheetMetrics.PageWidthPx < 1 || sheetMetrics.PageHeightPx < 1)
    return Fail(kExitPageTooSmall, "the sheet is less than a pixel at this resolution: x = " +
                                       std::to_string(sheetMetrics.PageWidthPx) +
                                       " y = " + std::to_string(sheetMetrics.PageHeightPx));
  if (run.ExpectedPages() == 0) return NoSlices(run.SliceCount());

  // A slice count nobody means (an increment typed a thousand times too
  // small) is refused before the first page, with the true count, which
  // the run's own 32-bit count would cap.
  const double sliceCount =
      TrueSliceCount(run.SliceCount(), model.ModelMin.z, model.ModelMax.z, increment.SliceIncrement);
  const double slicesToWrite = SlicesToWrite(sliceCount, options.firstText, options.lastText);
  if (slicesToWrite > static_cast<double>(options.maxPages)) {
    const std::string count = SliceCountText(slicesToWrite, run.SliceCount());
    return Fail(kExitBadArguments, "the run would write " + count + " pages (the model has " +
                                       SliceCountText(sliceCount, run.SliceCount()) +
                                       " slices at this increment), more than --max-pages allows (" +
                                       std::to_string(options.maxPages) +
                                       "); give a larger --increment, --first and --last, or --max-pages " +
                                       SliceCountText(slicesToWrite, 0) + " to write them all");
  }

  const SliceOffsets pageOffsets = ComputeSliceOffsets(options.offsetX, options.offsetY, 1.0f,
                                                       options.offsetInMillimetres, options.dpiX, options.dpiY);
  if (!placedBySheets) {
    // The window's fit test leaves the offset out; a section pushed over
    // the edge would be cut there, or leave every page blank.
    if (const std::optional<std::string> off =
            OffsetOffSheet(sheetMetrics, options.paper.widthUm / 1000.0, options.paper.heightUm / 1000.0,
                           model.ModelMin, model.ModelMax, pageOffsets.PageOffsetX, pageOffsets.PageOffsetY))
      return Fail(kExitPageTooSmall, *off);
    WarnNearEdge(options, sheetMetrics, model, pageOffsets, sink);
  }

  // The sheet options' places, fixed for the run from the model's bounds.
  SheetPlan plan;
  std::unique_ptr<SheetComposer> composer;
  std::unique_ptr<OutlineSheetComposer> outlineComposer;
  if (options.sheets.Any()) {
    const SliceOffsets& offsets = pageOffsets;
    const SheetRun sheetRun{sheetMetrics,        model.ModelMin,      model.ModelMax,
                            offsets.PageOffsetX, offsets.PageOffsetY, run.SliceCount(),
                            run.ExpectedPages(), options.colour,      NumberDigits(run.LastExpectedSlice())};
    if (!PlanSheets(options.sheets, sheetRun, plan, sink)) return kExitPageTooSmall;
    // Instead of the size message: what the grid needs.
    if (plan.tiles) sink.ShowError(SheetsPerSliceText(plan.tiles->SheetsPerSlice()));
    if (!IsOutlineFormat(options.format)) composer = std::make_unique<SheetComposer>(plan);
  }

  SheetLayout layout;
  layout.widthPx = sheetMetrics.PageWidthPx;
  layout.heightPx = sheetMetrics.PageHeightPx;
  layout.dpiX = options.dpiX;
  layout.dpiY = options.dpiY;
  layout.widthMm = options.paper.widthUm / 1000.0;
  layout.heightMm = options.paper.heightUm / 1000.0;
  layout.sliceCount = run.SliceCount();
  layout.ModelMinX = model.ModelMin.x;
  layout.ModelMinY = model.ModelMin.y;
  layout.colour = options.colour;
  layout.composer = composer.get();
  if (options.sheets.Any() && IsOutlineFormat(options.format)) {
    outlineComposer = std::make_unique<OutlineSheetComposer>(plan, layout);
    layout.outlineComposer = outlineComposer.get();
  }

  // The piece options look at every slice's pieces first: a pass that cuts
  // and chains, without filling.
  RunMarks marks;
  PackedSheets packed;
  if (options.pieces.Any()) {
    std::vector<SlicePieces> pieces;
    if (options.pieces.pack) {
      pieces = CollectSlicePieces(model, settings, sink);
    } else {
      // The second pass shows the cut's warnings in their place.
      SilentSink silent(sink.DecimalSeparator());
      pieces = CollectSlicePieces(model, settings, silent);
    }
    AlignHoles holes;
    if (options.pieces.holeCount > 0) {
      holes = PlanAlignHoles(pieces, options.pieces.holeCount, options.pieces.holeDiameterMm);
      // One message a line, so that each says whose it is.
      const std::string description = DescribeAlignHoles(holes, options.pieces.holeCount);
      for (std::size_t begin = 0, end; begin < description.size(); begin = end + 1) {
        end = description.find('\n', begin);
        if (end == std::string::npos) end = description.size();
        sink.ShowError(description.substr(begin, end - begin));
      }
    }
    PieceOptions pieceOptions = options.pieces;
    if (IsOutlineFormat(options.format)) pieceOptions.kerfMm = options.cutter.kerfMm;
    std::vector<MarkedPiece> marked = MarkPieces(pieces, holes, pieceOptions);
    if (options.pieces.pack) {
      packed = PackPieceSheets(marked, layout, options.sheets.marginMm, options.sheets.gapMm,
                               !IsOutlineFormat(options.format), pieceOptions, sink);
      if (!packed.tooLarge.empty()) {
        std::string names;
        for (const std::string& name : packed.tooLarge) names += (names.empty() ? "" : ", ") + name;
        return Fail(kExitPageTooSmall, "pieces larger than the sheet inside its margin: " + names);
      }
      sink.ShowError(PackReport(packed));
    } else {
      marks = MakeRunMarks(std::move(marked), pieceOptions);
      layout.marks = &marks;
    }
  }

  if (!destination.Open(error)) return Fail(kExitCannotWrite, error);
  // A number beside a piece may lie outside the model's footprint, where the
  // slice bitmap otherwise has no ink: then the whole bitmap is searched.
  const InkBox inkLimit = options.pieces.numbers && !options.pieces.pack
                              ? InkBox{0, 0, sheetMetrics.PageWidthPx, sheetMetrics.PageHeightPx}
                              : SliceInkLimit(sheetMetrics, model.ModelMin, model.ModelMax);
  const std::unique_ptr<SheetWriter> writer =
      destination.MakeWriter(options, NumberDigits(run.LastExpectedSlice()), inkLimit, sink);

  ProgressBar progress(!options.quiet && isatty(STDERR_FILENO), run.ExpectedPages());
  sink.SetProgressBar(&progress);
  bool writeFailed = false;
  std::uint32_t slicesWritten = 0;
  std::uint64_t sheetsWritten = 0;
  if (options.pieces.pack) {
    // The sheets are complete: written in order, with no slices to cut.
    for (Sheet& sheet : packed.sheets) {
      if (gSignal != 0) break;
      writer->PrepareSheet(sheet);
      if (!writer->WriteSheet(sheet)) {
        writeFailed = true;
        break;
      }
      ++slicesWritten;
      ++sheetsWritten;
    }
  } else {
    SheetPipeline pipeline(*writer, layout);
    SliceResult slice;
    while (gSignal == 0 && run.Next(slice)) {
      if (options.repair && options.verbose && run.LastRepair().Changed())
        sink.ShowError(RepairDetailText(slice.sliceNumber, run.LastRepair(), options.closeGapsMm));
      if (!pipeline.Push(std::move(slice))) {
        writeFailed = true;
        break;
      }
      std::uint32_t lastSlice = 0;
      const std::uint32_t written = pipeline.Written(lastSlice);
      if (written > 0) sink.ShowProgress(written, lastSlice);
    }
    if (!writeFailed && gSignal == 0 && !pipeline.PushFinalSheets()) writeFailed = true;
    writeFailed = !pipeline.Drain() || writeFailed;
    std::uint32_t lastSlice = 0;
    slicesWritten = pipeline.Written(lastSlice);
    sheetsWritten = pipeline.SheetsWritten();
    if (slicesWritten > 0) sink.ShowProgress(slicesWritten, lastSlice);
  }
  sink.SetProgressBar(nullptr);
  progress.Clear();

  if (gSignal != 0) {
    destination.Discard();
    return 128 + gSignal;
  }
  // Should the run end before its first slice after all, the same answer.
  if (!writeFailed && slicesWritten == 0) {
    destination.Discard();
    return NoSlices(run.SliceCount());
  }
  if (!writeFailed && !writer->Finish()) writeFailed = true;
  if (std::string closeError; !destination.Close(closeError) && !writeFailed) {
    writeFailed = true;
    error = closeError;
  }
  // With --repair the suggestion would be the option already given.
  if (!options.repair) ReportOpenOutlines(run.SlicesWithOpenOutlines() + sink.OpenOutlineSheets(), sink);
  if (writeFailed) return Fail(kExitCannotWrite, WriteError(writer->Error(), error, options, destination));
  if (!destination.Commit(error)) return Fail(kExitCannotWrite, error);
  if (options.repair) {
    if (options.verbose) sink.ShowError(ShellRepairText(model.shells));
    sink.ShowError(RepairSummaryText(run.Repairs(), model.shells));
  }
  if (!options.quiet && isatty(STDERR_FILENO)) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const bool named = destination.Name() != "standard output";
    char text[64];
    std::snprintf(text, sizeof text, " in %.1f s", seconds);
    // Pages are what the user counts on paper; slices where the sheet
    // options make them differ (tiles, nesting, the contact sheet).
    std::string what = std::to_string(sheetsWritten) + (sheetsWritten == 1 ? " page" : " pages");
    if (sheetsWritten != slicesWritten)
      what += " (" + std::to_string(slicesWritten) + (slicesWritten == 1 ? " slice)" : " slices)");
    sink.ShowError(what + " written to " + destination.Name() +
                   (named ? " (" + ByteSize(OutputBytes(destination.Name())) + ")" : std::string()) + text);
  }
  return kExitOk;
}

int ExportToFiles(const ExportOptions& options) {
  FileDestination destination(options);
  return Export(options, destination);
}

// Out of memory and unforeseen failures as exit statuses, not aborts.
template <typename Run>
int Guarded(Run run) {
  try {
    return run();
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "lamelor-export: %s\n", Texts().outOfMemory);
    return kExitOutOfMemory;
  } catch (const std::exception& e) {
    return Fail(kExitFailure, e.what());
  }
}

// The outline writers' options with the run's repair: repaired outlines are
// chained along their direction and united by the nonzero rule.
CutterOptions RunCutterOptions(const ExportOptions& options) {
  CutterOptions cutter = options.cutter;
  cutter.repaired = options.repair;
  return cutter;
}

}  // namespace

int RunExport(const ExportOptions& options) {
  return Guarded([&] { return ExportToFiles(options); });
}

int RunExportTo(const ExportOptions& options, ExportDestination& destination) {
  return Guarded([&] { return Export(options, destination); });
}

std::unique_ptr<SheetWriter> MakeSheetWriter(const ExportOptions& options, const std::string& path,
                                             std::FILE* file, int digits, const InkBox& inkLimit,
                                             MessageSink& sink) {
  switch (options.format) {
    case ExportFormat::kPdf: {
      auto pdf =
          std::make_unique<PdfWriter>(file, BaseName(options.modelFile), "lamelor-export " LAMELOR_VERSION);
      pdf->LimitSliceInk(inkLimit);
      return pdf;
    }
    case ExportFormat::kPng: {
      auto png = std::make_unique<PngWriter>(path, digits);
      png->LimitSliceInk(inkLimit);
      return png;
    }
    case ExportFormat::kSvg:
      return std::make_unique<SvgSheetWriter>(path, digits, sink, RunCutterOptions(options));
    case ExportFormat::kDxf:
      return std::make_unique<DxfSheetWriter>(path, digits, sink, RunCutterOptions(options));
  }
  return nullptr;
}
