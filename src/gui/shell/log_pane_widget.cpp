/*
 * A read-only, unwrapped log view whose right-click menu saves, clears or copies its text. Append
 * adds one line and keeps the newest line in view. Saving asks for a path with the text-file
 * filter, gathers each text block as one line and writes them through WriteFileOrSay, which tells
 * the user when the write fails.
 */
#include "gui/shell/log_pane_widget.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>

#include "core/config/text_keys.h"
#include "core/shell/log_text.h"
#include "gui/shell/page_lock.h"
#include "platform/files/file_io.h"

namespace atalaya {

LogPaneWidget::LogPaneWidget(const TextTable& texts, TextBindings& bindings, FileDialogs& dialogs,
                             Operator& user, QWidget* parent)
    : QPlainTextEdit(parent), texts_(texts), dialogs_(dialogs), user_(user) {
  setReadOnly(true);
  // Marked as a report, so locking the page during a task leaves the log enabled for reading and
  // copying.
  KeepReadableWhenLocked(this);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  menu_ = new QMenu(this);
  // The actions start without text; the bindings below give them their captions from the text
  // table.
  save_action_ = menu_->addAction(QString());
  clear_action_ = menu_->addAction(QString());
  copy_action_ = menu_->addAction(QString());
  save_action_->setObjectName("GuardarComo");
  clear_action_->setObjectName("Borrar");
  copy_action_->setObjectName("Copiar");
  bindings.Caption(save_action_, text_key::kLogSaveAs);
  bindings.Caption(clear_action_, text_key::kLogClear);
  bindings.Caption(copy_action_, text_key::kLogCopy);
  connect(save_action_, &QAction::triggered, this, [this] { SaveAs(); });
  connect(clear_action_, &QAction::triggered, this, &QPlainTextEdit::clear);
  connect(copy_action_, &QAction::triggered, this, &QPlainTextEdit::copy);
}

void LogPaneWidget::Append(std::string_view line) {
  appendPlainText(ToQt(line));
  // Jumping to the scroll bar's maximum after every append shows the new line even if the user had
  // scrolled up.
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

QMenu* LogPaneWidget::PrepareMenu() {
  // Checked each time the menu opens, so Copy is enabled only while some text is selected.
  copy_action_->setEnabled(textCursor().hasSelection());
  return menu_;
}

void LogPaneWidget::contextMenuEvent(QContextMenuEvent* event) {
  PrepareMenu()->exec(event->globalPos());
}

void LogPaneWidget::SaveAs() {
  const QString path = dialogs_.AskSaveFile(this, texts_.Text(text_key::kTextFileFilter));
  if (!path.isEmpty()) SaveTo(path);
}

bool LogPaneWidget::SaveTo(const QString& path) {
  std::vector<std::string> lines;
  // An empty document still holds one empty block; skipping it keeps an empty log from saving as
  // one blank line.
  if (!document()->isEmpty()) {
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
      lines.push_back(block.text().toStdString());
    }
  }
  return WriteFileOrSay(path.toStdString(), LogFileText(lines), texts_, user_);
}

}  // namespace atalaya
