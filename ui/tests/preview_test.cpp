// The preview: sizes, offsets in both units, the zoom, unit and offset
// handlers, and what the preview image shows.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "ui/preview_image.h"
#include "ui/tests/window_fixture.h"
#include "ui/tests/window_tests.h"

namespace {

QRgb PixelAt(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }

}  // namespace

class PreviewTest : public QObject {
  Q_OBJECT

 private slots:
  // The zoom is the float just below 0.35 or 0.45, so the product truncates
  // one pixel lower than the decimal value would.
  void previewSize_data() {
    QTest::addColumn<int>("pageWidth");
    QTest::addColumn<QString>("zoom");
    QTest::addColumn<int>("width");
    QTest::newRow("35% of 4960") << 4960 << "35%" << 1735;
    QTest::newRow("45% of 4960") << 4960 << "45%" << 2231;
    QTest::newRow("35% of 1000") << 1000 << "35%" << 349;
    QTest::newRow("100% of 4960") << 4960 << "100%" << 4960;
    QTest::newRow("50% of 4960") << 4960 << "50%" << 2480;
    // No item matches: index -1, zoom 0, no preview.
    QTest::newRow("typed 33%") << 4960 << "33%" << 0;
  }
  void previewSize() {
    QFETCH(int, pageWidth);
    QFETCH(QString, zoom);
    QFETCH(int, width);
    WindowFixture fx;
    Printer = {600, 600, pageWidth, 2000};
    SliceBitmap = CreatePageBitmap(pageWidth, 2000);
    fx.form->ComboBoxZoom->setEditText(zoom);
    QCOMPARE(fx.form->Image1->width(), width);
  }

  void zoomWithoutSliceChangesNothing() {
    WindowFixture fx;
    fx.form->ComboBoxZoom->setCurrentIndex(19);
    fx.form->Button1->click();
    fx.form->EditOffsetX->setText(QStringLiteral("12"));
    QCOMPARE(fx.form->Image1->size(), QSize(0, 0));
    QCOMPARE(fx.form->Button1->text(), QStringLiteral("pixels"));
  }

  // At 600 dpi one millimetre is 23.62204742431640625 pixels (as a float).
  void offsets_data() {
    QTest::addColumn<bool>("millimetres");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("zoom");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("preview");
    QTest::newRow("10 mm at 5%") << true << "10" << "05%" << 236 << 11;
    QTest::newRow("1 mm at 5%") << true << "1" << "05%" << 23 << 1;
    QTest::newRow("10 mm at 100%") << true << "10" << "100%" << 236 << 236;
    QTest::newRow("100 px at 5%") << false << "100" << "05%" << 100 << 5;
    QTest::newRow("20 px at 35%") << false << "20" << "35%" << 20 << 6;
    QTest::newRow("empty counts as 0") << false << "" << "50%" << 0 << 0;
  }
  void offsets() {
    QFETCH(bool, millimetres);
    QFETCH(QString, typed);
    QFETCH(QString, zoom);
    QFETCH(int, page);
    QFETCH(int, preview);
    WindowFixture fx;
    TForm1& f = *fx.form;
    Printer = {600, 600, 4960, 7016};
    SliceBitmap = CreatePageBitmap(4960, 7016);
    f.ComboBoxZoom->setEditText(zoom);
    if (!millimetres) f.Button1->click();
    f.EditOffsetX->setText(typed);  // each typed change redraws
    f.EditOffsetY->setText(typed);
    QCOMPARE(f.Image1->Destination().topLeft(), QPoint(preview, preview));
    const PageOffset offset = f.RedrawPreview(f.PreviewZoom());
    QCOMPARE(offset.PageOffsetX, page);
    QCOMPARE(offset.PageOffsetY, page);
  }

  void unitToggleRedrawsAtOnce() {
    WindowFixture fx;
    TForm1& f = *fx.form;
    SliceBitmap = CreatePageBitmap(4960, 7016);
    f.EditOffsetX->setText(QStringLiteral("100"));
    QCOMPARE(f.Image1->Destination().left(), 118);  // 100 x 0.05 x 23.622...
    f.Button1->click();
    QCOMPARE(f.Image1->Destination().left(), 5);
    f.Button1->click();
    QCOMPARE(f.Button1->text(), QStringLiteral("mm"));
    QCOMPARE(f.Image1->Destination().left(), 118);
  }

  // 100 x 100 page with one print-colour column at x = 37, shown at 5 x 5:
  // preview column 1 covers page columns 20 to 39 and keeps the line.
  void shrinkingKeepsThinLines() {
    auto page = std::shared_ptr<PageBitmap>(CreatePageBitmap(100, 100));
    SetPrintColor(*page, 0x0000FFu);  // red
    for (int r = 0; r < 100; ++r) PaintSpan(*page, r, 37, 38);
    PreviewImage image;
    image.resize(5, 5);
    image.Draw(page, QRect(0, 0, 5, 5));
    const QImage shown = image.Render(QRect(0, 0, 5, 5));
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x) QCOMPARE(PixelAt(shown, x, y), x == 1 ? 0xFF0000u : 0xFFFFFFu);
  }

  // The strip left of and above the offset stays white; the page is cut at
  // the preview's edge.
  void offsetLeavesAWhiteStrip() {
    auto page = std::shared_ptr<PageBitmap>(CreatePageBitmap(10, 10));
    for (int r = 0; r < 10; ++r) PaintSpan(*page, r, 0, 10);  // all black
    PreviewImage image;
    image.resize(10, 10);
    image.Draw(page, QRect(3, 2, 10, 10));
    const QImage shown = image.Render(QRect(0, 0, 10, 10));
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) QCOMPARE(PixelAt(shown, x, y), (x >= 3 && y >= 2) ? 0x000000u : 0xFFFFFFu);
  }

  // Between sizing and drawing (the fill, with its modal warnings) the
  // preview is white, not the previous slice and not half a fill.
  void blankPreviewIsWhite() {
    auto page = std::shared_ptr<PageBitmap>(CreatePageBitmap(4, 4));
    PaintSpan(*page, 0, 0, 4);
    PreviewImage image;
    image.resize(4, 4);
    image.Draw(page, QRect(0, 0, 4, 4));
    QCOMPARE(PixelAt(image.Render(QRect(0, 0, 4, 4)), 0, 0), 0x000000u);
    image.ShowBlank();
    QVERIFY(image.IsBlank());
    const QImage shown = image.Render(QRect(0, 0, 4, 4));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) QCOMPARE(PixelAt(shown, x, y), 0xFFFFFFu);
  }

  // The preview keeps the bits it drew even when the module lets go of them.
  void previewOutlivesTheSliceBitmap() {
    WindowFixture fx;
    Printer = {600, 600, 20, 20};
    SliceBitmap = CreatePageBitmap(20, 20);
    for (int r = 0; r < 20; ++r) PaintSpan(*SliceBitmap, r, 0, 20);
    fx.form->ComboBoxZoom->setEditText(QStringLiteral("100%"));
    SliceBitmap.reset();
    QCOMPARE(PixelAt(fx.form->Image1->Render(QRect(0, 0, 20, 20)), 5, 5), 0x000000u);
  }
};

int RunPreviewTests(int argc, char** argv) {
  PreviewTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "preview_test.moc"
