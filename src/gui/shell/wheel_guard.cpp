#include "gui/shell/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace atalaya {
namespace {

bool TakesValuesFromTheWheel(const QObject* object) {
  // A scroll bar is a slider too, but scrolling is what the wheel is for.
  if (qobject_cast<const QScrollBar*>(object) != nullptr) return false;
  return qobject_cast<const QComboBox*>(object) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(object) != nullptr ||
         qobject_cast<const QAbstractSlider*>(object) != nullptr;
}

QAbstractScrollArea* EnclosingScrollArea(QWidget* widget) {
  for (QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) return area;
  }
  return nullptr;
}

}  // namespace

void WheelGuard::Install() {
  static QPointer<WheelGuard> installed;
  if (installed || qApp == nullptr) return;
  installed = new WheelGuard(qApp);
  qApp->installEventFilter(installed);
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::Wheel && type != QEvent::Polish) return false;
  if (!watched->isWidgetType() || !TakesValuesFromTheWheel(watched)) return false;
  auto* control = static_cast<QWidget*>(watched);
  if (type == QEvent::Polish) {
    // Such controls normally take the focus from the wheel, which would defeat the rule.
    if (control->focusPolicy() == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
    return false;
  }
  if (control->hasFocus()) return false;
  // The page that holds the control scrolls instead, as if the control were not there.
  QAbstractScrollArea* area = EnclosingScrollArea(control);
  if (area == nullptr) {
    // Ignored and filtered out: the application hands the wheel on to the parent widgets.
    event->ignore();
    return true;
  }
  const auto* wheel = static_cast<QWheelEvent*>(event);
  QWidget* viewport = area->viewport();
  const QPointF at = viewport->mapFromGlobal(control->mapToGlobal(wheel->position()));
  QWheelEvent passed(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                     wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                     wheel->source(), wheel->pointingDevice());
  QCoreApplication::sendEvent(viewport, &passed);
  return true;
}

}  // namespace atalaya
