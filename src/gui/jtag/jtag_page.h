#pragma once

#include <array>

#include "core/config/settings.h"
#include "core/jtag/jtag_fields.h"
#include "gui/shell/logged_task_page.h"

class QComboBox;
class QPushButton;
class QRadioButton;

namespace atalaya {

// The page "Firmware (JTag)": the range to read or write, what it is for, and the buttons.
// The two fields follow their typing and leaving rules; a source picked by hand presets them.
// Every control keeps its setting current.
class JtagPage : public LoggedTaskPage {
 public:
  JtagPage(PageContext& context, Settings& settings, QWidget* parent = nullptr);

  void ShowSettings();
  JtagSource source() const;
  // The fields' values, read as hexadecimal.
  uint32_t address() const;
  uint32_t length() const;

  QComboBox* address_field() const { return address_; }
  QComboBox* length_field() const { return length_; }
  QRadioButton* source_choice(JtagSource source) const {
    return sources_[static_cast<size_t>(source)];
  }
  QPushButton* receive_button() const { return receive_; }
  QPushButton* send_button() const { return send_; }
  QPushButton* cpu_button() const { return cpu_; }
  QPushButton* erase_button() const { return erase_; }
  // " Método de borrado ": "Por bloques" (the default) or "Con un solo comando"; not kept.
  QRadioButton* by_blocks_choice() const { return by_blocks_; }
  bool erase_by_blocks() const;

 private:
  void ChooseSource(JtagSource source);
  void StoreSource();

  Settings& settings_;
  QComboBox* address_;
  QComboBox* length_;
  std::array<QRadioButton*, 5> sources_{};
  QPushButton* receive_;
  QPushButton* send_;
  QPushButton* cpu_;
  QPushButton* erase_;
  QRadioButton* by_blocks_;
};

}  // namespace atalaya
