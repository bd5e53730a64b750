// Image1: the preview of the current slice page.
//
// It shows the page bitmap itself, never a converted copy: each paint samples
// the one-bit bits for the exposed pixels only, so a redraw costs the size of
// the visible viewport, whatever the page size and zoom. While the page is
// blank (sized, not yet drawn) it shows white.
#pragma once

#include <QRect>
#include <QWidget>
#include <memory>

#include "slicer/page_bitmap.h"

class PreviewImage : public QWidget {
 public:
  explicit PreviewImage(QWidget* parent = nullptr);

  // White everywhere until the next Draw.
  void ShowBlank();
  // The whole bitmap scaled into `destination` (widget pixels) on white;
  // what falls outside the widget is not seen.
  void Draw(std::shared_ptr<const PageBitmap> bitmap, const QRect& destination);

  bool IsBlank() const { return bitmap_ == nullptr; }
  const QRect& Destination() const { return destination_; }

  // Renders `area` (widget pixels) as paintEvent does, into an RGB32 image.
  QImage Render(const QRect& area) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<const PageBitmap> bitmap_;
  QRect destination_;
};
