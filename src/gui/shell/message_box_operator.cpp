/*
 * Shows the core's messages and questions as message boxes titled "Atalaya" over parent_, each
 * with its line breaks made plain first. Information, errors and questions are modal and return
 * the user's answer. Notices are modeless and free themselves when closed. The section choice is
 * handed to the chooser window, with words from texts_.
 */
#include "gui/shell/message_box_operator.h"

#include <QApplication>
#include <QMessageBox>

#include "core/config/text_keys.h"
#include "gui/channels/section_chooser.h"
#include "gui/shell/text_bindings.h"

namespace atalaya {
namespace {

// Messages join their parts with CR LF or LF CR; a message box wants one line break.
QString BoxText(std::string_view text) {
  QString shown = ToQt(text);
  // The two-character pairs go first: "a\r\nb" becomes "a\nb", whereas turning every '\r' into
  // '\n' first would give "a\n\nb", a blank line.
  shown.replace("\n\r", "\n").replace("\r\n", "\n").replace('\r', '\n');
  return shown;
}

}  // namespace

void MessageBoxOperator::ShowInformation(std::string_view text) {
  QMessageBox::information(parent_, QStringLiteral("Atalaya"), BoxText(text));
}

void MessageBoxOperator::ShowError(std::string_view text) {
  QMessageBox::critical(parent_, QStringLiteral("Atalaya"), BoxText(text));
}

void MessageBoxOperator::ShowNotice(std::string_view text) {
  // Made on the heap because show() returns at once; WA_DeleteOnClose frees the box when the user
  // closes it.
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Atalaya"), BoxText(text),
                              QMessageBox::Ok, parent_);
  box->setWindowModality(Qt::NonModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setAttribute(Qt::WA_ShowWithoutActivating);
  box->show();
}

bool MessageBoxOperator::AskOkCancel(std::string_view text, bool warning) {
  if (warning) QApplication::beep();
  const QMessageBox::Icon icon = warning ? QMessageBox::Warning : QMessageBox::Question;
  QMessageBox box(icon, QStringLiteral("Atalaya"), BoxText(text),
                  QMessageBox::Ok | QMessageBox::Cancel, parent_);
  // With Cancel as the default, pressing Enter declines rather than confirms.
  box.setDefaultButton(QMessageBox::Cancel);
  return box.exec() == QMessageBox::Ok;
}

FailureChoice MessageBoxOperator::AskAbortRetryIgnore(std::string_view text) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Atalaya"), BoxText(text),
                  QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, parent_);
  // Enter picks Retry, the answer that neither drops nor skips the work.
  box.setDefaultButton(QMessageBox::Retry);
  switch (box.exec()) {
    case QMessageBox::Retry:
      return FailureChoice::kRetry;
    case QMessageBox::Ignore:
      return FailureChoice::kIgnore;
    default:
      return FailureChoice::kAbort;  // Abort, or the box closed without an answer
  }
}

std::optional<size_t> MessageBoxOperator::ChooseSection(const std::vector<SectionRow>& rows) {
  return ChooseSectionWindow(parent_, texts_, rows);
}

}  // namespace atalaya
