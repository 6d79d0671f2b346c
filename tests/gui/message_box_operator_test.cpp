// The window's answers to the core's questions: real message boxes and the section chooser.
#include "gui/shell/message_box_operator.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "gui/channels/section_chooser.h"

namespace atalaya {
namespace {

// Runs `answer` on the next modal window, once it is up.
void AnswerNextBox(std::function<void(QWidget*)> answer) {
  // A zero timeout fires from the event loop that the modal box itself runs, so the answer is
  // queued before the blocking call and acts on the box once it is up.
  QTimer::singleShot(0, [answer] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    answer(modal);
  });
}

void Click(QMessageBox::StandardButton which, QMessageBox::Icon* icon = nullptr) {
  // The icon is read before the click; the pointer stays valid because the question call blocks
  // until the click closes the box.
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
  // With true the question shows a warning icon, and with false a question icon.
  EXPECT_TRUE(user.AskOkCancel("¿Borrar el chip?", true));
  EXPECT_EQ(icon, QMessageBox::Warning);
  Click(QMessageBox::Cancel, &icon);
  EXPECT_FALSE(user.AskOkCancel("¿Seguir?", false));
  EXPECT_EQ(icon, QMessageBox::Question);

  const std::pair<QMessageBox::StandardButton, FailureChoice> choices[] = {
      {QMessageBox::Abort, FailureChoice::kAbort},
      {QMessageBox::Retry, FailureChoice::kRetry},
      {QMessageBox::Ignore, FailureChoice::kIgnore}};
  // Each button of the three-way question maps to its own FailureChoice.
  for (const auto& [button, choice] : choices) {
    Click(button);
    EXPECT_EQ(user.AskAbortRetryIgnore("Error en el bloque 3"), choice);
  }
}

TEST(MessageBoxOperatorTest, TheSectionIsChosenInTheChooserWindowWhichOnlyOkCloses) {
  const TextTable texts;
  MessageBoxOperator user(texts);
  std::vector<SectionRow> rows;
  for (int section = 1; section <= 10; ++section) {
    char position[8];
    // Positions run from 010000 to 0A0000, so row 1 shows 020000.
    std::snprintf(position, sizeof position, "%02X0000", section);
    rows.push_back({position, "TCS"});
  }
  AnswerNextBox([](QWidget* modal) {
    auto* chooser = qobject_cast<SectionChooser*>(modal);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->objectName(), "TForm4");
    EXPECT_EQ(chooser->size(), QSize(214, 215));
    QTableWidget* grid = chooser->grid();
    EXPECT_EQ(grid->rowCount(), 10);
    EXPECT_EQ(grid->item(1, 0)->text(), "020000");
    EXPECT_EQ(grid->item(1, 1)->text(), "TCS");
    EXPECT_EQ(grid->currentRow(), 0);  // the first row is chosen when the window opens
    // Eight rows are in view; the ninth and tenth are reached with the arrow keys.
    EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualItemRect(grid->item(7, 0))));
    EXPECT_FALSE(grid->viewport()->rect().contains(grid->visualItemRect(grid->item(8, 0))));
    QTest::keyClick(chooser, Qt::Key_Escape);  // no answer: the window stays
    chooser->close();
    EXPECT_TRUE(chooser->isVisible());
    // Nine presses move the selection from row 0 to row 9, so ChooseSection returns the zero-based
    // index 9.
    for (int i = 0; i < 9; ++i) QTest::keyClick(grid, Qt::Key_Down);
    chooser->findChild<QPushButton*>("OkButton")->click();
  });
  EXPECT_EQ(user.ChooseSection(rows), 9u);
  // An empty list gives no choice at all.
  EXPECT_EQ(user.ChooseSection({}), std::nullopt);
}

}  // namespace
}  // namespace atalaya
