// Captions that are never cut off: labels whose width follows their caption,
// and controls of a prescribed size whose caption is narrowed to fit.
#pragma once

#include <QLabel>
#include <QString>

class QAbstractButton;
class QFont;

// Width of the widest line of `text` in `font`, in pixels.
int TextWidth(const QFont& font, const QString& text);

// Gives `control` its parent's font, narrowed (horizontal stretch only, so
// the height and the left/top stay) just enough for `text` to fit in `room`
// pixels. Most captions fit at full width and keep the parent's font.
void NarrowFontToFit(QWidget* control, const QString& text, int room);

// The pixels a push button, radio button or check box has for its caption.
int CaptionRoom(const QAbstractButton* button);

// Narrows the button's font when its caption does not fit its prescribed size.
void FitButtonCaption(QAbstractButton* button);

// A label (the VCL's TLabel): with AutoSize on, its width follows its caption
// wherever it is set, up to the parent's right edge; a label of fixed size, or
// one that reached that edge, narrows its font instead.
class TLabel : public QLabel {
 public:
  using QLabel::QLabel;
  bool AutoSize = true;
  // Hides QLabel::setText so that every caption change refits the label.
  void setText(const QString& text);
  void FitCaption();
};
