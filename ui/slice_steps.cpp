// The window's steps of one slice: cut, blank page, fill.
#include <QRadioButton>

#include "ui/Unit1.h"

void TForm1::IntersectSlicePlane() {
  // RadioButton1 checked cuts from the top; unchecked cuts from the bottom.
  const SliceDirection direction = RadioButton1->isChecked() ? SliceDirection::FromTop : SliceDirection::FromBottom;
  ::IntersectSlicePlane(StlImage, FacetIndex, SliceZ, direction, Segments, World);
  // SegmentCount follows the size of Segments after every cut, narrowed to 32 bits.
  SegmentCount = static_cast<std::uint32_t>(Segments.size());
}

void TForm1::ComputeSegmentBounds() { ::ComputeSegmentBounds(Segments, SegMin, SegMax); }

void TForm1::SortCrossings(float* Crossings, std::uint32_t CrossingCount) {
  ::SortCrossings(Crossings, CrossingCount);
}

void TForm1::CreateSliceBitmap() {
  SliceBitmap = ::CreateSliceBitmap(PageWidthPx, PageHeightPx, ColorDialog->Color);
}

void TForm1::FillSliceBitmap() {
  // The frame pairs the printer's x and y resolution with the model's minimum x and y.
  const FillFrame frame{PrinterDpiX, PrinterDpiY, ModelMin.x, ModelMin.y};
  // FillSliceRows works on this copy. The segment bounds and ScanY go in here and are written back
  // below, so whatever the fill changes carries over to the next call.
  FillState state;
  state.SegMin = SegMin;
  state.SegMax = SegMax;
  state.ScanY = ScanY;
  FillSliceRows(*SliceBitmap, Segments, frame, state, World);
  SegMin = state.SegMin;
  SegMax = state.SegMax;
  ScanY = state.ScanY;
}
