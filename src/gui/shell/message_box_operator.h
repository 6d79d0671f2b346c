#pragma once

#include <QWidget>

#include "core/config/text_table.h"
#include "core/shell/operator.h"

namespace atalaya {

// Asks the user with modal message boxes over `parent`.
class MessageBoxOperator : public Operator {
 public:
  // Questions take their words from `texts`, which must outlive the operator.
  MessageBoxOperator(const TextTable& texts, QWidget* parent = nullptr)
      : texts_(texts), parent_(parent) {}
  void set_parent(QWidget* parent) { parent_ = parent; }

  void ShowInformation(std::string_view text) override;
  void ShowError(std::string_view text) override;
  // A box that stays up beside the window without taking the focus or blocking it.
  void ShowNotice(std::string_view text) override;
  bool AskOkCancel(std::string_view text, bool warning) override;
  FailureChoice AskAbortRetryIgnore(std::string_view text) override;
  // A plain list of the copies until the section chooser window exists.
  std::optional<size_t> ChooseSection(const std::vector<SectionRow>& rows) override;

 private:
  const TextTable& texts_;
  QWidget* parent_;
};

}  // namespace atalaya
