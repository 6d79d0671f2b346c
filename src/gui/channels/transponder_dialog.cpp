/*
 * Edits one row of a ChannelList's transponder table in a modal dialog that is built once and
 * reused. The constructor lays the controls on the upper panel in five rows of three
 * caption-and-control columns and centres Ok and Cancel on the lower panel. Edit(row) fills the
 * controls from OpenTransponderDialog, rebuilds the symbol-rate and satellite lists from the
 * settings and fills the grid of channels on that transponder. Write hands the controls' texts to
 * ApplyTransponderDialog. Leaving the tuner frequency limits it again and recomputes the
 * transponder frequency shown above it.
 */
#include "gui/channels/transponder_dialog.h"

#include <QPushButton>

#include "core/channels/list_page.h"
#include "core/channels/list_records.h"
#include "core/config/text_keys.h"
#include "gui/channels/list_grid.h"
#include "gui/channels/list_grid_model.h"

namespace atalaya {
namespace {

using TC = TransponderColumn;

// Three columns of caption and control on the upper panel; the two frequencies take the
// captions of the first two columns, their texts being the longest.
constexpr std::array<int, 3> kCaptionLeft = {0, 152, 288};
// Each control starts two pixels after its caption ends: 0 + 100 gives 102, 152 + 78 gives 232,
// and 288 + 58 gives 348.
constexpr std::array<int, 3> kCaptionWidth = {100, 78, 58};
constexpr std::array<int, 3> kControlLeft = {102, 232, 348};
constexpr std::array<int, 3> kControlWidth = {46, 50, 58};
// The frequency captions run from 0 to 195, and their fields start two pixels later at 197. At 82
// pixels wide the fields end at 279, before column 2's captions at 288.
constexpr int kFrequencyCaptionWidth = 195;
constexpr int kFrequencyLeft = 197;
constexpr int kFrequencyWidth = 82;
constexpr int kSymbolRateWidth = 80;

// Builds a combo box on `panel` with the fixed entries given. Only the editable ones accept text
// that matches no entry.
QComboBox* NewList(QWidget* panel, const char* name, bool editable,
                   std::initializer_list<const char*> items) {
  auto* list = new QComboBox(panel);
  list->setObjectName(name);
  list->setEditable(editable);
  // What is typed is the row's text, not a new entry of the list.
  list->setInsertPolicy(QComboBox::NoInsert);
  for (const char* item : items) list->addItem(item);
  return list;
}

}  // namespace

TransponderDialog::TransponderDialog(ChannelList& list, Settings& settings, const TextTable& texts,
                                     TextBindings& bindings, Operator& user, QWidget* parent)
    : ListDialog(DialogKind::kTransponder, text_key::kTransponderDialogTitle,
                 text_key::kTransponderChannelsLabel, settings.form3_width, settings.form3_height,
                 texts, bindings, parent),
      list_(list),
      settings_(settings),
      texts_(texts),
      user_(user) {
  setObjectName("TForm3");
  QWidget* upper = upper_panel();
  // Row r sits at y = r * kRowPitch. For example, row 2 in column 1 puts the caption at x 152 and
  // the control at x 232.
  const auto place = [&](QWidget* control, int key, int row, size_t column) {
    const int y = row * kRowPitch;
    AddCaption(upper, key, kCaptionLeft[column], y, kCaptionWidth[column]);
    control->setGeometry(kControlLeft[column], y, kControlWidth[column], kFieldHeight);
  };

  AddCaption(upper, text_key::kTransponderFrequencyLabel, 0, 0, kFrequencyCaptionWidth);
  transponder_frequency_ = new QLabel(upper);
  transponder_frequency_->setObjectName("TransponderFrequencyValue");
  transponder_frequency_->setGeometry(kFrequencyLeft, 0, kFrequencyWidth, kFieldHeight);
  AddCaption(upper, text_key::kTunerFrequencyLabel, 0, kRowPitch, kFrequencyCaptionWidth);
  tuner_frequency_ = new QLineEdit(upper);
  tuner_frequency_->setObjectName("TunerFrequencyEdit");
  tuner_frequency_->setGeometry(kFrequencyLeft, kRowPitch, kFrequencyWidth, kFieldHeight);
  // A getter is passed instead of a value, so the separator used is the list's separator at the
  // moment BindNumberEdit calls it, not the one at construction.
  BindNumberEdit(tuner_frequency_, TunerFrequencyRule,
                 [&list] { return list.decimal_separator(); });
  OnLeaving(tuner_frequency_, [this] { LeaveTunerFrequency(); });

  satellite_ = NewList(upper, "SatelliteList", false, {});
  place(satellite_, text_key::kSatelliteLabel, 0, 2);
  band_ = NewList(upper, "BandList", true, {"Ku", "C"});
  place(band_, text_key::kBandLabel, 1, 2);

  const auto number_edit = [&](const char* name, NumberEditRule (*rule)()) {
    auto* edit = new QLineEdit(upper);
    edit->setObjectName(name);
    BindNumberEdit(edit, rule);
    return edit;
  };
  transponder_id_ = number_edit("TransponderIdEdit", TransponderIdRule);
  place(transponder_id_, text_key::kTransponderIdLabel, 2, 0);
  network_id_ = number_edit("NetworkIdEdit", NetworkIdRule);
  place(network_id_, text_key::kNetworkIdLabel, 2, 1);
  channel_count_ = number_edit("ChannelCountEdit", ChannelCountRule);
  place(channel_count_, text_key::kChannelCountLabel, 2, 2);

  fec_ = NewList(upper, "FecList", true, {"1/2", "2/3", "3/4", "5/6", "7/8", "8/9"});
  place(fec_, text_key::kFecLabel, 3, 0);
  polarity_ = NewList(upper, "PolarityList", false, {"H", "V"});
  place(polarity_, text_key::kPolarityChoiceLabel, 3, 1);
  tone_ = NewList(upper, "ToneList", false, {"On", "Off"});
  place(tone_, text_key::kToneLabel, 3, 2);
  symbol_rate_ = NewList(upper, "SymbolRateList", true, {});
  place(symbol_rate_, text_key::kSymbolRateLabel, 4, 0);
  // Row 4 holds nothing in columns 1 and 2. So the symbol-rate list widens from 46 to 80 pixels
  // and runs from 102 to 182, over the space of column 1's caption.
  symbol_rate_->resize(kSymbolRateWidth, kFieldHeight);

  // The two buttons side by side in the middle of the lower panel.
  constexpr int kButtonGap = 10;
  // For example, a 400-pixel-wide panel with 75-pixel buttons gives a left edge of (400 - 150 -
  // 10) / 2 = 120, and the second button then starts at 205.
  const int button_top = (lower_panel()->height() - kButtonHeight) / 2;
  const int buttons_left = (lower_panel()->width() - 2 * kButtonWidth - kButtonGap) / 2;
  ok_button()->setGeometry(buttons_left, button_top, kButtonWidth, kButtonHeight);
  cancel_button()->setGeometry(buttons_left + kButtonWidth + kButtonGap, button_top, kButtonWidth,
                               kButtonHeight);

  // Tab order follows the order of entry, not the placement: the tuner frequency, the three ids,
  // row 3, the symbol rate, and only then band and satellite from column 2.
  ChainFocus({tuner_frequency_, transponder_id_, network_id_, channel_count_, fec_, polarity_,
              tone_, symbol_rate_, band_, satellite_, group_grid(), ok_button(), cancel_button()});
  ShowCaptions();
}

bool TransponderDialog::Edit(int row) {
  // The row is kept so that LeaveTunerFrequency and Write act on the same row as the values shown.
  row_ = row;
  const TransponderDialogValues values = OpenTransponderDialog(list_, row, settings_);
  transponder_frequency_->setText(ToQt(values.transponder_frequency));
  tuner_frequency_->setText(ToQt(values.frec));
  transponder_id_->setText(ToQt(values.trsp));
  network_id_->setText(ToQt(values.net));
  channel_count_->setText(ToQt(values.can));
  fec_->setEditText(ToQt(values.fec));
  // findText gives -1 for a value that is not in the list, and polarity or tone is then left with
  // nothing chosen. The editable lists instead take any text through setEditText.
  polarity_->setCurrentIndex(polarity_->findText(ToQt(values.pol)));
  tone_->setCurrentIndex(tone_->findText(ToQt(values.tone)));
  // The symbol-rate table and the satellite names are settings: the lists are made anew.
  symbol_rate_->clear();
  for (const std::string& rate : OfferedSymbolRates(settings_)) symbol_rate_->addItem(ToQt(rate));
  symbol_rate_->setEditText(ToQt(values.symbol_rate));
  band_->setEditText(ToQt(values.band));
  satellite_->clear();
  for (const std::string& name : settings_.previous_satellite_names) {
    satellite_->addItem(ToQt(name));
  }
  // values.satellite is used as a position in the list just rebuilt from previous_satellite_names.
  satellite_->setCurrentIndex(values.satellite);
  // With true, a transponder that no channel names shows one blank row in the grid instead of
  // none.
  group_model()->Show(list_.channels(), ChannelsOnTransponderRow(list_.channels(), row), true);
  tuner_frequency_->setFocus();
  return ShowModal();
}

void TransponderDialog::LeaveTunerFrequency() {
  const std::string text = tuner_frequency_->text().toStdString();
  // The decoder receives the row with the LNB its 22KHz cell chooses; the list in the dialog
  // is only written on "Ok".
  const std::string& tone = list_.transponders().Cell(row_, TC::k22KHz);
  const char separator = list_.decimal_separator();
  const std::optional<std::string> limited = LimitTunerFrequency(text, tone, settings_, separator);
  // For a text that is not a number, the error is shown and both fields are left as they are, so
  // the user can correct the text.
  if (!limited) {
    user_.ShowError(ConversionErrorText({ConversionError::Kind::kFloat, text}, texts_));
    return;
  }
  tuner_frequency_->setText(ToQt(*limited));
  transponder_frequency_->setText(
      ToQt(TransponderFrequencyText(*limited, tone, settings_, separator)));
}

void TransponderDialog::Write() {
  TransponderDialogValues values;
  values.frec = tuner_frequency_->text().toStdString();
  values.trsp = transponder_id_->text().toStdString();
  values.net = network_id_->text().toStdString();
  values.can = channel_count_->text().toStdString();
  // For the editable lists currentText is whatever was typed. Polarity or tone with nothing chosen
  // give an empty text, and the satellite list gives -1.
  values.fec = fec_->currentText().toStdString();
  values.pol = polarity_->currentText().toStdString();
  values.tone = tone_->currentText().toStdString();
  values.symbol_rate = symbol_rate_->currentText().toStdString();
  values.band = band_->currentText().toStdString();
  values.satellite = satellite_->currentIndex();
  // The transponder frequency label is not among the values written; it only shows what
  // TransponderFrequencyText derives.
  ApplyTransponderDialog(list_, row_, values, settings_);
}

}  // namespace atalaya
