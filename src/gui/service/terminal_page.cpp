/*
 * Hosts the terminal page's log pane and one-line input, placing them by the page's size and
 * turning Up and Down in the input into steps through the remembered lines that Remember records.
 */
#include "gui/service/terminal_page.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace atalaya {

TerminalPage::TerminalPage(PageContext& context, QWidget* parent) : AnchoredPage(parent) {
  pane_ = new LogPaneWidget(context.texts, context.bindings, context.dialogs, context.user, this);
  pane_->setObjectName("TerminalPane");
  input_ = new QLineEdit(this);
  input_->setObjectName("TerminalInput");
  input_->installEventFilter(this);
  // The pane stops 23 pixels above the bottom and the 21-pixel input sits flush below it; a page
  // 300 high puts the pane over 0–277 and the input over 279–300.
  SetAnchoring([this](const QSize& page) {
    pane_->setGeometry(0, 0, page.width(), page.height() - 23);
    input_->setGeometry(0, page.height() - 21, page.width(), 21);
  });
}

void TerminalPage::Remember(const QString& line) { history_.Add(line.toStdString()); }

bool TerminalPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched != input_ || event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
  const std::optional<std::string> line =
      key == Qt::Key_Up ? history_.Older(input_->text().toStdString()) : history_.Newer();
  if (line) input_->setText(QString::fromStdString(*line));
  // Up and Down are consumed even when the history yields no line, so the box's text stays as it
  // was.
  return true;
}

}  // namespace atalaya
