#pragma once

#include <QObject>

namespace atalaya {

// Lists, spin boxes and sliders take the mouse wheel only while they have the keyboard focus.
// Otherwise a page scrolled with the wheel would change whatever value passes under the
// pointer, and on the EEPROM pages that value goes into the image and on to the decoder
// unnoticed. An unfocused control lets the wheel through to the page that holds it, and the
// wheel never gives a control the focus.
//
// Installed once on the application, it covers every such control, present and future.
class WheelGuard : public QObject {
 public:
  using QObject::QObject;

  // Installs one guard on the running application; calling it again changes nothing.
  static void Install();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace atalaya
