// The numeric fields' key filters and the colour panel.
//
// A filter sees the typed character as one single-byte character and
// discards it by setting it to 0. It is compared as a signed 8-bit value, so
// every code of 128 or above (accented letters included) is discarded.
#include <QString>

#include "ui/Unit1.h"
#include "ui/panel.h"

namespace {

// The Tag that marks the delay field, where Enter applies the typed delay.
constexpr int kDelayFieldTag = 4;
constexpr signed char kBackspace = 8;
constexpr signed char kCarriageReturn = 13;

bool IsDigit(signed char c) { return c >= '0' && c <= '9'; }

QString ColorName(std::uint32_t value) {
  // Colour values keep red in the lowest byte; a style sheet wants #rrggbb.
  return QStringLiteral("#%1%2%3")
      .arg(value & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((value >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((value >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

}  // namespace

void TForm1::FiltroTeclas(QObject*, char& Key) {
  const auto c = static_cast<signed char>(Key);
  if (IsDigit(c) || c == kBackspace || c == '.' || c == '-') return;
  Key = 0;
}

void TForm1::FiltroTeclasPositivas(QObject* Sender, char& Key) {
  const auto c = static_cast<signed char>(Key);
  // The active control, not the sender: the field that holds the focus.
  if (TagOf(ActiveControl()) == kDelayFieldTag && c == kCarriageReturn) {
    EditDelayExit(Sender);
    return;
  }
  if (IsDigit(c) || c == kBackspace) return;
  Key = 0;
}

void TForm1::PanelCorClick(QObject*) {
  // A cancelled dialog answers the current colour, which is re-applied.
  ColorDialog->Color = World.RunColorDialog(ColorDialog->Color);
  // The caption's colour is the complement of each byte for any colour the
  // dialog can give (top byte 0); it is hard to read on a mid grey.
  const std::uint32_t caption = 0xFFFFFFu - ColorDialog->Color;
  PanelCor->setStyleSheet(QStringLiteral("background-color: %1; color: %2;")
                              .arg(ColorName(ColorDialog->Color), ColorName(caption)));
}
