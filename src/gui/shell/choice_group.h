#pragma once

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/shell/text_bindings.h"

namespace atalaya {

// A captioned group of radio buttons, one under the other, as the pages' " Usar " and
// " Método de borrado " groups are.
class ChoiceGroup {
 public:
  ChoiceGroup(QWidget* parent, const char* name, int caption_key, TextBindings& bindings)
      : bindings_(bindings), group_(new QGroupBox(parent)), layout_(new QVBoxLayout(group_)) {
    group_->setObjectName(name);
    bindings_.Caption(group_, caption_key);
    layout_->setContentsMargins(2, 2, 0, 2);
  }

  // A further choice at the bottom.
  QRadioButton* Add(const char* name, int caption_key) {
    auto* button = new QRadioButton(group_);
    button->setObjectName(name);
    bindings_.Caption(button, caption_key);
    layout_->addWidget(button);
    return button;
  }

  QGroupBox* group() const { return group_; }

 private:
  TextBindings& bindings_;
  QGroupBox* group_;
  QVBoxLayout* layout_;
};

}  // namespace atalaya
