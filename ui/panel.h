// TPanel: a captioned panel that reports clicks (the VCL's TPanel with OnClick).
#pragma once

#include <QLabel>
#include <QMouseEvent>
#include <functional>

class TPanel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> OnClick;

 protected:
  // VCL clicks fire on release inside the control, like a button's.
  void mouseReleaseEvent(QMouseEvent* event) override {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
      OnClick();
  }
};
