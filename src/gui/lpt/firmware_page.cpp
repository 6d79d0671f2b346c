/*
 * Builds the parallel-plus-serial firmware page's control column: an address list, three upload
 * commands, two option checkboxes, a two-way source choice and the send and port-check buttons.
 * Every control writes its setting as soon as it changes, and the upload reads those settings.
 * ShowSettings fills the controls back from the settings with their signals blocked, so showing a
 * value never counts as a change. Picking an address by hand applies its preset, which checks a
 * command and sets the phases box; those controls then store their own settings through their
 * handlers.
 */
#include "gui/lpt/firmware_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/config/text_keys.h"
#include "gui/shell/choice_group.h"

namespace atalaya {

FirmwarePage::FirmwarePage(PageContext& context, Settings& settings, QWidget* parent)
    : LoggedTaskPage(
          context,
          {text_key::kFirmwareStatusGroup,
           {text_key::kFirmwareStatusTask, text_key::kFirmwareStatusAddress,
            text_key::kStatusErrors, text_key::kStatusSpeed, text_key::kStatusRemaining}},
          "FirmwareLog", parent),
      settings_(settings) {
  TextBindings& bindings = context.bindings;
  auto* controls = new QWidget(this);
  controls->setObjectName("FirmwareControls");
  auto* column = new QVBoxLayout(controls);
  column->setContentsMargins(4, 4, 4, 0);

  auto* address_row = new QHBoxLayout;
  auto* address_label = new QLabel(controls);
  bindings.Caption(address_label, text_key::kAddressLabel);
  address_ = new QComboBox(controls);
  address_->setObjectName("FirmwareAddress");
  // Entries are read as Latin-1, one item per address; the item index is what is stored in the
  // settings.
  for (std::string_view address : kFirmwareAddresses) {
    address_->addItem(QString::fromLatin1(address.data(), static_cast<int>(address.size())));
  }
  address_label->setBuddy(address_);
  address_row->addWidget(address_label);
  address_row->addWidget(address_, 1);
  column->addLayout(address_row);

  ChoiceGroup command_group(controls, "CommandGroup", text_key::kCommandGroup, bindings);
  // Names follow the order of commands_ and kUploadCommands, so index i means command i
  // throughout.
  const char* const kCommandNames[] = {"CommandSL", "CommandPL", "CommandFL"};
  for (size_t i = 0; i < commands_.size(); ++i) {
    commands_[i] = command_group.Add(kCommandNames[i], kUploadCommands[i].caption_key);
    // toggled fires for the button turning off as well as the one turning on; only the one turning
    // on records, so ChooseCommand runs once per change.
    connect(commands_[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) ChooseCommand(static_cast<int>(i));
    });
  }
  column->addWidget(command_group.group());

  phases_ = new QCheckBox(controls);
  phases_->setObjectName("Phases");
  bindings.Caption(phases_, text_key::kPhases1And2);
  progress_ = new QCheckBox(controls);
  progress_->setObjectName("ShowProgress");
  bindings.Caption(progress_, text_key::kShowProgress);
  column->addWidget(phases_);
  column->addWidget(progress_);

  ChoiceGroup source(controls, "SourceGroup", text_key::kSourceGroup, bindings);
  flash_table_ = source.Add("SourceFlashTable", text_key::kSourceFlashTable);
  file_ = source.Add("SourceFile", text_key::kSourceFile);
  column->addWidget(source.group());

  send_ = new QPushButton(controls);
  send_->setObjectName("SendButton");
  bindings.Caption(send_, text_key::kSendFirmware);
  check_ = new QPushButton(controls);
  check_->setObjectName("CheckLptButton");
  bindings.Caption(check_, text_key::kCheckLpt);
  column->addWidget(send_);
  column->addWidget(check_);
  column->addStretch(1);

  // Runs after every control exists, since it dereferences each of them.
  ShowSettings();
  // Picking an address (by hand only: showing a setting does not pick) applies its preset.
  connect(address_, &QComboBox::activated, this, [this](int index) { ChooseAddress(index); });
  connect(phases_, &QCheckBox::toggled, this, [this](bool on) { settings_.fase1y2 = on; });
  connect(progress_, &QCheckBox::toggled, this, [this](bool on) { settings_.progreso = on; });
  // file_ has no handler of its own: checking it turns flash_table_ off in the same group, and
  // that toggle stores both flags.
  connect(flash_table_, &QRadioButton::toggled, this, [this](bool on) {
    settings_.usar_ps_flash = on;
    settings_.usar_ps_archivo = !on;
  });

  const auto place = [this, controls](const QSize& page) {
    // The column takes the fixed button-column width and the page height less 136; the base
    // placement runs before it.
    controls->setGeometry(0, 0, kButtonColumnWidth, page.height() - 136);
  };
  const auto base = anchoring();
  SetAnchoring([base, place](const QSize& page) {
    base(page);
    place(page);
  });
}

void FirmwarePage::ShowSettings() {
  const QSignalBlocker block_address(address_);
  const int address = settings_.firmware_address;
  // A stored index below 0 or at or past count() selects nothing (index -1) rather than a wrong
  // address.
  address_->setCurrentIndex(address >= 0 && address < address_->count() ? address : -1);
  const UploadOptions options = UploadOptionsOf(settings_);
  for (size_t i = 0; i < commands_.size(); ++i) {
    const QSignalBlocker block(commands_[i]);
    // Checking one button can turn another off; that toggled(false) is ignored by its handler, so
    // no setting changes here.
    commands_[i]->setChecked(static_cast<int>(i) == options.command);
  }
  const QSignalBlocker block_phases(phases_);
  const QSignalBlocker block_progress(progress_);
  const QSignalBlocker block_flash(flash_table_);
  const QSignalBlocker block_file(file_);
  phases_->setChecked(settings_.fase1y2);
  progress_->setChecked(settings_.progreso);
  flash_table_->setChecked(settings_.usar_ps_flash);
  // file_ gets the opposite value, so one of the two sources is always shown checked.
  file_->setChecked(!settings_.usar_ps_flash);
}

bool FirmwarePage::FlashTableChosen() const { return flash_table_->isChecked(); }

// The index comes from activated, so it is a valid row. The preset's command and phases are set
// without blockers, so their handlers write firm_comando1 to 3 and fase1y2 as well.
void FirmwarePage::ChooseAddress(int index) {
  settings_.firmware_address = index;
  const AddressPreset preset = PresetForAddress(index);
  commands_[static_cast<size_t>(preset.command)]->setChecked(true);
  phases_->setChecked(preset.phases);
}

void FirmwarePage::ChooseCommand(int command) {
  // Exactly one of the three flags ends true for a command from 0 to 2.
  settings_.firm_comando1 = command == 0;
  settings_.firm_comando2 = command == 1;
  settings_.firm_comando3 = command == 2;
}

}  // namespace atalaya
