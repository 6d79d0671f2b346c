#include "gui/shell/task_status_box.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "gui/shell/page_lock.h"

namespace atalaya {
namespace {

constexpr double kSmallestPoints = 7;

int ToProgressRange(int64_t value) {
  constexpr int64_t kMax = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp<int64_t>(value, 0, kMax));
}

}  // namespace

TaskStatusBox::TaskStatusBox(const StatusCaptions& captions, QProgressBar* progress,
                             TextBindings& bindings, QWidget* parent)
    : QGroupBox(parent), progress_(progress) {
  bindings.Caption(this, captions.group);
  // The group sits in a narrow column beside the pages, so it uses a point less than the
  // window's text. Each row is its own line: a caption keeps its whole width and the value
  // takes what is left, rather than every value sharing the width the longest caption leaves.
  QFont small = font();
  if (small.pointSizeF() > 0)
    small.setPointSizeF(std::max(kSmallestPoints, small.pointSizeF() - 1));
  setFont(small);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setPointSizeF(small.pointSizeF());
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(3, 2, 3, 4);
  rows->setSpacing(1);
  for (int row = 0; row < 5; ++row) {
    auto* caption = new QLabel(this);
    bindings.Caption(caption, captions.rows[static_cast<size_t>(row)]);
    caption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    caption->setObjectName(QString("StatusCaption%1").arg(row));
    auto* value = new QLabel(this);
    value->setFont(fixed);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A value too long for what is left shows its end (the unit) and whole in its tooltip; it
    // never pushes its caption out.
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    value->setObjectName(QString("StatusValue%1").arg(row));
    auto* line = new QHBoxLayout;
    line->setSpacing(3);
    line->addWidget(caption);
    line->addWidget(value, 1);
    rows->addLayout(line);
    values_[static_cast<size_t>(row)] = value;
  }
  KeepReadableWhenLocked(this);
  KeepReadableWhenLocked(progress_);
  progress_->setMinimum(0);
  progress_->setTextVisible(false);
}

void TaskStatusBox::Show(int row, std::string_view text) {
  QLabel* value = values_[static_cast<size_t>(row)];
  value->setText(ToQt(text));
  value->setToolTip(value->text());
}

void TaskStatusBox::ShowTask(std::string_view text) { Show(0, text); }
void TaskStatusBox::ShowAddress(std::string_view text) {
  Show(1, text);
  values_[1]->repaint();
}

void TaskStatusBox::ShowErrors(int64_t count) {
  Show(2, std::to_string(count));
  values_[2]->repaint();
}

void TaskStatusBox::ShowSpeed(std::string_view text) {
  Show(3, text);
  values_[3]->repaint();
}

void TaskStatusBox::ShowRemaining(std::string_view text) {
  Show(4, text);
  values_[4]->repaint();
}

void TaskStatusBox::SetProgressMax(int64_t max) { progress_->setMaximum(ToProgressRange(max)); }
void TaskStatusBox::SetProgress(int64_t position) { progress_->setValue(ToProgressRange(position)); }

void TaskStatusBox::Clear() {
  for (QLabel* value : values_) {
    value->clear();
    value->setToolTip(QString());
  }
  progress_->setValue(0);
}

}  // namespace atalaya
