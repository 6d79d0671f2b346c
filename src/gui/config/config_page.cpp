/*
 * Builds the scrolling settings page: groups for the serial and parallel ports, language and
 * terminal, tuning, JTAG, the two flash chips and pictures, each control bound to a member of the
 * shared Settings. A user action writes its setting at once and then calls the matching optional
 * ConfigActions hook. ShowSettings copies the settings back into the controls with their signals
 * blocked. It runs at construction, on every show and after defaults are restored. Hiding the page
 * applies the satellite-name rule and reports the names. Captions come from TextBindings and
 * follow the language.
 */
#include "gui/config/config_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <span>
#include <tuple>

#include "core/config/field_rules.h"
#include "core/config/text_keys.h"
#include "gui/shell/keep_to_rule.h"

namespace atalaya {
namespace {

// The caption of each bar, in the settings' order of bars.
constexpr std::array<int, kBarCount> kBarCaptions = {100, 80,  92,  94,  95,  96,  98,  97,
                                                     99,  104, 102, 101, 103, 223, 277, 232};

// A group box whose caption goes through the bindings, so its title follows the language.
QGroupBox* AddGroup(const char* name, int caption, TextBindings& bindings) {
  auto* group = new QGroupBox;
  group->setObjectName(name);
  bindings.Caption(group, caption);
  return group;
}

// Labels always go in column 0 of their row. AddList looks there for a buddy, so AddLabel must run
// before AddList for the same row.
QLabel* AddLabel(QGridLayout* grid, int row, int caption, TextBindings& bindings) {
  auto* label = new QLabel;
  bindings.Caption(label, caption);
  grid->addWidget(label, row, 0);
  return label;
}

// A fixed list; its entries are the texts given.
template <typename Entries>
QComboBox* AddList(QGridLayout* grid, int row, const char* name, const Entries& entries) {
  auto* list = new QComboBox;
  list->setObjectName(name);
  for (const auto& entry : entries) list->addItem(ToQt(entry));
  // Each list spans columns 1 to 3 and leaves column 0 to its caption.
  grid->addWidget(list, row, 1, 1, 3);
  // A QLabel already in column 0 becomes the list's buddy, so the label's shortcut focuses the
  // list. A row whose label sits elsewhere gets no buddy this way.
  if (auto* label = qobject_cast<QLabel*>(
          grid->itemAtPosition(row, 0) ? grid->itemAtPosition(row, 0)->widget() : nullptr)) {
    label->setBuddy(list);
  }
  return list;
}

// An editable list of addresses: what is typed follows the hex rule at once, the cursor kept
// where the user is.
QComboBox* AddAddressList(QGridLayout* grid, int row, const char* name,
                          std::span<const std::string_view> entries) {
  QComboBox* list = AddList(grid, row, name, entries);
  list->setEditable(true);
  list->setInsertPolicy(QComboBox::NoInsert);
  list->lineEdit()->setMaxLength(8);
  return list;
}

void SetPosition(QComboBox* list, int position) {
  const QSignalBlocker block(list);
  // A position at or beyond the entries, such as 5 in a four-entry list, shows no choice instead
  // of the last entry. Signals are blocked, so no listener takes the shown value for a user's
  // choice.
  list->setCurrentIndex(position < list->count() ? position : -1);
}

void SetText(QLineEdit* field, const std::string& text) {
  // An unchanged text is left alone, which keeps the cursor where the user is, since setText moves
  // it to the end. This matters for SatelliteEdited, which runs on every key.
  if (field->text() == ToQt(text)) return;
  const QSignalBlocker block(field);
  field->setText(ToQt(text));
}

// A rule kept while the user types; `store` takes every text the field is left with.
template <typename Rule>
void FollowRule(QLineEdit* field, Rule rule, std::function<void(const std::string&)> store) {
  KeepToRule(field, rule);
  // Only textEdited stores the text, and Qt emits it for the user's typing, not for setText. So
  // showing the settings never writes them back through this path.
  QObject::connect(field, &QLineEdit::textEdited, field,
                   [field, store] { store(field->text().toStdString()); });
}

}  // namespace

ConfigPage::ConfigPage(PageContext& context, Settings& settings, DataFileReader read,
                       ConfigActions actions, QWidget* parent)
    : QScrollArea(parent),
      context_(context),
      settings_(settings),
      read_(std::move(read)),
      actions_(std::move(actions)) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  TextBindings& bindings = context.bindings;
  auto* content = new QWidget;
  content->setObjectName("ConfigContent");
  auto* columns = new QHBoxLayout(content);
  // Two columns that fit the window's width; the page scrolls down.
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  // Each Build function lays out its group and also fills the member pointers to its controls. All
  // of them must run before ShowSettings below reads those pointers.
  left->addWidget(BuildSerialGroup(bindings));
  left->addWidget(BuildParallelGroup(bindings));
  defaults_ = new QPushButton;
  defaults_->setObjectName("DefaultsButton");
  bindings.Caption(defaults_, text_key::kRestoreDefaults);
  left->addWidget(defaults_);
  left->addWidget(BuildLanguageAndTerminal(bindings));
  left->addStretch();
  right->addWidget(BuildTuningGroup(bindings));
  right->addWidget(BuildJtagGroup(bindings));
  right->addWidget(BuildChipGroup(1, bindings));
  right->addWidget(BuildChipGroup(2, bindings));
  right->addWidget(BuildPictureGroup(bindings));
  right->addStretch();
  // Both columns stretch by 1, so they share the width equally.
  for (QVBoxLayout* column : {left, right}) columns->addLayout(column, 1);
  setWidget(content);

  connect(defaults_, &QPushButton::clicked, this, [this] { RestoreDefaultValues(); });
  // The line on the parallel port is worded in the language shown.
  bindings.Add([this](const TextTable&) { ShowParallelRoute(); });
  ShowSettings();
}

QWidget* ConfigPage::BuildSerialGroup(TextBindings& bindings) {
  QGroupBox* group = AddGroup("SerialGroup", text_key::kSerialGroup, bindings);
  auto* grid = new QGridLayout(group);
  AddLabel(grid, 0, text_key::kPortLabel, bindings);
  port_ = AddList(grid, 0, "ComboBox2", settings_.serial_ports);
  AddLabel(grid, 1, text_key::kBaudLabel, bindings);
  std::vector<std::string> bauds;
  for (const int baud : kBaudRates) bauds.push_back(std::to_string(baud));
  baud_ = AddList(grid, 1, "ComboBox3", bauds);
  AddLabel(grid, 2, text_key::kDataBitsLabel, bindings);
  std::vector<std::string> data_bits;
  for (const int bits : kDataBits) data_bits.push_back(std::to_string(bits));
  data_bits_ = AddList(grid, 2, "ComboBox4", data_bits);
  AddLabel(grid, 3, text_key::kParityLabel, bindings);
  // The parity entries start as kParityCount empty texts. The bindings give each one its
  // translated text from consecutive keys, so position 2 takes kParityNone + 2.
  parity_ = AddList(grid, 3, "ComboBox8", std::vector<std::string>(kParityCount));
  for (int i = 0; i < kParityCount; ++i) {
    bindings.ListEntry(parity_, i, text_key::kParityNone + i);
  }
  AddLabel(grid, 4, text_key::kStopBitsLabel, bindings);
  stop_bits_ = AddList(grid, 4, "ComboBox9", std::array<std::string_view, 2>{"1", "2"});
  AddLabel(grid, 5, text_key::kFlowLabel, bindings);
  // The first flow entry stays empty only until the bindings give it kFlowNone's text; the other
  // two entries are fixed.
  flow_ =
      AddList(grid, 5, "ComboBox5", std::array<std::string_view, 3>{"", "Software", "Hardware"});
  bindings.ListEntry(flow_, 0, text_key::kFlowNone);

  struct Choice {
    QComboBox* list;
    // Each choice pairs a list with the Settings member that holds its position, so one lambda
    // below serves all six lists.
    int Settings::*position;
  };
  for (const Choice& choice :
       {Choice{port_, &Settings::port}, Choice{baud_, &Settings::baud},
        Choice{data_bits_, &Settings::data_bits}, Choice{parity_, &Settings::parity},
        Choice{stop_bits_, &Settings::stop_bits}, Choice{flow_, &Settings::flow_control}}) {
    // activated fires only for a user's choice, so SetPosition in ShowSettings never calls
    // serial_changed.
    connect(choice.list, &QComboBox::activated, this, [this, choice](int position) {
      settings_.*choice.position = position;
      if (actions_.serial_changed) actions_.serial_changed();
    });
  }
  return group;
}

void ConfigPage::AddBar(QWidget* parent, QGridLayout* grid, int row, Bar bar, int caption,
                        TextBindings& bindings) {
  // The slider's object name, its range and its optional unit caption all come from the bar's
  // BarRange.
  const BarRange& range = RangeOf(bar);
  AddLabel(grid, row, caption, bindings);
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setObjectName(QString::fromLatin1(range.key.data(), static_cast<int>(range.key.size())));
  slider->setRange(static_cast<int>(range.min), static_cast<int>(range.max));
  auto* value = new QLabel(parent);
  value->setObjectName(slider->objectName() + "Value");
  // The value label is at least as wide as five digits, so it keeps its width while the value
  // changes.
  value->setMinimumWidth(fontMetrics().horizontalAdvance("00000"));
  value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  slider->setMinimumWidth(60);
  grid->addWidget(slider, row, 1);
  // Column 1 takes all the spare width, so the sliders grow while captions, values and units keep
  // their size.
  grid->setColumnStretch(1, 1);
  grid->addWidget(value, row, 2);
  // A negative unit_text_key means the bar has no unit, and column 3 of its row stays empty.
  if (range.unit_text_key >= 0) {
    auto* unit = new QLabel(parent);
    bindings.Caption(unit, range.unit_text_key);
    grid->addWidget(unit, row, 3);
  }
  connect(slider, &QSlider::valueChanged, this, [this, bar, value](int position) {
    // The label shows what Settings::Value returns after SetValue, not the raw slider position, so
    // it reflects whatever SetValue stored.
    settings_.SetValue(bar, position);
    value->setText(QString::number(settings_.Value(bar)));
  });
  // Recorded for ShowSettings, which sets each slider and its value label from the settings.
  bars_.push_back({bar, slider, value});
}

QWidget* ConfigPage::BuildParallelGroup(TextBindings& bindings) {
  QGroupBox* group = AddGroup("ParallelGroup", text_key::kParallelGroup, bindings);
  auto* grid = new QGridLayout(group);
  AddLabel(grid, 0, text_key::kIoRangeLabel, bindings);
  io_range_ = AddList(grid, 0, "ComboBox11", kParallelRanges);
  parallel_route_ = new QLabel(group);
  parallel_route_->setObjectName("ParallelRoute");
  parallel_route_->setWordWrap(true);
  parallel_route_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  grid->addWidget(parallel_route_, 1, 0, 1, 4);
  // Choosing a range recomputes the parallel base through ApplyParallelBase and rewords the route
  // line from the new settings.
  connect(io_range_, &QComboBox::activated, this, [this](int position) {
    settings_.parallel_range = position;
    ApplyParallelBase(settings_);
    ShowParallelRoute();
  });
  // The parallel group holds bars 0 up to and including kRetardoEntreBytes, one per grid row from
  // row 2. Each is captioned by kBarCaptions at the same index. The JTAG and picture groups add
  // their bars by name.
  for (int i = 0; i <= static_cast<int>(Bar::kRetardoEntreBytes); ++i) {
    AddBar(group, grid, 2 + i, static_cast<Bar>(i), kBarCaptions[static_cast<size_t>(i)], bindings);
  }
  return group;
}

QWidget* ConfigPage::BuildLanguageAndTerminal(TextBindings& bindings) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  QGroupBox* languages = AddGroup("LanguageGroup", text_key::kLanguageGroup, bindings);
  auto* grid = new QGridLayout(languages);
  AddLabel(grid, 0, text_key::kLanguageLabel, bindings);
  language_ = AddList(grid, 0, "ComboBox10", settings_.languages);
  connect(language_, &QComboBox::activated, this, [this](int position) {
    settings_.language = position;
    if (actions_.language_changed) actions_.language_changed();
  });
  QGroupBox* terminal = AddGroup("TerminalGroup", text_key::kTerminalGroup, bindings);
  auto* terminal_column = new QVBoxLayout(terminal);
  checksum_ = new QCheckBox;
  checksum_->setObjectName("TerminalChecksum");
  bindings.Caption(checksum_, text_key::kTerminalChecksum);
  terminal_column->addWidget(checksum_);
  // clicked comes only from the user, so setChecked in ShowSettings does not write the setting
  // back.
  connect(checksum_, &QCheckBox::clicked, this, [this](bool on) { settings_.checksum = on; });
  column->addWidget(languages);
  column->addWidget(terminal);
  return box;
}

QWidget* ConfigPage::BuildTuningGroup(TextBindings& bindings) {
  QGroupBox* group = AddGroup("TuningGroup", text_key::kTuningGroup, bindings);
  auto* grid = new QGridLayout(group);
  std::vector<std::string> sections;
  // Both lists get the same kSectionPositionCount entries from SectionPositionText.
  for (int i = 0; i < kSectionPositionCount; ++i) sections.push_back(SectionPositionText(i));
  AddLabel(grid, 0, text_key::kTcsPositionLabel, bindings);
  tcs_ = AddList(grid, 0, "TcsPosition", sections);
  AddLabel(grid, 1, text_key::kTptPositionLabel, bindings);
  tpt_ = AddList(grid, 1, "TptPosition", sections);
  for (const auto& [list, own, other] : {std::tuple{tcs_, &Settings::tcs, &Settings::tpt},
                                         std::tuple{tpt_, &Settings::tpt, &Settings::tcs}}) {
    connect(list, &QComboBox::activated, this,
            [this, list = list, own = own, other = other](int position) {
              // The chosen position goes through SeparateSection together with the other list's
              // setting. The list then shows the stored result, which can differ from the row the
              // user picked.
              settings_.*own = SeparateSection(position, settings_.*other);
              SetPosition(list, settings_.*own);
            });
  }

  struct Field {
    QLineEdit** field;
    const char* name;
    int caption;
    std::string Settings::*value;
    const char* when_emptied;
  };
  // Rows 0 and 1 hold the two section lists. The fields below start at row 2, and row advances as
  // each one is placed.
  int row = 2;
  for (const Field& f :
       {Field{&lnb_low_, "LnbLow", text_key::kLnbLowLabel, &Settings::lnb_low, "9750"},
        Field{&lnb_high_, "LnbHigh", text_key::kLnbHighLabel, &Settings::lnb_high, "10600"}}) {
    AddLabel(grid, row, f.caption, bindings);
    *f.field = new QLineEdit;
    (*f.field)->setObjectName(f.name);
    (*f.field)->setMaxLength(5);
    grid->addWidget(*f.field, row++, 1, 1, 3);
    // The default text is copied into a string owned by the rule's lambda and handed to
    // ApplyDigitRule with every text: "9750" for the low LNB and "10600" for the high.
    const std::string empty = f.when_emptied;
    FollowRule(
        *f.field, [empty](const std::string& text) { return ApplyDigitRule(text, empty); },
        [this, value = f.value](const std::string& kept) { settings_.*value = kept; });
  }
  AddLabel(grid, row, text_key::kSatelliteALabel, bindings);
  sat_a_ = new QLineEdit;
  sat_a_->setObjectName("SatelliteA");
  grid->addWidget(sat_a_, row++, 1, 1, 3);
  AddLabel(grid, row, text_key::kSatelliteBLabel, bindings);
  sat_b_ = new QLineEdit;
  sat_b_->setObjectName("SatelliteB");
  grid->addWidget(sat_b_, row++, 1, 1, 3);
  for (QLineEdit* field : {sat_a_, sat_b_}) {
    // While the user types, SatelliteEdited applies the name rule to both fields on every key.
    // satellites_changed is called only when editing finishes.
    connect(field, &QLineEdit::textEdited, this, [this] { SatelliteEdited(); });
    connect(field, &QLineEdit::editingFinished, this, [this] {
      SatelliteEdited();
      if (actions_.satellites_changed) actions_.satellites_changed();
    });
  }

  // This is the one label in the group that is not bound to the bindings. AddList on the same row
  // still makes it the list's buddy.
  auto* rate_label = new QLabel(ToQt("Symbol Rate :"));  // its caption is not translated
  grid->addWidget(rate_label, row, 0);
  symbol_rates_ = AddList(grid, row++, "ComboBox15", settings_.symbol_rate_files);
  connect(symbol_rates_, &QComboBox::activated, this, [this](int position) {
    settings_.symbol_rate = position;
    // Choosing a file loads its symbol rates through read_, the same reader that the model and
    // chip choices use.
    LoadSymbolRates(settings_, read_);
  });
  AddLabel(grid, row, text_key::kChannelCountChoiceLabel, bindings);
  channel_count_ =
      AddList(grid, row++, "ChannelCount", std::array<std::string_view, 2>{"1000", "2000"});
  AddLabel(grid, row, text_key::kTransponderCountChoiceLabel, bindings);
  transponder_count_ =
      AddList(grid, row++, "TransponderCount", std::array<std::string_view, 2>{"100", "200"});
  connect(channel_count_, &QComboBox::activated, this, [this](int position) {
    settings_.channel_count = position;
    // Each size choice is applied to the settings before table_sizes_changed is called, so the
    // hook sees the new sizes.
    ApplyChannelCount(settings_);
    if (actions_.table_sizes_changed) actions_.table_sizes_changed();
  });
  connect(transponder_count_, &QComboBox::activated, this, [this](int position) {
    settings_.transponder_count = position;
    ApplyTransponderCount(settings_);
    if (actions_.table_sizes_changed) actions_.table_sizes_changed();
  });
  return group;
}

void ConfigPage::SatelliteEdited() {
  std::string a = sat_a_->text().toStdString();
  std::string b = sat_b_->text().toStdString();
  // The rule takes both names together and may change either one. Each field is rewritten only if
  // its text changed, which keeps the cursor in the field being typed.
  ApplySatelliteNameRule(a, b);
  SetText(sat_a_, a);
  SetText(sat_b_, b);
  settings_.sat_a = a;
  settings_.sat_b = b;
}

QWidget* ConfigPage::BuildJtagGroup(TextBindings& bindings) {
  QGroupBox* group = AddGroup("JtagGroup", text_key::kJtagGroup, bindings);
  auto* grid = new QGridLayout(group);
  AddBar(group, grid, 0, Bar::kDuracionTCK, kBarCaptions[static_cast<size_t>(Bar::kDuracionTCK)],
         bindings);
  AddBar(group, grid, 1, Bar::kWStartBits, kBarCaptions[static_cast<size_t>(Bar::kWStartBits)],
         bindings);
  AddLabel(grid, 2, text_key::kTrapAddressLabel, bindings);
  trap_ = AddAddressList(grid, 2, "ComboBox18", kTrapAddresses);
  FollowRule(
      trap_->lineEdit(),
      [](const std::string& text) { return ApplyHexRule(text, kTrapAddresses[0]); },
      [this](const std::string& kept) { settings_.trap_address = kept; });
  connect(trap_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    // While typing, only the hex rule applies. On leaving the field, the address goes through
    // AlignTrapAddress and the field shows the aligned result.
    settings_.trap_address = AlignTrapAddress(trap_->currentText().toStdString());
    SetText(trap_->lineEdit(), settings_.trap_address);
  });
  connect(trap_, &QComboBox::activated, this, [this](int position) {
    // A choice from the list stores the entry at that position of kTrapAddresses, the array the
    // list was filled from.
    settings_.trap_address = std::string(kTrapAddresses[static_cast<size_t>(position)]);
  });
  // The model's long caption stands above its list, so the bars keep their width.
  QLabel* model_label = AddLabel(grid, 3, text_key::kModelLabel, bindings);
  // The label is taken out and added again so that it spans all four columns of row 3.
  grid->removeWidget(model_label);
  grid->addWidget(model_label, 3, 0, 1, 4);
  std::vector<std::string> models = {""};
  models.insert(models.end(), settings_.models.begin(), settings_.models.end());
  // Position 0 is the custom model. Positions from 1 are settings_.models in order, so position i
  // names settings_.models[i - 1].
  model_ = AddList(grid, 4, "ComboBox21", models);
  grid->removeWidget(model_);
  grid->addWidget(model_, 4, 0, 1, 4);
  // AddList found no label in column 0 of row 4, so the buddy is set here.
  model_label->setBuddy(model_);
  bindings.ListEntry(model_, 0, text_key::kCustomModel);
  connect(model_, &QComboBox::activated, this, [this](int position) {
    settings_.model = position;
    ApplyModelChoice();
  });
  struct Check {
    QCheckBox** box;
    const char* name;
    int caption;
    bool Settings::*value;
  };
  // The three check boxes take rows 5 to 7, each one across the whole grid.
  int row = 5;
  for (const Check& c :
       {Check{&verify_, "VerifyFlash", text_key::kVerifyFlash, &Settings::verificar_jtag},
        Check{&force_, "ForceAllBlocks", text_key::kForceAllBlocks, &Settings::forzar_jtag},
        Check{&add_crc_, "AddFirmwareChecksum", text_key::kAddFirmwareChecksum,
              &Settings::add_firmware_crc}}) {
    *c.box = new QCheckBox;
    (*c.box)->setObjectName(c.name);
    bindings.Caption(*c.box, c.caption);
    grid->addWidget(*c.box, row++, 0, 1, 4);
    connect(*c.box, &QCheckBox::clicked, this,
            [this, value = c.value](bool on) { settings_.*value = on; });
  }
  return group;
}

QWidget* ConfigPage::BuildChipGroup(int chip, TextBindings& bindings) {
  const bool first = chip == 1;
  QGroupBox* group =
      AddGroup(first ? "FirmwareChipGroup" : "ListChipGroup",
               first ? text_key::kFirmwareChipGroup : text_key::kListChipGroup, bindings);
  auto* grid = new QGridLayout(group);
  // Chip 1 is the firmware chip at index 0 of the arrays, and any other chip is the list chip at
  // index 1. LoadFlashLayout gets chip as given.
  const size_t index = first ? 0 : 1;
  AddLabel(grid, 0, text_key::kFlashStartLabel, bindings);
  chip_start_[index] = AddAddressList(grid, 0, first ? "ComboBox20" : "ComboBox22", kFlashStarts);
  AddLabel(grid, 1, text_key::kFlashTypeLabel, bindings);
  chip_type_[index] = AddList(grid, 1, first ? "ComboBox19" : "ComboBox23", settings_.flash_types);
  // These member pointers pick the chip's own settings, so one set of lambdas serves both chips.
  std::string Settings::*start = first ? &Settings::flash1_start : &Settings::flash2_start;
  int Settings::*type = first ? &Settings::flash1_type : &Settings::flash2_type;
  FollowRule(
      chip_start_[index]->lineEdit(),
      [](const std::string& text) { return ApplyHexRule(text, kFlashStarts[0]); },
      [this, start](const std::string& kept) { settings_.*start = kept; });
  connect(chip_start_[index], &QComboBox::activated, this, [this, start](int position) {
    settings_.*start = std::string(kFlashStarts[static_cast<size_t>(position)]);
  });
  connect(chip_type_[index], &QComboBox::activated, this, [this, chip, type](int position) {
    settings_.*type = position;
    // Choosing a flash type loads that chip's layout through read_, and then flash_types_loaded is
    // called.
    LoadFlashLayout(settings_, chip, read_);
    if (actions_.flash_types_loaded) actions_.flash_types_loaded();
  });
  return group;
}

QWidget* ConfigPage::BuildPictureGroup(TextBindings& bindings) {
  auto* group = new QGroupBox;
  group->setObjectName("PictureGroup");
  // The group shows the picture page's caption with a space on each side.
  bindings.Add([group](const TextTable& texts) {
    // The title comes from the picture page's caption and is set again each time the language
    // changes.
    group->setTitle(ToQt(" " + texts.Text(text_key::kPictureTab) + " "));
  });
  auto* grid = new QGridLayout(group);
  AddBar(group, grid, 0, Bar::kCalidadJPEG, kBarCaptions[static_cast<size_t>(Bar::kCalidadJPEG)],
         bindings);
  AddLabel(grid, 1, text_key::kCaptureSizeLabel, bindings);
  capture_size_ = AddList(grid, 1, "CaptureSize", kCaptureSizes);
  connect(capture_size_, &QComboBox::activated, this, [this](int position) {
    settings_.capture_size = position;
    ApplyCaptureSize(settings_);
  });
  AddLabel(grid, 2, text_key::kPictureFormatLabel, bindings);
  // A QButtonGroup is exclusive by default, so one format is checked at a time. A click sets all
  // three settings from their buttons, and exactly one of them ends up true.
  auto* choices = new QButtonGroup(group);
  const std::array<const char*, 3> names = {"Format16x9", "Format4x3", "FormatOriginal"};
  const std::array<std::string_view, 3> captions = {"16:9", "4:3", ""};
  for (size_t i = 0; i < formats_.size(); ++i) {
    formats_[i] = new QRadioButton(ToQt(captions[i]));
    formats_[i]->setObjectName(names[i]);
    choices->addButton(formats_[i]);
    grid->addWidget(formats_[i], 3 + static_cast<int>(i), 0, 1, 4);
  }
  // The third button's caption is empty until the bindings give it kKeepFormat's text.
  bindings.Caption(formats_[2], text_key::kKeepFormat);
  connect(choices, &QButtonGroup::buttonClicked, this, [this] {
    settings_.formato_16_9 = formats_[0]->isChecked();
    settings_.formato_4_3 = formats_[1]->isChecked();
    settings_.formato_original = formats_[2]->isChecked();
  });
  return group;
}

void ConfigPage::ApplyModelChoice() {
  // ShowChipFields then shows the chip settings as ApplyModel left them, and locks or frees the
  // chip fields to match.
  ApplyModel(settings_, read_);
  if (actions_.flash_types_loaded) actions_.flash_types_loaded();
  ShowChipFields();
}

void ConfigPage::ShowChipFields() {
  // A model brings its own chips: their fields show its values and cannot be changed.
  const bool custom = settings_.model <= 0;
  const std::array<const std::string*, 2> starts = {&settings_.flash1_start,
                                                    &settings_.flash2_start};
  const std::array<int, 2> types = {settings_.flash1_type, settings_.flash2_type};
  for (size_t i = 0; i < 2; ++i) {
    // The combo's signals are blocked while its edit text is set from the settings.
    const QSignalBlocker block(chip_start_[i]);
    chip_start_[i]->setEditText(ToQt(*starts[i]));
    SetPosition(chip_type_[i], types[i]);
    chip_start_[i]->setEnabled(custom);
    chip_type_[i]->setEnabled(custom);
  }
}

void ConfigPage::ShowSettings() {
  SetPosition(port_, settings_.port);
  SetPosition(baud_, settings_.baud);
  SetPosition(data_bits_, settings_.data_bits);
  SetPosition(parity_, settings_.parity);
  SetPosition(stop_bits_, settings_.stop_bits);
  SetPosition(flow_, settings_.flow_control);
  SetPosition(io_range_, settings_.parallel_range);
  // With each slider blocked, valueChanged does not run SetValue, so the settings are not written
  // back. The value label is set by hand instead.
  for (const BarRow& row : bars_) {
    const QSignalBlocker block(row.slider);
    row.slider->setValue(static_cast<int>(settings_.Value(row.bar)));
    row.value->setText(QString::number(settings_.Value(row.bar)));
  }
  SetPosition(language_, settings_.language);
  checksum_->setChecked(settings_.checksum);
  SetPosition(tcs_, settings_.tcs);
  SetPosition(tpt_, settings_.tpt);
  SetText(lnb_low_, settings_.lnb_low);
  SetText(lnb_high_, settings_.lnb_high);
  SetText(sat_a_, settings_.sat_a);
  SetText(sat_b_, settings_.sat_b);
  SetPosition(symbol_rates_, settings_.symbol_rate);
  SetPosition(channel_count_, settings_.channel_count);
  SetPosition(transponder_count_, settings_.transponder_count);
  {
    const QSignalBlocker block(trap_);
    trap_->setEditText(ToQt(settings_.trap_address));
  }
  SetPosition(model_, settings_.model);
  verify_->setChecked(settings_.verificar_jtag);
  force_->setChecked(settings_.forzar_jtag);
  add_crc_->setChecked(settings_.add_firmware_crc);
  ShowChipFields();
  SetPosition(capture_size_, settings_.capture_size);
  // In the exclusive group, checking one button unchecks the others. If more than one flag is
  // true, the last one set is the one shown.
  formats_[0]->setChecked(settings_.formato_16_9);
  formats_[1]->setChecked(settings_.formato_4_3);
  formats_[2]->setChecked(settings_.formato_original);
  ShowParallelRoute();
}

void ConfigPage::ShowParallelRoute() {
  // The route line is empty when no parallel_route hook is set.
  parallel_route_->setText(actions_.parallel_route ? ToQt(actions_.parallel_route()) : QString());
}

void ConfigPage::RestoreDefaultValues() {
  RestoreDefaults(settings_);
  // The lists' change actions run for what the defaults changed, so the program works with
  // what the page shows.
  ApplyRestoredChoices(settings_, read_);
  // ShowSettings runs after ApplyRestoredChoices, so the page shows the settings as those choices
  // left them.
  ShowSettings();
  // Only these three hooks are called here; language_changed and satellites_changed are not.
  if (actions_.serial_changed) actions_.serial_changed();
  if (actions_.table_sizes_changed) actions_.table_sizes_changed();
  if (actions_.flash_types_loaded) actions_.flash_types_loaded();
}

void ConfigPage::Left() {
  // Does the same as finishing an edit in a satellite field: the name rule is applied to both
  // fields and the names are reported.
  SatelliteEdited();
  if (actions_.satellites_changed) actions_.satellites_changed();
}

void ConfigPage::showEvent(QShowEvent* event) {
  QScrollArea::showEvent(event);
  // Every show refreshes the controls, so settings that changed while the page was hidden appear.
  ShowSettings();
}

void ConfigPage::hideEvent(QHideEvent* event) {
  QScrollArea::hideEvent(event);
  // Hiding the page counts as leaving it. Half-typed satellite names are then ruled and reported
  // even though editingFinished never fired.
  Left();
}

}  // namespace atalaya
