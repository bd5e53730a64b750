// The piece options of a run: numbers on every piece, alignment holes
// through the stack and the packed layout. They need every slice's pieces
// before the first sheet is written (the holes are chosen for the whole
// run, the layout places pieces of all slices together), so the run cuts
// and chains every slice first and hands the pieces here.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "export/sheets/align_holes.h"
#include "export/sheets/piece_numbers.h"
#include "export/sheets/section_pieces.h"
#include "export/sheets/sheet.h"
#include "model/message_sink.h"

struct PieceOptions {
  bool numbers = false;         // --number-parts
  int holeCount = 0;            // --align-holes N
  double holeDiameterMm = 6.0;  // --hole-diameter
  bool pack = false;            // --pack
  NumberStyle number;
  // The cutter's kerf (SVG, DXF): a hole's cut loop is drawn half of it
  // inside the hole's edge, so that the hole comes out at its diameter.
  double kerfMm = 0;

  bool Any() const { return numbers || holeCount > 0 || pack; }
};

// A piece with its marks, in model millimetres.
struct MarkedPiece {
  SectionPiece piece;
  std::vector<PointMm> holes;  // alignment holes it carries
  bool numbered = false;
  PieceNumber number;
};

// The marks of each piece: the holes it carries and, when asked (always
// when packing, which must tell the pieces apart), its number.
std::vector<MarkedPiece> MarkPieces(const std::vector<SlicePieces>& slices, const AlignHoles& holes,
                                    const PieceOptions& options);

// The marks of one slice's pieces on the slice's own sheet.
struct SliceMarks {
  std::vector<MarkedPiece> pieces;
  double holeDiameterMm = 6.0;
  double strokeMm = 0.2;
  double kerfMm = 0;  // as PieceOptions::kerfMm
};
struct RunMarks {
  std::map<std::uint32_t, SliceMarks> slices;

  const SliceMarks* Find(std::uint32_t slice) const {
    const auto found = slices.find(slice);
    return found == slices.end() ? nullptr : &found->second;
  }
};

// Every slice's marks, for the plain sheets of a run without --pack.
RunMarks MakeRunMarks(std::vector<MarkedPiece> pieces, const PieceOptions& options);

// Into the slice's bitmap, whose column 0 lies at `minX` and row 0 at
// `minY` (model mm): holes and numbers on a piece cut out of its ink,
// numbers beside a piece in ink.
void PaintSliceMarks(PageBitmap& bitmap, const SliceMarks& marks, float minX, float minY, std::int32_t dpiX,
                     std::int32_t dpiY);
// The same as cut circles and engraved strokes at the outline's place.
void AddSliceMarks(VectorAids& aids, const SliceMarks& marks, const OutlinePlacement& place);

// The packed layout: the sheets, the count and the area bound, and the
// pieces larger than an empty sheet in every turn (left out).
struct PackedSheets {
  std::vector<Sheet> sheets;
  std::vector<std::shared_ptr<const PageBitmap>> bitmaps;  // the raster sheets' pages
  std::int32_t sheetCount = 0;
  std::int64_t areaBound = 0;
  std::vector<std::string> tooLarge;
};

// Places the pieces on sheets of the layout's size inside `marginMm`,
// `gapMm` apart (with a kerf, SVG and DXF keep it between their cut
// lines). Raster sheets are filled from the placed outlines (the fill's own
// rule at the sheet's pixels, so every piece is as exact as a slice page);
// outline sheets hold the placed outlines themselves.
PackedSheets PackPieceSheets(const std::vector<MarkedPiece>& pieces, const SheetLayout& layout,
                             double marginMm, double gapMm, bool raster, const PieceOptions& options,
                             MessageSink& sink);

// "N sheets used (area bound M)".
std::string PackReport(const PackedSheets& packed);
