// What a printed page holds, read back from the PDF that reached the printer:
// its images as poppler's pdfimages decodes them (exact samples, never a
// rasterised page) and where the page's content stream puts each of them.
#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <vector>

#include "slicer/page_bitmap.h"

struct PlacedImage {
  QImage pixels;    // the samples, as decoded by pdfimages
  double left = 0;  // the image's box on the page, in pixels at the
  double top = 0;   // resolution asked for, from the page's top-left corner
  double width = 0;
  double height = 0;
  bool upright = false;  // not rotated, sheared or mirrored
};

struct PdfPage {
  int pageCount = 0;
  QString title;  // the document title (pdfinfo)
  double widthPt = 0, heightPt = 0;
  std::vector<PlacedImage> images;  // in drawing order
};

// Reads a one-page PDF; `dpi` converts page points to device pixels. False
// with a reason when a tool fails or the PDF uses what this reader does not
// know (only what Qt and CUPS's pdftopdf write is understood).
bool ReadPdfPage(const QString& pdfFile, int dpi, PdfPage& page, QString& error);

// Empty when the page shows exactly `bitmap` (both table colours, every bit)
// with its top-left corner at `topLeft` page pixels, unscaled: every image
// lies on whole pixels at one image sample per pixel, inside the bitmap's
// box, matching it sample for sample, and every pixel of the bitmap not
// covered by an image is white. Otherwise the first difference.
QString CompareWithBitmap(const PdfPage& page, const PageBitmap& bitmap, QPoint topLeft);

// Runs a program with a time limit; its standard output, or empty with
// `ok` false.
QByteArray RunTool(const QString& program, const QStringList& arguments, bool& ok, int timeoutMs = 30000);
