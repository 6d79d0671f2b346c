// The window's answers to the core's questions, through real message boxes and the list dialog.
#include "gui/shell/message_box_operator.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>
#include <functional>

namespace atalaya {
namespace {

// Runs `answer` on the next modal window, once it is up.
void AnswerNextBox(std::function<void(QWidget*)> answer) {
  QTimer::singleShot(0, [answer] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    answer(modal);
  });
}

void Click(QMessageBox::StandardButton which, QMessageBox::Icon* icon = nullptr) {
  AnswerNextBox([which, icon](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    if (icon != nullptr) *icon = box->icon();
    box->button(which)->click();
  });
}

TEST(MessageBoxOperatorTest, EveryQuestionIsAnsweredWithItsButtons) {
  const TextTable texts;
  MessageBoxOperator user(texts);

  QMessageBox::Icon icon = QMessageBox::NoIcon;
  Click(QMessageBox::Ok, &icon);
  EXPECT_TRUE(user.AskOkCancel("¿Borrar el chip?", true));
  EXPECT_EQ(icon, QMessageBox::Warning);
  Click(QMessageBox::Cancel, &icon);
  EXPECT_FALSE(user.AskOkCancel("¿Seguir?", false));
  EXPECT_EQ(icon, QMessageBox::Question);

  const std::pair<QMessageBox::StandardButton, FailureChoice> choices[] = {
      {QMessageBox::Abort, FailureChoice::kAbort},
      {QMessageBox::Retry, FailureChoice::kRetry},
      {QMessageBox::Ignore, FailureChoice::kIgnore}};
  for (const auto& [button, choice] : choices) {
    Click(button);
    EXPECT_EQ(user.AskAbortRetryIgnore("Error en el bloque 3"), choice);
  }
}

TEST(MessageBoxOperatorTest, TheSectionIsChosenFromAListOrNotAtAll) {
  const TextTable texts;
  MessageBoxOperator user(texts);
  const std::vector<SectionRow> rows = {{"010000", "TCS"}, {"030020", "TCS"}, {"060000", "TCS"}};
  AnswerNextBox([](QWidget* modal) {
    auto* dialog = qobject_cast<QInputDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->comboBoxItems(), (QStringList{"TCS  010000", "TCS  030020", "TCS  060000"}));
    EXPECT_EQ(dialog->labelText(), "Elige una de las siguientes secciones : ");
    dialog->setTextValue("TCS  030020");
    dialog->accept();
  });
  EXPECT_EQ(user.ChooseSection(rows), 1u);

  AnswerNextBox([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  EXPECT_EQ(user.ChooseSection(rows), std::nullopt);
}

}  // namespace
}  // namespace atalaya
