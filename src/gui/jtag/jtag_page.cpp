/*
 * Builds the JTAG page's control column: editable address and length fields, five source choices,
 * the receive, send and CPU buttons, and an erase-method group with its own erase button. Each
 * field is rewritten by a typing rule while the user types and by a leaving rule when editing
 * ends, and the leaving value is stored in the settings at once. A source clicked by hand presets
 * the fields from the settings and then records the choice as five flags; ShowSettings goes the
 * other way, filling the controls from the settings. The value getters apply the leaving rule
 * before reading hex, so a field still being edited reads as the transfer will take it.
 */
#include "gui/jtag/jtag_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <span>

#include "core/config/text_keys.h"
#include "core/eeprom/hex_value.h"
#include "gui/shell/choice_group.h"

namespace atalaya {
namespace {

// Puts a caption label in column 0 and an editable combo box in column 1 of one grid row, and
// returns the field. The entries are read as Latin-1, so each must be single-byte text.
QComboBox* AddField(QWidget* parent, QGridLayout* grid, int row, const char* name, int label_key,
                    std::span<const std::string_view> entries, TextBindings& bindings) {
  auto* label = new QLabel(parent);
  bindings.Caption(label, label_key);
  auto* field = new QComboBox(parent);
  field->setObjectName(name);
  field->setEditable(true);
  // NoInsert keeps pressing Return from adding the typed text to the drop-down, so the list holds
  // only the given entries.
  field->setInsertPolicy(QComboBox::NoInsert);
  for (std::string_view entry : entries) {
    field->addItem(QString::fromLatin1(entry.data(), static_cast<int>(entry.size())));
  }
  // The buddy link lets a shortcut in the label's caption move focus to the field.
  label->setBuddy(field);
  grid->addWidget(label, row, 0);
  grid->addWidget(field, row, 1);
  return field;
}

// The typing rule applied to what is in the field, keeping the cursor where the user is.
void FollowTyping(QComboBox* field, std::string (*rule)(std::string_view)) {
  // The field is rewritten only when the rule changes the text. The blocker stops setEditText from
  // emitting editTextChanged again, which would rerun this lambda on its own output.
  QObject::connect(field, &QComboBox::editTextChanged, field, [field, rule](const QString& text) {
    const QString shown = QString::fromStdString(rule(text.toStdString()));
    if (shown == text) return;
    const QSignalBlocker block(field);
    field->setEditText(shown);
  });
}

}  // namespace

// The base page gets the status group's caption key, its five line keys and the log's object name.
JtagPage::JtagPage(PageContext& context, Settings& settings, QWidget* parent)
    : LoggedTaskPage(context,
                     {text_key::kStatusGroup,
                      {text_key::kStatusTask, text_key::kJtagStatusAddress, text_key::kStatusErrors,
                       text_key::kStatusSpeed, text_key::kStatusRemaining}},
                     "JtagLog", parent),
      settings_(settings) {
  TextBindings& bindings = context.bindings;
  auto* controls = new QWidget(this);
  controls->setObjectName("JtagControls");
  auto* column = new QVBoxLayout(controls);
  column->setContentsMargins(4, 4, 4, 0);

  auto* fields = new QGridLayout;
  address_ = AddField(controls, fields, 0, "JtagAddress", text_key::kFirmwareStatusAddress,
                      kJtagAddresses, bindings);
  length_ =
      AddField(controls, fields, 1, "JtagLength", text_key::kLengthLabel, kJtagLengths, bindings);
  column->addLayout(fields);
  // Both typing rules stay connected for the page's whole life, so presets and leaving values
  // written later also pass through them.
  FollowTyping(address_, AddressWhileTyping);
  FollowTyping(length_, LengthWhileTyping);
  // Leaving a field shows its value as the transfer will take it, and keeps it.
  connect(address_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    address_->setEditText(
        QString::fromStdString(AddressOnLeaving(address_->currentText().toStdString())));
    // What is stored is the text after the leaving rule, read back from the field.
    settings_.direc_jtag = address_->currentText().toStdString();
  });
  connect(length_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    length_->setEditText(
        QString::fromStdString(LengthOnLeaving(length_->currentText().toStdString())));
    settings_.long_jtag = length_->currentText().toStdString();
  });

  ChoiceGroup group(controls, "JtagSourceGroup", text_key::kSourceGroup, bindings);
  struct Choice {
    JtagSource source;
    const char* name;
    int key;
  };
  const Choice choices[] = {
      {JtagSource::kRamTable, "JtagSourceRamTable", text_key::kSourceRamTable},
      {JtagSource::kFlashTable, "JtagSourceFlashTable", text_key::kSourceFlashTable},
      {JtagSource::kFile, "JtagSourceFile", text_key::kSourceFile},
      {JtagSource::kCapture, "JtagSourceCapture", text_key::kSourceCapture},
      {JtagSource::kEeprom, "JtagSourceEeprom", text_key::kSourceEeprom},
  };
  // The order of the choices array sets only the order of the buttons; sources_ is indexed by enum
  // value.
  for (const Choice& choice : choices) {
    QRadioButton* button = group.Add(choice.name, choice.key);
    // Each of the five slots must be filled here, because ShowSettings, source() and
    // source_choice() dereference every slot.
    sources_[static_cast<size_t>(choice.source)] = button;
    // Clicked, not toggled: only the user's choice presets the fields.
    connect(button, &QRadioButton::clicked, this,
            [this, source = choice.source] { ChooseSource(source); });
  }
  column->addWidget(group.group());

  // Each call appends a captioned button to the column, so the buttons appear in call order.
  const auto add_button = [&](const char* name, int key) {
    auto* button = new QPushButton(controls);
    button->setObjectName(name);
    bindings.Caption(button, key);
    column->addWidget(button);
    return button;
  };
  receive_ = add_button("JtagReceiveButton", text_key::kReceive);
  send_ = add_button("JtagSendButton", text_key::kSend);
  cpu_ = add_button("CpuCodeButton", text_key::kCpuCode);

  // Erasing a whole chip is never needed before a send: it stays apart, under its method.
  ChoiceGroup erase_method(controls, "EraseMethodGroup", text_key::kEraseMethodGroup, bindings);
  by_blocks_ = erase_method.Add("EraseByBlocks", text_key::kEraseByBlocks);
  // By blocks is checked on every build; no setting restores or records this choice.
  by_blocks_->setChecked(true);
  erase_method.Add("EraseOneCommand", text_key::kEraseOneCommand);
  column->addWidget(erase_method.group());
  erase_ = add_button("EraseChipButton", text_key::kEraseChip);
  column->addStretch(1);

  // Runs only after every field and radio button exists, since ShowSettings dereferences all of
  // them.
  ShowSettings();
  const auto base = anchoring();
  // The base page's placement runs first; the control column then takes the fixed button-column
  // width and the page height less 136.
  SetAnchoring([base, controls](const QSize& page) {
    base(page);
    controls->setGeometry(0, 0, kButtonColumnWidth, page.height() - 136);
  });
}

void JtagPage::ShowSettings() {
  // The blockers keep the typing rules from rewriting the stored text as it is shown.
  const QSignalBlocker block_address(address_);
  const QSignalBlocker block_length(length_);
  address_->setEditText(QString::fromStdString(settings_.direc_jtag));
  length_->setEditText(QString::fromStdString(settings_.long_jtag));
  const bool chosen[] = {settings_.usar_jtag_ram_table, settings_.usar_jtag_flash_table,
                         settings_.usar_jtag_archivo, settings_.usar_jtag_imagen,
                         settings_.usar_jtag_eeprom};
  // chosen[i] pairs with sources_[i], so the enum's values must run kRamTable, kFlashTable, kFile,
  // kCapture, kEeprom from 0. setChecked does not emit clicked, so no preset is applied here.
  for (size_t i = 0; i < sources_.size(); ++i) sources_[i]->setChecked(chosen[i]);
}

JtagSource JtagPage::source() const {
  for (size_t i = 0; i < sources_.size(); ++i) {
    // The first checked button decides; with none checked the page reports kFile.
    if (sources_[i]->isChecked()) return static_cast<JtagSource>(i);
  }
  return JtagSource::kFile;
}

bool JtagPage::erase_by_blocks() const { return by_blocks_->isChecked(); }

uint32_t JtagPage::address() const {
  // The leaving rule is applied before HexValue, so unfinished typing reads as it would after
  // leaving; the result is narrowed to 32 bits.
  return static_cast<uint32_t>(HexValue(AddressOnLeaving(address_->currentText().toStdString())));
}

uint32_t JtagPage::length() const {
  return static_cast<uint32_t>(HexValue(LengthOnLeaving(length_->currentText().toStdString())));
}

void JtagPage::ChooseSource(JtagSource source) {
  const SourcePreset preset = PresetForSource(source, settings_);
  // An empty preset string leaves that field and its setting as they were.
  if (!preset.address.empty()) {
    address_->setEditText(QString::fromStdString(preset.address));
    settings_.direc_jtag = preset.address;
  }
  if (!preset.length.empty()) {
    length_->setEditText(QString::fromStdString(preset.length));
    settings_.long_jtag = preset.length;
  }
  // clicked arrives after the button is already checked, so source() inside StoreSource sees the
  // new choice.
  StoreSource();
}

void JtagPage::StoreSource() {
  const JtagSource chosen = source();
  // Exactly one flag ends true, kFile's when no button is checked.
  settings_.usar_jtag_ram_table = chosen == JtagSource::kRamTable;
  settings_.usar_jtag_flash_table = chosen == JtagSource::kFlashTable;
  settings_.usar_jtag_archivo = chosen == JtagSource::kFile;
  settings_.usar_jtag_imagen = chosen == JtagSource::kCapture;
  settings_.usar_jtag_eeprom = chosen == JtagSource::kEeprom;
}

}  // namespace atalaya
