/*
 * Fits captions into fixed room by narrowing the font's horizontal stretch instead of cutting
 * text. TextWidth measures the widest line of a caption. NarrowFontToFit steps the parent's font
 * down from stretch 100 one point at a time, stopping at 60. CaptionRoom asks the widget's style
 * how wide the caption area is for that kind of button. TLabel refits on every setText, and with
 * AutoSize on it resizes its own width before narrowing.
 */
#include "ui/fitted_text.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>

namespace {

// A stretch of 100 is the font's own width; ending there means no narrowing was needed.
constexpr int kFullWidth = 100;
// Below this the letters become hard to tell apart; no caption the program
// writes needs it.
constexpr int kNarrowestStretch = 60;

// A control without a parent is measured with a default QFont.
QFont ParentFont(const QWidget* control) {
  return control->parentWidget() ? control->parentWidget()->font() : QFont();
}

}  // namespace

int TextWidth(const QFont& font, const QString& text) {
  const QFontMetrics metrics(font);
  int widest = 0;
  // Each line is measured on its own, so "Ok\nCancel" needs only the width of "Cancel".
  for (const QString& line : text.split(QLatin1Char('\n')))
    widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest;
}

void NarrowFontToFit(QWidget* control, const QString& text, int room) {
  QFont font = ParentFont(control);
  int stretch = kFullWidth;
  // Stretch 60 itself is never tested: if even 61 is too wide, the loop ends and 60 is applied
  // even though the text may still overflow.
  while (stretch > kNarrowestStretch) {
    font.setStretch(stretch);
    if (TextWidth(font, text) <= room) break;
    --stretch;
  }
  if (stretch == kFullWidth) {
    control->setFont(QFont());  // inherit the window's font again
  } else {
    font.setStretch(stretch);
    control->setFont(font);
  }
}

int CaptionRoom(const QAbstractButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  QStyle::SubElement contents = QStyle::SE_PushButtonContents;
  // Radio buttons and check boxes give part of their width to the indicator, so their caption room
  // comes from a different sub-element.
  if (qobject_cast<const QRadioButton*>(button)) contents = QStyle::SE_RadioButtonContents;
  if (qobject_cast<const QCheckBox*>(button)) contents = QStyle::SE_CheckBoxContents;
  return button->style()->subElementRect(contents, &option, button).width();
}

void FitButtonCaption(QAbstractButton* button) {
  NarrowFontToFit(button, button->text(), CaptionRoom(button));
}

void TLabel::setText(const QString& text) {
  QLabel::setText(text);
  FitCaption();
}

void TLabel::FitCaption() {
  int room = width();
  // Example: a caption wanting 120 pixels on a label at x 300 in a 380-wide parent gets room 80.
  // The label becomes 80 wide and its font narrows to fit.
  if (AutoSize) {
    const int wanted = TextWidth(ParentFont(this), text());
    const int toEdge = parentWidget() ? parentWidget()->width() - x() : wanted;
    room = std::min(wanted, toEdge);
    resize(room, height());
  }
  NarrowFontToFit(this, text(), room);
}
