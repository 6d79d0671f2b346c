/*
 * Scrolls its lines upward. A timer that runs only while the widget is shown moves offset_ one
 * pixel per tick and repaints. paintEvent then draws each line one line-height below the previous
 * one, starting offset_ pixels above the bottom edge.
 */
#include "gui/shell/scrolling_credits.h"

#include <QPainter>

namespace atalaya {

ScrollingCredits::ScrollingCredits(QWidget* parent) : QWidget(parent) {
  timer_.setInterval(50);
  connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
}

void ScrollingCredits::SetLines(QStringList lines) {
  lines_ = std::move(lines);
  update();
}

void ScrollingCredits::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  timer_.start();
}

void ScrollingCredits::hideEvent(QHideEvent* event) {
  timer_.stop();
  QWidget::hideEvent(event);
}

void ScrollingCredits::Step() {
  const int line_height = fontMetrics().lineSpacing();
  const int cycle = height() + line_height * static_cast<int>(lines_.size());
  // One cycle lasts until the last line has left the top. For example, a 100 px height and 3 lines
  // of 20 px give 160 steps, after which the offset wraps to 0.
  offset_ = cycle > 0 ? (offset_ + 1) % cycle : 0;
  update();
}

void ScrollingCredits::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int line_height = fontMetrics().lineSpacing();
  // Lines enter at the bottom edge and leave at the top.
  int y = height() - offset_;
  for (const QString& line : lines_) {
    painter.drawText(QRect(0, y, width(), line_height), Qt::AlignHCenter | Qt::AlignVCenter, line);
    y += line_height;
  }
}

}  // namespace atalaya
