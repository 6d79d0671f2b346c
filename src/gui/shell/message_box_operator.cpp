#include "gui/shell/message_box_operator.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>

#include "core/config/text_keys.h"
#include "gui/shell/text_bindings.h"

namespace atalaya {
namespace {

// Messages join their parts with CR LF or LF CR; a message box wants one line break.
QString BoxText(std::string_view text) {
  QString shown = ToQt(text);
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
  box.setDefaultButton(QMessageBox::Cancel);
  return box.exec() == QMessageBox::Ok;
}

FailureChoice MessageBoxOperator::AskAbortRetryIgnore(std::string_view text) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Atalaya"), BoxText(text),
                  QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, parent_);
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
  if (rows.empty()) return std::nullopt;
  QStringList items;
  for (const SectionRow& row : rows) items << ToQt(row.marker + "  " + row.position);
  bool chosen = false;
  const QString item =
      QInputDialog::getItem(parent_, QStringLiteral("Atalaya"),
                            ToQt(texts_.Text(text_key::kChooseSection)), items, 0, false, &chosen);
  if (!chosen) return std::nullopt;
  const qsizetype index = items.indexOf(item);
  if (index < 0) return std::nullopt;
  return static_cast<size_t>(index);
}

}  // namespace atalaya
