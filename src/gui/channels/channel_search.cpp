/*
 * Shows a small non-modal tool window that stays on top, with a name field and Search/Cancel
 * buttons. Clicking Search or pressing Return in the field passes the typed text to on_search if
 * it is set; Cancel closes the window. The title is reapplied by a text binding each time the text
 * table changes.
 */
#include "gui/channels/channel_search.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/channels/list_dialogs.h"
#include "core/config/text_keys.h"

namespace atalaya {

ChannelSearch::ChannelSearch(TextBindings& bindings, QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("TForm5");
  // The main window stays usable while the search window is open.
  setModal(false);
  setFixedSize(268, 55);
  bindings.Add([this](const TextTable& texts) {
    setWindowTitle(ToQt(texts.Text(text_key::kSearchWindow)));
  });

  auto* label = new QLabel(this);
  bindings.Caption(label, text_key::kSearchNameLabel);
  label->setGeometry(6, 6, 110, 20);
  name_ = new QLineEdit(this);
  name_->setObjectName("SearchName");
  name_->setMaxLength(kChannelNameLength);
  name_->setGeometry(118, 4, 144, 22);
  // The label's shortcut key moves focus to the name field.
  label->setBuddy(name_);

  auto* search = new QPushButton(this);
  search->setObjectName("SearchButton");
  bindings.Caption(search, text_key::kSearch);
  search->setGeometry(54, 29, 75, 23);
  auto* cancel = new QPushButton(this);
  cancel->setObjectName("CancelButton");
  bindings.Caption(cancel, text_key::kDialogCancel);
  cancel->setGeometry(139, 29, 75, 23);
  // Enter must search, not press a default button and close the window.
  search->setAutoDefault(false);
  cancel->setAutoDefault(false);

  const auto run = [this] {
    // If no handler has been assigned, searching does nothing.
    if (on_search) on_search(name_->text().toStdString());
  };
  // Both the button and Return in the field run the same lambda.
  connect(search, &QPushButton::clicked, this, run);
  connect(name_, &QLineEdit::returnPressed, this, run);
  connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

void ChannelSearch::keyPressEvent(QKeyEvent* event) {
  // Enter searches (the name field's returnPressed); QDialog would take it as "accept".
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);  // Esc closes
}

}  // namespace atalaya
