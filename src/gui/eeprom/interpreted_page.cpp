/*
 * Builds a scrolling form that shows EEPROM contents as fields, with two satellite records side by
 * side below them. The fields are lists paired with a hex box, and decimal numbers and digit
 * strings paired with a read-only hex display of their bytes. Each control is created from a
 * layout table and kept in lists_, numbers_, digits_ or satellites_ at the table's index, and the
 * handlers pass that same index to EepromFields. Typing is filtered by KeepToRule. When a box is
 * left or an item chosen, EepromFields gets the text and returns what to show, and the handler
 * writes it back. Refresh takes a whole view from Interpret and relies on its vectors lining up
 * with the built controls.
 */
#include "gui/eeprom/interpreted_page.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/config/text_keys.h"
#include "gui/shell/keep_to_rule.h"

namespace atalaya {
namespace {

// Text key of the extra entry appended to every list field.
constexpr int kOtherKey = text_key::kOther;

// Object names take the form Field_<name>_<part>, so the hex box of a field named "x" is
// Field_x_hex.
QString Name(std::string_view name, const char* part) {
  return QString("Field_%1_%2").arg(ToQt(name), part);
}

// A box is as wide as its longest value, up to a limit, and always tells its whole value in its
// tooltip.
void ShowWhole(QLineEdit* edit, int longest) {
  // The few longer byte strings (the active sections, the serial number's bytes) would push
  // the page wider than the window; they rely on the tooltip.
  constexpr int kWidestBox = 16;
  // A value of 20 characters is clamped to 16, so the box is sized for 16 and the tooltip covers
  // the rest.
  longest = std::min(longest, kWidestBox);
  const QFontMetrics metrics(edit->font());
  // The widest hexadecimal digit, so a full box of any digits fits; the rest is the frame and
  // the text margins.
  constexpr int kFrameAndMargins = 10;
  // The width is that of longest 'D' characters plus 10 for the frame and margins.
  edit->setMinimumWidth(metrics.horizontalAdvance(QString(longest, QChar('D'))) + kFrameAndMargins);
  QObject::connect(edit, &QLineEdit::textChanged, edit,
                   [edit](const QString& text) { edit->setToolTip(text); });
}

void ShowWhole(QComboBox* list) {
  // The list grows to its longest item. The tooltip is set now because currentTextChanged reports
  // only later changes.
  list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  list->setToolTip(list->currentText());
  QObject::connect(list, &QComboBox::currentTextChanged, list,
                   [list](const QString& text) { list->setToolTip(text); });
}

QComboBox* SatelliteListBox(QWidget* parent, SatelliteList which) {
  auto* list = new QComboBox(parent);
  // Items are added in their listed order, so a row's position is the index that
  // ChooseSatelliteItem receives and that Refresh sets.
  for (std::string_view item : SatelliteListItems(which)) list->addItem(ToQt(item));
  ShowWhole(list);
  return list;
}

// The bytes a field is stored as: shown, never typed into, and so drawn on the window's colour
// rather than as a box to write in.
QLineEdit* HexDisplay(QWidget* parent, int bytes) {
  auto* display = new QLineEdit(parent);
  display->setReadOnly(true);
  // NoFocus keeps Tab from stopping on a box that cannot be edited.
  display->setFocusPolicy(Qt::NoFocus);
  QPalette palette = display->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  display->setPalette(palette);
  // Each byte is shown as two digits, so a 2-byte field is sized for 4.
  ShowWhole(display, 2 * bytes);
  return display;
}

}  // namespace

InterpretedPage::InterpretedPage(PageContext& context, EepromFields& fields, QWidget* parent)
    : QWidget(parent), fields_(fields) {
  setObjectName("InterpretedFields");
  auto* scroll = new QScrollArea(this);
  // A resizable widget lets the content follow the scroll area's width.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget;
  // The single fields above, the two satellite records side by side below: the page scrolls
  // vertically and every box keeps a readable width.
  auto* rows = new QVBoxLayout(content);
  rows->addWidget(BuildSingleFields(context));
  auto* satellites = new QHBoxLayout;
  satellites->addWidget(BuildSatellite(context, 0));
  satellites->addWidget(BuildSatellite(context, 1));
  rows->addLayout(satellites);
  rows->addStretch(1);
  scroll->setWidget(content);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);
}

QWidget* InterpretedPage::BuildSingleFields(PageContext& context) {
  auto* box = new QWidget;
  auto* grid = new QGridLayout(box);
  grid->setVerticalSpacing(2);
  grid->setHorizontalSpacing(4);
  int row = 0;
  // The label lambda captures row by reference, so it labels whatever row is current, and each
  // loop calls it before ++row.
  const auto add_label = [&](int key) {
    auto* label = new QLabel(box);
    context.bindings.Caption(label, key);
    grid->addWidget(label, row, 0);
  };

  // The index i is captured by the handlers for EepromFields and matches the position in lists_,
  // which Refresh relies on.
  for (size_t i = 0; i < ListFields().size(); ++i) {
    const ListFieldLayout& def = ListFields()[i];
    add_label(def.label_key);
    auto* list = new QComboBox(box);
    list->setObjectName(Name(def.name, "list"));
    for (size_t item = 0; item < def.items.size(); ++item) {
      list->addItem(ToQt(def.items[item].text));
      // An item with a negative text key keeps its fixed text. Any other item is bound at its
      // position, so it can be re-captioned through the bindings.
      if (def.items[item].text_key >= 0) {
        context.bindings.ListEntry(list, static_cast<int>(item), def.items[item].text_key);
      }
    }
    // An empty "other" entry goes at position items.size(), so with three items it is index 3, and
    // its caption comes from kOtherKey.
    list->addItem(QString());
    context.bindings.ListEntry(list, static_cast<int>(def.items.size()), kOtherKey);
    ShowWhole(list);
    auto* hex = new QLineEdit(box);
    hex->setObjectName(Name(def.name, "hex"));
    // The hex box holds at most pad_to characters.
    hex->setMaxLength(def.rule.pad_to);
    ShowWhole(hex, def.rule.pad_to);
    const EditRule rule = def.rule;
    KeepToRule(hex, [rule](const std::string& text) { return ApplyEditRule(rule, text); });
    // activated fires only on a user choice, never on setCurrentIndex, so Refresh does not run
    // ChooseItem. The field returns the hex text, whether the box is enabled, and the index to
    // select, which can differ from the one clicked.
    connect(list, &QComboBox::activated, this, [this, i, list, hex](int position) {
      const ListFieldState state = fields_.ChooseItem(i, position, hex->text().toStdString());
      hex->setText(ToQt(state.edit_text));
      hex->setEnabled(state.edit_enabled);
      list->setCurrentIndex(state.selected);
    });
    connect(hex, &QLineEdit::editingFinished, this, [this, i, hex] {
      // editingFinished comes on Enter or loss of focus, and the box then shows the text that
      // LeaveHexEdit returns.
      hex->setText(ToQt(fields_.LeaveHexEdit(i, hex->text().toStdString())));
    });
    grid->addWidget(list, row, 1);
    grid->addWidget(hex, row, 2);
    lists_.push_back({list, hex});
    ++row;
  }

  for (size_t i = 0; i < NumberFields().size(); ++i) {
    const NumberFieldLayout& def = NumberFields()[i];
    add_label(def.label_key);
    auto* edit = new QLineEdit(box);
    edit->setObjectName(Name(def.name, "decimal"));
    // Three digits hold any one-byte value, up to 255, and any other size gets five.
    edit->setMaxLength(def.size == 1 ? 3 : 5);
    ShowWhole(edit, edit->maxLength());
    const EditRule rule = def.rule;
    KeepToRule(edit, [rule](const std::string& text) { return ApplyEditRule(rule, text); });
    auto* hex = HexDisplay(box, def.size);
    hex->setObjectName(Name(def.name, "hex"));
    connect(edit, &QLineEdit::editingFinished, this, [this, i, edit, hex] {
      const NumberFieldState state = fields_.LeaveNumber(i, edit->text().toStdString());
      // LeaveNumber returns both the decimal text and its byte form, so the two boxes stay in
      // step.
      edit->setText(ToQt(state.decimal));
      hex->setText(ToQt(state.hex));
    });
    grid->addWidget(edit, row, 1);
    grid->addWidget(hex, row, 2);
    numbers_.push_back({edit, hex});
    ++row;
  }

  for (size_t i = 0; i < DigitFields().size(); ++i) {
    const DigitFieldLayout& def = DigitFields()[i];
    add_label(def.label_key);
    auto* edit = new QLineEdit(box);
    edit->setObjectName(Name(def.name, "text"));
    // Digit fields take one character per byte, so the byte count is both the length limit and the
    // size given to the hex display.
    edit->setMaxLength(def.size);
    ShowWhole(edit, def.size);
    const EditRule rule = def.rule;
    KeepToRule(edit, [rule](const std::string& text) { return ApplyEditRule(rule, text); });
    auto* hex = HexDisplay(box, def.size);
    hex->setObjectName(Name(def.name, "hex"));
    connect(edit, &QLineEdit::editingFinished, this, [this, i, edit, hex] {
      const DigitFieldState state = fields_.LeaveDigits(i, edit->text().toStdString());
      edit->setText(ToQt(state.text));
      hex->setText(ToQt(state.hex));
    });
    grid->addWidget(edit, row, 1);
    grid->addWidget(hex, row, 2);
    digits_.push_back({edit, hex});
    ++row;
  }
  // The hex column gets twice the spare width of the edit column.
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 2);
  return box;
}

QWidget* InterpretedPage::BuildSatellite(PageContext& context, int satellite) {
  auto* group = new QGroupBox;
  group->setObjectName(QString("Satellite%1").arg(satellite + 1));
  context.bindings.Caption(group, satellite == 0 ? text_key::kSatellite1 : text_key::kSatellite2);
  auto* form = new QFormLayout(group);
  form->setVerticalSpacing(2);
  const auto add_row = [&](int key, QWidget* control) {
    auto* label = new QLabel(group);
    context.bindings.Caption(label, key);
    form->addRow(label, control);
  };
  // The handlers below capture c by reference, so they reach this entry of satellites_ when they
  // run rather than a copy of it.
  SatelliteControls& c = satellites_[static_cast<size_t>(satellite)];

  c.name = new QComboBox(group);
  // The name box is editable, so names outside the suggestions can be typed, and NoInsert keeps
  // typed names out of the list.
  c.name->setEditable(true);
  c.name->setInsertPolicy(QComboBox::NoInsert);
  for (std::string_view suggestion : kSatelliteNameSuggestions[static_cast<size_t>(satellite)]) {
    c.name->addItem(ToQt(suggestion));
  }
  c.name->lineEdit()->setMaxLength(kSatelliteNameLength[static_cast<size_t>(satellite)]);
  ShowWhole(c.name);
  KeepToRule(c.name->lineEdit(), [satellite](const std::string& text) {
    return EepromFields::SatelliteNameRule(satellite, text);
  });
  // The same handler runs on leaving the text and on picking a suggestion, so either way the name
  // passes through LeaveSatelliteName.
  const auto leave_name = [this, satellite, &c] {
    c.name->setEditText(
        ToQt(fields_.LeaveSatelliteName(satellite, c.name->currentText().toStdString())));
  };
  connect(c.name->lineEdit(), &QLineEdit::editingFinished, this, leave_name);
  connect(c.name, &QComboBox::activated, this, leave_name);
  add_row(text_key::kSatelliteNameLabel, c.name);

  c.band = SatelliteListBox(group, SatelliteList::kBand);
  add_row(text_key::kBandLabel, c.band);
  c.antenna = SatelliteListBox(group, SatelliteList::kAntenna);
  add_row(text_key::kAntennaLabel, c.antenna);

  c.frequency = new QLineEdit(group);
  c.frequency->setMaxLength(5);
  ShowWhole(c.frequency, 5);
  KeepToRule(c.frequency, [](const std::string& text) {
    // Typing is filtered by an EditRule built from false and kUsualFrequency.
    return ApplyEditRule(EditRule{false, kUsualFrequency}, text);
  });
  connect(c.frequency, &QLineEdit::editingFinished, this, [this, satellite, &c] {
    c.frequency->setText(
        ToQt(fields_.LeaveSatelliteFrequency(satellite, c.frequency->text().toStdString())));
  });
  add_row(text_key::kFrequencyLabel, c.frequency);

  c.symbol_rate = SatelliteListBox(group, SatelliteList::kSymbolRate);
  add_row(text_key::kSymbolRateLabel, c.symbol_rate);
  c.fec = SatelliteListBox(group, SatelliteList::kFec);
  add_row(text_key::kFecLabel, c.fec);
  c.polarity = SatelliteListBox(group, SatelliteList::kPolarity);
  add_row(text_key::kPolarityLabel, c.polarity);
  c.tone = SatelliteListBox(group, SatelliteList::kTone);
  add_row(text_key::kTransponderTone, c.tone);

  c.lnb = new QLineEdit(group);
  c.lnb->setMaxLength(5);
  ShowWhole(c.lnb, 5);
  KeepToRule(c.lnb, [](const std::string& text) {
    return ApplyEditRule(EditRule{false, kUsualLnb}, text);
  });
  connect(c.lnb, &QLineEdit::editingFinished, this, [this, satellite, &c] {
    c.lnb->setText(ToQt(fields_.LeaveSatelliteLnb(satellite, c.lnb->text().toStdString())));
  });
  add_row(text_key::kLnbFrequencyLabel, c.lnb);

  // Pairing each list with its kind lets one loop connect all six. The loop uses the init-capture
  // which = which because C++17 lambdas cannot capture structured bindings.
  const std::pair<QComboBox*, SatelliteList> lists[] = {{c.band, SatelliteList::kBand},
                                                        {c.antenna, SatelliteList::kAntenna},
                                                        {c.symbol_rate, SatelliteList::kSymbolRate},
                                                        {c.fec, SatelliteList::kFec},
                                                        {c.polarity, SatelliteList::kPolarity},
                                                        {c.tone, SatelliteList::kTone}};
  for (const auto& [list, which] : lists) {
    connect(list, &QComboBox::activated, this, [this, satellite, which = which](int position) {
      fields_.ChooseSatelliteItem(satellite, which, position);
    });
  }
  // The prefix is one-based, giving names such as Satellite1_band.
  const QString prefix = QString("Satellite%1_").arg(satellite + 1);
  c.name->setObjectName(prefix + "name");
  c.band->setObjectName(prefix + "band");
  c.antenna->setObjectName(prefix + "antenna");
  c.frequency->setObjectName(prefix + "frequency");
  c.symbol_rate->setObjectName(prefix + "symbol_rate");
  c.fec->setObjectName(prefix + "fec");
  c.polarity->setObjectName(prefix + "polarity");
  c.tone->setObjectName(prefix + "tone");
  c.lnb->setObjectName(prefix + "lnb");
  return group;
}

void InterpretedPage::Refresh() {
  // Only setCurrentIndex, setEditText and setText are used here, and none of them emits activated
  // or editingFinished, so showing values never writes back into fields_.
  const EepromFieldsView view = fields_.Interpret();
  for (size_t i = 0; i < lists_.size(); ++i) {
    const ListFieldState& state = view.lists[i];
    lists_[i].list->setCurrentIndex(state.selected);
    lists_[i].hex->setText(ToQt(state.edit_text));
    lists_[i].hex->setEnabled(state.edit_enabled);
  }
  for (size_t i = 0; i < numbers_.size(); ++i) {
    numbers_[i].edit->setText(ToQt(view.numbers[i].decimal));
    numbers_[i].hex->setText(ToQt(view.numbers[i].hex));
  }
  for (size_t i = 0; i < digits_.size(); ++i) {
    digits_[i].edit->setText(ToQt(view.digits[i].text));
    digits_[i].hex->setText(ToQt(view.digits[i].hex));
  }
  for (size_t s = 0; s < satellites_.size(); ++s) {
    const SatelliteState& state = view.satellites[s];
    const SatelliteControls& c = satellites_[s];
    c.name->setEditText(ToQt(state.name));
    // The satellite state holds list positions, which line up with the items added in
    // SatelliteListBox.
    c.band->setCurrentIndex(state.band);
    c.antenna->setCurrentIndex(state.antenna);
    c.frequency->setText(ToQt(state.frequency));
    c.symbol_rate->setCurrentIndex(state.symbol_rate);
    c.fec->setCurrentIndex(state.fec);
    c.polarity->setCurrentIndex(state.polarity);
    c.tone->setCurrentIndex(state.tone);
    c.lnb->setText(ToQt(state.lnb));
  }
}

}  // namespace atalaya
