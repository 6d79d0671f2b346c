#pragma once

#include <QDialog>
#include <functional>

#include "core/config/text_table.h"
#include "gui/shell/text_bindings.h"

class QLineEdit;

namespace atalaya {

// "Buscar canal": finds a channel by part of its name. It stays open beside the main window,
// on top of it, until "Cancelar" or Esc; Enter in the name searches again from the selection.
class ChannelSearch : public QDialog {
  Q_OBJECT

 public:
  ChannelSearch(TextBindings& bindings, QWidget* parent = nullptr);

  // Runs the search for the text typed.
  std::function<void(const std::string& text)> on_search;

  QLineEdit* name() const { return name_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLineEdit* name_;
};

}  // namespace atalaya
