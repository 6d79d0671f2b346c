#include "gui/shell/page_lock.h"

#include <QVariant>
#include <QWidget>

namespace atalaya {
namespace {

constexpr char kReport[] = "atalayaReport";
constexpr char kLocked[] = "atalayaLocked";
constexpr char kDisabledByLock[] = "atalayaDisabledByLock";

bool IsReport(const QWidget* widget) { return widget->property(kReport).toBool(); }

bool HoldsReport(const QWidget* widget) {
  if (IsReport(widget)) return true;
  for (const QWidget* child : widget->findChildren<QWidget*>()) {
    if (IsReport(child)) return true;
  }
  return false;
}

// Disables or enables the largest parts of `widget` that hold no report, each as a whole, so
// the controls inside keep their own enabled state.
void SetEnabledAroundReports(QWidget* widget, bool enabled) {
  if (IsReport(widget)) return;
  if (HoldsReport(widget)) {
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      SetEnabledAroundReports(child, enabled);
    }
    return;
  }
  if (!enabled) {
    if (widget->testAttribute(Qt::WA_ForceDisabled)) return;  // disabled for its own reasons
    widget->setEnabled(false);
    widget->setProperty(kDisabledByLock, true);
  } else if (widget->property(kDisabledByLock).toBool()) {
    widget->setEnabled(true);
    widget->setProperty(kDisabledByLock, false);
  }
}

}  // namespace

void KeepReadableWhenLocked(QWidget* widget) { widget->setProperty(kReport, true); }

void SetPageLocked(QWidget* page, bool locked) {
  page->setProperty(kLocked, locked);
  for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    SetEnabledAroundReports(child, !locked);
  }
}

bool IsPageLocked(const QWidget* page) { return page->property(kLocked).toBool(); }

}  // namespace atalaya
