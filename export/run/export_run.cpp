#include "export/run/export_run.h"

#include <unistd.h>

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
#include "model/stl_any_reader.h"
#include "model/texts.h"
#include "print/preview_geometry.h"
#include "print/slice_sequence.h"

namespace {

volatile std::sig_atomic_t gSignal = 0;

void NoteSignal(int signal) { gSignal = signal; }

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int Fail(int status, const std::string& text) {
  std::fprintf(stderr, "lamelor-export: %s\n", text.c_str());
  return status;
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

int LoadModel(const ExportOptions& options, LoadedModel& model, StderrSink& sink) {
  const std::int64_t result = ReadAnyStlFile(options.modelFile, model.image, sink);
  if (result > 0) return kExitOk;
  return sink.LastMessage() == Texts().outOfMemory ? kExitOutOfMemory : kExitModelRefused;
}

// The output file or folder under a temporary name beside its final one,
// renamed there once complete; a stop signal ends the run with it removed.
class FileDestination : public ExportDestination {
 public:
  explicit FileDestination(const ExportOptions& options)
      : toFolder_(options.format != ExportFormat::kPdf), target_(options.output, toFolder_, options.force) {}
  ~FileDestination() override {
    if (file_ != nullptr) std::fclose(file_);
  }

  bool MayWrite(std::string& error) override { return target_.CheckFinalPath(error); }

  bool Open(std::string& error) override {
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
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed) error = std::strerror(errno);
    return closed;
  }
  bool Commit(std::string& error) override { return target_.Commit(error); }
  void Discard() override {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    target_.Discard();
  }

 private:
  bool toFolder_;
  OutputTarget target_;
  std::FILE* file_ = nullptr;
};

int Export(const ExportOptions& options, ExportDestination& destination) {
  StderrSink sink;
  std::string error;
  if (!destination.MayWrite(error)) return Fail(kExitCannotWrite, error);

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

  RunSettings settings;
  settings.direction = options.fromTop ? SliceDirection::FromTop : SliceDirection::FromBottom;
  settings.SliceIncrement = increment.SliceIncrement;
  settings.firstSliceText = options.firstText;
  settings.lastSliceText = options.lastText;
  settings.metrics = {options.dpiX, options.dpiY, SheetPixels(options.paper.widthUm, options.dpiX),
                      SheetPixels(options.paper.heightUm, options.dpiY)};
  settings.offsetX = options.offsetX;
  settings.offsetY = options.offsetY;
  settings.OffsetUnitMillimetres = options.offsetInMillimetres;
  settings.printColor = options.colour;
  settings.makeBitmaps = !IsOutlineFormat(options.format);
  settings.keepSegments = IsOutlineFormat(options.format);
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
  if (!run.Start()) return kExitPageTooSmall;
  // A model narrower than a pixel passes the fit test on a sheet of no
  // pixels (paper less than a pixel at the resolution), which no format holds.
  if (sheetMetrics.PageWidthPx < 1 || sheetMetrics.PageHeightPx < 1)
    return Fail(kExitPageTooSmall, "the sheet is less than a pixel at this resolution: x = " +
                                       std::to_string(sheetMetrics.PageWidthPx) +
                                       " y = " + std::to_string(sheetMetrics.PageHeightPx));
  if (run.ExpectedPages() == 0) return NoSlices(run.SliceCount());

  // The sheet options' places, fixed for the run from the model's bounds.
  SheetPlan plan;
  std::unique_ptr<SheetComposer> composer;
  std::unique_ptr<OutlineSheetComposer> outlineComposer;
  if (options.sheets.Any()) {
    const SliceOffsets offsets = ComputeSliceOffsets(options.offsetX, options.offsetY, 1.0f,
                                                     options.offsetInMillimetres, options.dpiX, options.dpiY);
    const SheetRun sheetRun{sheetMetrics,        model.ModelMin,      model.ModelMax,
                            offsets.PageOffsetX, offsets.PageOffsetY, run.SliceCount(),
                            run.ExpectedPages(), options.colour,      NumberDigits(run.LastExpectedSlice())};
    if (!PlanSheets(options.sheets, sheetRun, plan, sink)) return kExitPageTooSmall;
    // Instead of the size message: what the grid needs.
    if (plan.tiles) std::fprintf(stderr, "%s\n", SheetsPerSliceText(plan.tiles->SheetsPerSlice()).c_str());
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
      std::fputs(DescribeAlignHoles(holes, options.pieces.holeCount).c_str(), stderr);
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
      std::fprintf(stderr, "%s\n", PackReport(packed).c_str());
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
    }
  } else {
    SheetPipeline pipeline(*writer, layout);
    SliceResult slice;
    while (gSignal == 0 && run.Next(slice)) {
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
  if (writeFailed) return Fail(kExitCannotWrite, writer->Error().empty() ? error : writer->Error());
  if (!destination.Commit(error)) return Fail(kExitCannotWrite, error);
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
    std::fprintf(stderr, "%s\n", Texts().outOfMemory);
    return kExitOutOfMemory;
  } catch (const std::exception& e) {
    return Fail(kExitFailure, e.what());
  }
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
    case ExportFormat::kPng:
      return std::make_unique<PngWriter>(path, digits);
    case ExportFormat::kSvg:
      return std::make_unique<SvgSheetWriter>(path, digits, sink, options.cutter);
    case ExportFormat::kDxf:
      return std::make_unique<DxfSheetWriter>(path, digits, sink, options.cutter);
  }
  return nullptr;
}
