// The preview's size and drawing, the page offset, and the zoom, unit and
// offset handlers.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "model/text_numbers.h"
#include "print/preview_geometry.h"
#include "ui/Unit1.h"
#include "ui/preview_image.h"

// The item is looked up by its exact, case-sensitive text. Typed text that matches no item gives
// -1.
int TForm1::ZoomItemIndex() const {
  return ComboBoxZoom->findText(ComboBoxZoom->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

float TForm1::PreviewZoom() const { return PreviewZoomForIndex(ZoomItemIndex()); }

void TForm1::SizePreview(float zoom) {
  const PreviewSize size = SizePreviewFor(PageWidthPx, PageHeightPx, zoom);
  Image1->resize(size.width, Image1->height());
  Image1->resize(size.width, size.height);
}

void TForm1::ShowBlankPreview() { Image1->ShowBlank(); }

// The offset fields count as millimetres only while Button1 reads "mm". The preview is drawn at
// the zoomed offsets, and the page offsets are returned for printing.
PageOffset TForm1::RedrawPreview(float zoom) {
  const bool OffsetUnitMillimetres = Button1->text() == QStringLiteral("mm");
  const SliceOffsets offsets =
      ComputeSliceOffsets(TextToInt(EditOffsetX->text().toStdString()), TextToInt(EditOffsetY->text().toStdString()),
                          zoom, OffsetUnitMillimetres, PrinterDpiX, PrinterDpiY);
  Image1->Draw(SliceBitmap, QRect(offsets.PreviewOffsetX, offsets.PreviewOffsetY, Image1->width(), Image1->height()));
  return {offsets.PageOffsetX, offsets.PageOffsetY};
}

// Before any slice has been drawn there is no bitmap, so there is nothing to resize or redraw.
void TForm1::MudarZoom(QObject*) {
  if (!SliceBitmap) return;
  const float zoom = PreviewZoom();
  SizePreview(zoom);
  RedrawPreview(zoom);
}

// Only the caption changes. The redraw then reads the same offset numbers in the new unit.
void TForm1::Button1Click(QObject* Sender) {
  Button1->setText(Button1->text() == QStringLiteral("mm") ? QStringLiteral("pixels") : QStringLiteral("mm"));
  MudarZoom(Sender);
}

void TForm1::OffsetChange(QObject* Sender) { MudarZoom(Sender); }
