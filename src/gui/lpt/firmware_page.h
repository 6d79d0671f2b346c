#pragma once

#include <array>

#include "core/config/settings.h"
#include "core/lpt/upload_source.h"
#include "gui/shell/logged_task_page.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace atalaya {

// The page "Firmware (Paralelo+Serie)": where an upload goes and how, what it sends, and the
// buttons that start an upload or the decoder's port check. Every control shows and changes
// its setting at once; the settings are what the upload reads.
class FirmwarePage : public LoggedTaskPage {
 public:
  FirmwarePage(PageContext& context, Settings& settings, QWidget* parent = nullptr);

  // Shows the settings' values again (after they were loaded or restored).
  void ShowSettings();
  // The source " Usar ": true for "Tabla canales FLASH".
  bool FlashTableChosen() const;

  QComboBox* address_list() const { return address_; }
  QRadioButton* command_choice(int command) const {
    return commands_[static_cast<size_t>(command)];
  }
  QCheckBox* phases_check() const { return phases_; }
  QCheckBox* progress_check() const { return progress_; }
  QRadioButton* flash_table_choice() const { return flash_table_; }
  QRadioButton* file_choice() const { return file_; }
  QPushButton* send_button() const { return send_; }
  QPushButton* check_button() const { return check_; }

 private:
  void ChooseAddress(int index);
  void ChooseCommand(int command);

  Settings& settings_;
  QComboBox* address_;
  std::array<QRadioButton*, 3> commands_{};
  QCheckBox* phases_;
  QCheckBox* progress_;
  QRadioButton* flash_table_;
  QRadioButton* file_;
  QPushButton* send_;
  QPushButton* check_;
};

}  // namespace atalaya
