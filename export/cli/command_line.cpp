/*
 * Reads the lamelor-export command line into ExportOptions with CLI11. Options are declared on a
 * CLI::App and bound either straight to fields of `options` or to local strings; after parsing,
 * those strings are converted by the model's text readers. Clashes between flags are left to
 * CLI11's needs and excludes. Clashes that depend on the chosen format, and values CLI11 cannot
 * check, are tested after parsing. Every refusal ends as a message on standard error and
 * kExitBadArguments, while -1 means the run may go on.
 */
#include "export/cli/command_line.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

#include "export/run/exit_status.h"
#include "model/text_numbers.h"

namespace {

// Footer printed under --help. documents_agree_test reads each status here as a line with two
// spaces, the number and two spaces, and compares the set with the README and the manual page, so
// a status added here must be added there too.
constexpr const char* kExitStatuses =
    "Exit status:\n"
    "  0    every slice written\n"
    "  1    unexpected failure\n"
    "  2    bad arguments (also a number that is not a number, a zero scale factor,\n"
    "       an increment not above 0, --first above --last, more pages than --max-pages,\n"
    "       a scale that carries vertices beyond the float range)\n"
    "  3    the page is too small for the model, at its offset too, or the resolution is below 1\n"
    "  4    the model file was refused (the message names the format and the library),\n"
    "       also vertices that are not finite numbers\n"
    "  5    the output cannot be written, is the model file, or exists and --force was not given\n"
    "  6    no slice to write (the first slice is beyond the model): no output is made\n"
    "  7    out of memory\n"
    "  129  hung up (SIGHUP)\n"
    "  130  interrupted (SIGINT)\n"
    "  141  broken pipe (SIGPIPE)\n"
    "  143  terminated (SIGTERM)\n"
    "       (after a signal no output and no temporary file is left behind)\n"
    "\n"
    "A sheet shows the section as seen from below, +y down the page: sheets stacked face up\n"
    "from the bottom slice need --mirror to give the model correctly handed.\n";

// The usage line names the output too: it is required, not one option among others.
class UsageFormatter : public CLI::Formatter {
 public:
  // Ignores the app and name CLI11 passes in and returns a fixed line, so the usage never lists
  // the options.
  std::string make_usage(const CLI::App*, std::string) const override {
    return "Usage: lamelor-export MODEL -o OUTPUT [OPTIONS]\n\n";
  }
};

// Prefixes the program name and points to --help, then returns kExitBadArguments so that callers
// can return its result directly.
int BadArgument(const std::string& text) {
  std::fprintf(stderr, "lamelor-export: %s\nRun with --help for more information.\n", text.c_str());
  return kExitBadArguments;
}

// Case-insensitive test of the last four characters: "slices.PDF" passes, while "pdf" (too short)
// and "out.pdfx" do not.
bool HasPdfExtension(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".pdf";
}

}  // namespace

// Returns -1 when the run may go on, or else the exit status; `options` may already be partly
// filled when a refusal is returned.
int ReadCommandLine(int argc, char** argv, ExportOptions& options) {
  CLI::App app{
      "Cuts a model (STL, OBJ, PLY, OFF, 3MF, AMF, glTF, COLLADA, 3DS and more) into slices as\n"
      "Lamelor's window prints them, and writes every slice to files: one PDF page per slice, or a\n"
      "folder of one PNG, SVG or DXF per slice.",
      "lamelor-export"};
  app.footer(kExitStatuses);
  app.formatter(std::make_shared<UsageFormatter>());
  app.set_version_flag("--version", "lamelor-export " LAMELOR_VERSION);

  // These options are read as text and converted after app.parse, so malformed values get the
  // program's own messages. default_str only changes what --help shows: the value used when an
  // option is absent is the initializer here, so the two must agree.
  std::string offsetUnit = "mm", format, dpi = "600", paper = "A4", offset = "0,0", colour = "000000";
  std::vector<std::string> scales, rotations;
  // Two flags instead of one, so that giving both is a parse error through excludes; only
  // fromBottom decides the direction after parsing.
  bool fromBottom = false, fromTop = false;

  app.add_option("MODEL", options.modelFile,
                 "The model file: STL (binary or text), OBJ, PLY, OFF, 3MF, AMF, glTF/GLB,\n"
                 "COLLADA, 3DS, FBX, X, MS3D, LWO, AC3D, ASE, NFF or SMD, told by its content\n"
                 "(the extension only hints); units are mm (3MF: its own unit, converted)")
      ->required();
  app.add_option("-o,--output", options.output,
                 "OUTPUT: a .pdf file, a folder for png, svg and dxf, or - for a PDF on standard\n"
                 "output")
      ->required();
  app.add_option("--increment", options.incrementText, "Slice thickness in mm, read as the window reads it")
      ->default_str("1.0");
  auto* top = app.add_flag("--from-top", fromTop, "Slice from the top (default)");
  app.add_flag("--from-bottom", fromBottom, "Slice from the bottom")->excludes(top);
  app.add_option("--first", options.firstText, "First slice (default 1)");
  app.add_option("--last", options.lastText, "Last slice (default: to the end)");
  // allow_extra_args(false) makes each --scale take a single value, so a word after it is not
  // taken as another factor.
  app.add_option("--scale", scales, "AXIS:FACTOR, AXIS x, y or z; repeatable, applied in order")
      ->allow_extra_args(false);
  app.add_option("--rotate", rotations, "AXIS:DEGREES; repeatable, applied in order with --scale")
      ->allow_extra_args(false);
  app.add_option("--dpi", dpi, "X[,Y] pixels per inch")->default_str("600");
  app.add_option("--paper", paper, "A3, A4, A5, Letter, Legal, Tabloid or WxH in mm (e.g. 254x254)")
      ->default_str("A4");
  app.add_option("--offset", offset, "X,Y page offset of the slice, whole numbers")->default_str("0,0");
  app.add_option("--offset-unit", offsetUnit, "mm or px")
      ->check(CLI::IsMember({"mm", "px"}))
      ->default_str("mm");
  app.add_option("--colour", colour, "Print colour RRGGBB")->default_str("000000");
  app.add_option("--format", format, "pdf, png, svg or dxf (default: from OUTPUT)")
      ->check(CLI::IsMember({"pdf", "png", "svg", "dxf"}));
  app.add_flag("--force", options.force, "Replace an existing output");
  // PositiveNumber refuses 0 and negatives while parsing, with exit status 2.
  app.add_option("--max-pages", options.maxPages, "Refuse a run of more slices than this")
      ->check(CLI::PositiveNumber)
      ->default_str("100000");
  app.add_flag("--quiet", options.quiet, "No progress bar");
  auto* repair = app.add_flag("--repair", options.repair,
                              "Repair broken meshes: facets oriented per shell, overlapping shells united "
                              "(nonzero fill), open outlines closed");
  // needs(repair): --close-gaps without --repair is a parse error.
  app.add_option("--close-gaps", options.closeGapsMm,
                 "With --repair: join outline ends closer than this, mm (the rest to their nearest)")
      ->check(CLI::NonNegativeNumber)
      ->default_str("0.01")
      ->needs(repair);
  app.add_flag("--verbose", options.verbose, "With --repair: what was repaired in each slice");

  // Aids for building the stack; without them every page is the window's.
  SheetOptions& sheets = options.sheets;
  // One range check shared by the millimetre options below; a value outside 0 to 1000 fails
  // parsing.
  const auto millimetres = CLI::Range(0.0, 1000.0);
  auto* label = app.add_flag("--label", sheets.label, "Print \"12/87  z 14.30 mm\" beside each section, outside the model");
  auto* marks =
      app.add_flag("--marks", sheets.marks, "Registration crosses at the same places on every sheet");
  app.add_flag("--dowels", sheets.dowels, "With --marks: a circle to punch around each cross")->needs(marks);
  auto* mirror = app.add_flag("--mirror", sheets.mirror, "Mirror the sections left-right");
  auto* tile = app.add_flag("--tile", sheets.tile,
                            "Print a section larger than the sheet over a grid of sheets, with crop marks");
  app.add_option("--overlap", sheets.overlapMm, "With --tile: band printed on both neighbours, mm")
      ->check(millimetres)
      ->default_str("10");
  auto* nest =
      app.add_flag("--nest", sheets.nest, "Put as many consecutive sections on a sheet as fit")->excludes(tile);
  // Any pairing of --center with --tile, --nest or --offset is refused by CLI11; --offset is named
  // by text because its option pointer was not kept.
  app.add_flag("--center", options.center, "Centre the section on the sheet instead of at --offset")
      ->excludes(tile)
      ->excludes(nest)
      ->excludes("--offset");
  app.add_option("--gap", sheets.gapMm, "With --nest, --overview and --pack: space between sections, mm")
      ->check(millimetres)
      ->default_str("4");
  auto* overview = app.add_flag("--overview", sheets.overview,
               "A contact sheet of every slice (PDF: the first page; PNG, SVG: overview.png, overview.svg)");
  app.add_option("--margin", sheets.marginMm, "Sheet edge kept free for marks and labels, mm")
      ->check(millimetres)
      ->default_str("8");

  // For a cutter (SVG, DXF): how outlines are drawn, and the kerf.
  std::string cutStyle = "filled", cutColour = "FF0000", engraveColour = "0000FF";
  app.add_option("--cut-style", cutStyle,
                 "SVG: filled (sections filled as printed) or hairline (outlines stroked for a cutter)")
      ->check(CLI::IsMember({"filled", "hairline"}))
      ->default_str("filled");
  // Both option pointers are kept so the checks after parsing can tell whether a colour was given
  // (count) and can name the option in a message.
  auto* cutColourOption =
      app.add_option("--cut-colour", cutColour, "With --cut-style hairline: colour of the cut lines, RRGGBB")
          ->default_str("FF0000");
  auto* engraveColourOption =
      app.add_option("--engrave-colour", engraveColour, "With --cut-style hairline: colour of labels, RRGGBB")
          ->default_str("0000FF");
  // The range refuses a negative kerf while parsing; whether a kerf suits the format is checked
  // after parsing.
  app.add_option("--kerf", options.cutter.kerfMm,
                 "SVG, DXF: width of the cut, mm; outlines move half of it away from the material")
      ->check(CLI::Range(0.0, 10.0))
      ->default_str("0");

  // The pieces of the sections as a cutter cuts them out.
  PieceOptions& pieces = options.pieces;
  auto* numbers = app.add_flag("--number-parts", pieces.numbers,
                               "Engrave each piece's slice number (\"12\", \"12b\") inside it, or beside it");
  auto* holes = app.add_option("--align-holes", pieces.holeCount,
                               "N holes through the stack, the same places in every section with room")
                    ->check(CLI::Range(1, 32));
  app.add_option("--hole-diameter", pieces.holeDiameterMm, "With --align-holes: hole diameter, mm")
      ->check(CLI::Range(0.1, 100.0))
      ->default_str("6")
      ->needs(holes);
  auto* pack = app.add_flag("--pack", pieces.pack,
                            "Lay the pieces of all slices on as few sheets as fit, --gap apart, numbered");
  // The piece options combine neither with tiling nor with mirroring, and --pack also refuses the
  // sheet aids and nesting.
  for (CLI::Option* pieceOption : {numbers, holes, pack}) pieceOption->excludes(tile)->excludes(mirror);
  pack->excludes(nest)->excludes(label)->excludes(marks)->excludes(overview);
  numbers->excludes(nest);
  holes->excludes(nest);

  // Help and version arrive as exceptions; app.exit prints them and gives 0. Any other parse error
  // is reported with CLI11's own text.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return BadArgument(e.what());
  }

  // Slicing from the top is the default: fromTop stays true unless --from-bottom was given.
  options.fromTop = !fromBottom;
  if (!IsSliceNumberText(options.firstText))
    return BadArgument("--first: expected a slice number, got '" + options.firstText + "'");
  if (!IsSliceNumberText(options.lastText))
    return BadArgument("--last: expected a slice number, got '" + options.lastText + "'");
  // The window would print the first slice alone; asked for here, it is a mistake.
  const std::int32_t first = TextToInt(options.firstText), last = TextToInt(options.lastText);
  // A first below 1 counts as 1, and a last of 0 or less is not compared. For example, --first 5
  // --last 3 is refused, while --first 0 --last 1 compares 1 with 1 and passes.
  if (last > 0 && last < std::max(first, 1))
    return BadArgument("--first " + options.firstText + " is above --last " + options.lastText);

  // --scale and --rotate in the order they were given on the command line.
  std::map<const CLI::Option*, std::size_t> used;
  const CLI::Option* scaleOption = app.get_option("--scale");
  for (const CLI::Option* option : app.parse_order()) {
    // Computed before the filter below; past it, true means --rotate.
    const bool rotate = option != scaleOption;
    if (option != scaleOption && option != app.get_option("--rotate")) continue;
    const std::string& text = (rotate ? rotations : scales).at(used[option]++);
    const std::optional<TransformStep> step = ReadTransformStep(text, rotate);
    if (!step)
      return BadArgument(std::string(rotate ? "--rotate" : "--scale") + ": expected AXIS:" +
                         (rotate ? "DEGREES" : "FACTOR") + " with AXIS x, y or z, got '" + text + "'");
    options.transforms.push_back(*step);
  }

  if (!ReadDpi(dpi, options.dpiX, options.dpiY))
    return BadArgument("--dpi: expected X or X,Y, got '" + dpi + "'");
  const std::optional<PaperSize> paperSize = ReadPaper(paper);
  if (!paperSize)
    return BadArgument("--paper: expected A3, A4, A5, Letter, Legal, Tabloid or WxH in mm, got '" + paper + "'");
  options.paper = *paperSize;
  if (!ReadOffset(offset, options.offsetX, options.offsetY))
    return BadArgument("--offset: expected X,Y as whole numbers, got '" + offset + "'");
  // IsMember leaves only mm or px, so false means pixels.
  options.offsetInMillimetres = offsetUnit == "mm";
  const std::optional<std::uint32_t> colourValue = ReadColour(colour);
  if (!colourValue) return BadArgument("--colour: expected RRGGBB, got '" + colour + "'");
  options.colour = *colourValue;

  // Without --format, only an output ending in .pdf or kStandardOutput is taken as PDF; a folder
  // name is refused rather than guessed.
  if (format.empty()) {
    if (!HasPdfExtension(options.output) && options.output != kStandardOutput)
      return BadArgument("cannot tell the format of '" + options.output + "': give --format pdf, png, svg or dxf");
    format = "pdf";
  }
  // IsMember has left only the four names, so the last branch is dxf.
  options.format = format == "pdf"   ? ExportFormat::kPdf
                   : format == "png" ? ExportFormat::kPng
                   : format == "svg" ? ExportFormat::kSvg
                                     : ExportFormat::kDxf;

  // A printed page has no cut: the cutter options are refused there rather
  // than ignored, so that a mistaken format is seen at once.
  const bool outlines = IsOutlineFormat(options.format);
  // A kerf of 0, the default, passes for every format; any other value needs an outline format.
  if (options.cutter.kerfMm != 0 && !outlines)
    return BadArgument("--kerf applies to svg and dxf output, not " + format);
  // Hairline is SVG only, while the kerf above also suits DXF.
  if (cutStyle == "hairline" && options.format != ExportFormat::kSvg)
    return BadArgument("--cut-style hairline applies to svg output (dxf is drawn in lines), not " + format);
  options.cutter.style = cutStyle == "hairline" ? CutStyle::Hairline : CutStyle::Filled;
  // Both colours are read the same way even when absent, so the defaults FF0000 and 0000FF must
  // stay valid RRGGBB. An explicitly given colour (count above 0) is refused unless the style is
  // hairline: "--cut-colour 00FF00" alone is refused, but with --cut-style hairline it is stored.
  for (auto [option, text, value] :
       {std::tuple{cutColourOption, &cutColour, &options.cutter.cutColour},
        std::tuple{engraveColourOption, &engraveColour, &options.cutter.engraveColour}}) {
    const std::optional<std::uint32_t> read = ReadColour(*text);
    if (!read) return BadArgument(option->get_name() + ": expected RRGGBB, got '" + *text + "'");
    if (option->count() > 0 && options.cutter.style != CutStyle::Hairline)
      return BadArgument(option->get_name() + " applies with --cut-style hairline");
    *value = *read;
  }
  // Every check passed; the caller goes on to the export.
  return -1;
}
