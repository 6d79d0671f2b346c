#pragma once

#include <QLineEdit>
#include <algorithm>
#include <string>

#include "gui/shell/text_bindings.h"

namespace atalaya {

// Keeps a field's text to its rule while the user types (the rule takes the text as typed and
// gives what may stand), without moving the cursor needlessly. Text set from code is left alone.
template <typename Rule>
void KeepToRule(QLineEdit* edit, Rule rule) {
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, rule](const QString& text) {
    const QString kept = ToQt(rule(text.toStdString()));
    if (kept == text) return;
    const int cursor = std::min(edit->cursorPosition(), static_cast<int>(kept.size()));
    edit->setText(kept);
    edit->setCursorPosition(cursor);
  });
}

}  // namespace atalaya
