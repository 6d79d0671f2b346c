#pragma once

#include <QScrollArea>
#include <array>
#include <functional>
#include <string>

#include "core/config/decoder_files.h"
#include "core/config/settings.h"
#include "gui/shell/page_context.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace atalaya {

// What a change on the configuration page asks of the rest of the window.
struct ConfigActions {
  std::function<void()> serial_changed;       // hand the serial settings to the port
  std::function<void()> language_changed;     // load the chosen language everywhere
  std::function<void()> table_sizes_changed;  // the channel or transponder count
  std::function<void()> satellites_changed;   // rename the satellites in the tables
  std::function<void()> flash_types_loaded;   // report flash-type files that were refused
  // How an operation would reach the parallel port with the base chosen now.
  std::function<std::string()> parallel_route;
};

// "Configuración": every setting in a control, applied the moment it changes. The controls
// show the settings object and write into it; no value is kept in a widget. Showing values
// from code never runs a change action.
class ConfigPage : public QScrollArea {
 public:
  ConfigPage(PageContext& context, Settings& settings, DataFileReader read, ConfigActions actions,
             QWidget* parent = nullptr);

  // Shows every setting as it is now, running no change action.
  void ShowSettings();
  // Leaving the page renames the satellites in the channel tables.
  void Left();

 protected:
  // Other pages change settings too (loading a list chooses its sections): the page shows
  // them as they are whenever it comes into view.
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  struct BarRow {
    Bar bar;
    QSlider* slider;
    QLabel* value;
  };
  QWidget* BuildSerialGroup(TextBindings& bindings);
  QWidget* BuildParallelGroup(TextBindings& bindings);
  QWidget* BuildLanguageAndTerminal(TextBindings& bindings);
  QWidget* BuildTuningGroup(TextBindings& bindings);
  QWidget* BuildJtagGroup(TextBindings& bindings);
  QWidget* BuildChipGroup(int chip, TextBindings& bindings);
  QWidget* BuildPictureGroup(TextBindings& bindings);
  void AddBar(QWidget* parent, QGridLayout* grid, int row, Bar bar, int caption,
              TextBindings& bindings);
  void ApplyModelChoice();
  void ShowChipFields();
  void SatelliteEdited();
  void RestoreDefaultValues();
  void ShowParallelRoute();

  PageContext& context_;
  Settings& settings_;
  DataFileReader read_;
  ConfigActions actions_;

  QComboBox* port_;
  QComboBox* baud_;
  QComboBox* data_bits_;
  QComboBox* parity_;
  QComboBox* stop_bits_;
  QComboBox* flow_;
  QComboBox* io_range_;
  QLabel* parallel_route_;
  std::vector<BarRow> bars_;
  QPushButton* defaults_;
  QComboBox* language_;
  QCheckBox* checksum_;
  QComboBox* tcs_;
  QComboBox* tpt_;
  QLineEdit* lnb_low_;
  QLineEdit* lnb_high_;
  QLineEdit* sat_a_;
  QLineEdit* sat_b_;
  QComboBox* symbol_rates_;
  QComboBox* channel_count_;
  QComboBox* transponder_count_;
  QComboBox* trap_;
  QComboBox* model_;
  QCheckBox* verify_;
  QCheckBox* force_;
  QCheckBox* add_crc_;
  std::array<QComboBox*, 2> chip_start_{};
  std::array<QComboBox*, 2> chip_type_{};
  QComboBox* capture_size_;
  std::array<QRadioButton*, 3> formats_{};
};

}  // namespace atalaya
