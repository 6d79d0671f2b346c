#pragma once

#include <QDialog>
#include <optional>
#include <vector>

#include "core/config/text_table.h"
#include "core/shell/operator.h"

class QTableWidget;

namespace atalaya {

// "Secciones activas": which copy of a table to load when a flash image holds it in several
// sections. The user must pick one: the window has no close button and Esc does nothing.
class SectionChooser : public QDialog {
  Q_OBJECT

 public:
  SectionChooser(const TextTable& texts, const std::vector<SectionRow>& rows,
                 QWidget* parent = nullptr);

  // The row confirmed with "Ok" (from 0).
  size_t chosen() const { return chosen_; }
  QTableWidget* grid() const { return grid_; }

  void reject() override {}  // Esc is no answer: a section must be chosen

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QTableWidget* grid_;
  size_t chosen_ = 0;
  bool confirmed_ = false;
};

// Shows the chooser modally over `parent` and gives the row confirmed; none for no rows.
std::optional<size_t> ChooseSectionWindow(QWidget* parent, const TextTable& texts,
                                          const std::vector<SectionRow>& rows);

}  // namespace atalaya
