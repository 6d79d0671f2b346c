/*
 * Builds a modal dialog that edits one channel row. The upper panel holds eight line edits placed
 * by kFieldPlaces, four status check boxes and an encryption list; the lower panel holds read-only
 * transponder details and the Ok/Cancel buttons. Edit loads the row through OpenChannelDialog,
 * fills every control, lists the channels on the same transponder in the group grid, and shows the
 * dialog modally. Write, the ListDialog override, reads the controls back and hands them to
 * ApplyChannelDialog for the row that the last Edit stored in row_. Entry i of kFieldPlaces,
 * fields_ and values.fields all mean field i of kChannelDialogFields.
 */
#include "gui/channels/channel_dialog.h"

#include <QGroupBox>
#include <QPushButton>

#include "core/channels/channel_status.h"
#include "core/config/text_keys.h"
#include "gui/channels/list_grid.h"
#include "gui/channels/list_grid_model.h"

namespace atalaya {
namespace {

// Where each of the eight edits sits on the upper panel, in the order of the row's fields: the
// name alone on the first row, the numbers in two columns below it.
struct FieldPlace {
  const char* name;
  // Text key of the caption drawn left of the edit.
  int caption_key;
  // Multiplied by kRowPitch to give the edit's y, so row 4 sits at 4 * kRowPitch.
  int row;
  // Indexes the two-element column arrays below, so it must be 0 or 1.
  int column;
};
// Entry i places fields_[i], so this table must follow the order of kChannelDialogFields.
constexpr std::array<FieldPlace, kChannelDialogFields.size()> kFieldPlaces = {{
    {"NameEdit", text_key::kNameLabel, 0, 0},
    {"TransponderEdit", text_key::kChannelTransponderLabel, 1, 0},
    {"ServiceIdEdit", text_key::kServiceIdLabel, 1, 1},
    {"VideoPidEdit", text_key::kVideoPidLabel, 2, 0},
    {"AudioPidEdit", text_key::kAudioPidLabel, 2, 1},
    {"VideoEcmEdit", text_key::kVideoEcmLabel, 3, 0},
    {"AudioEcmEdit", text_key::kAudioEcmLabel, 3, 1},
    {"PcrPidEdit", text_key::kPcrPidLabel, 4, 0},
}};

// The two columns of the upper panel: caption, then edit. The status group fills the right.
constexpr std::array<int, 2> kCaptionLeft = {0, 148};
// Column 0 captions run from 0 to 95 and its edits start at 97; column 1 captions run from 148 to
// 222 and its edits start at 224.
constexpr std::array<int, 2> kCaptionWidth = {95, 74};
// A column 1 number edit ends at 224 + 46 = 270, just left of the status group at 274.
constexpr std::array<int, 2> kEditLeft = {97, 224};
constexpr int kNumberWidth = 46;
// The name edit is alone on row 0, so its 150 width (97 to 247) can cross into column 1.
constexpr int kNameWidth = 150;
constexpr int kStatusLeft = 274;

// The TRSP edit, whose number picks the channels the grid lists.
constexpr size_t kTransponderField = 1;
// Breaks the build if TRSP moves from index 1. Both the rule binding and the grid lookup in Edit
// depend on that index.
static_assert(kChannelDialogFields[kTransponderField] == ChannelColumn::kTrsp);

}  // namespace

// The size comes from settings.form2_width/height. `user` is accepted only to match the
// transponder dialog's signature.
ChannelDialog::ChannelDialog(ChannelList& list, Settings& settings, const TextTable& texts,
                             TextBindings& bindings, Operator& /*user*/, QWidget* parent)
    : ListDialog(DialogKind::kChannel, text_key::kChannelDialogTitle,
                 text_key::kChannelsOnTransponder, settings.form2_width, settings.form2_height,
                 texts, bindings, parent),
      list_(list),
      settings_(settings) {
  setObjectName("TForm2");
  QWidget* upper = upper_panel();
  for (size_t i = 0; i < fields_.size(); ++i) {
    const FieldPlace& place = kFieldPlaces[i];
    const auto column = static_cast<size_t>(place.column);
    // For example, the PCR edit on row 4 gets y = 4 * kRowPitch.
    const int y = place.row * kRowPitch;
    AddCaption(upper, place.caption_key, kCaptionLeft[column], y, kCaptionWidth[column]);
    QLineEdit* edit = new QLineEdit(upper);
    edit->setObjectName(place.name);
    // The name edit is found by its column kind, not its index, and it is the only edit with a
    // length cap instead of a number rule.
    const bool name = kChannelDialogFields[i] == ChannelColumn::kNombre;
    edit->setGeometry(kEditLeft[column], y, name ? kNameWidth : kNumberWidth, kFieldHeight);
    if (name) {
      edit->setMaxLength(kChannelNameLength);
    } else if (i == kTransponderField) {
      // The ceiling follows the transponder table's size, which the settings may change.
      BindNumberEdit(edit, [&settings] { return ChannelTransponderRule(settings); });
    } else {
      // The six other numeric fields share one fixed rule.
      BindNumberEdit(edit, PidRule);
    }
    fields_[i] = edit;
  }

  auto* status = new QGroupBox(upper);
  status->setObjectName("StatusGroup");
  // Spans rows 0 to 3, leaving row 4 for the encryption list. Its width uses the upper panel's
  // width as it is at construction time.
  status->setGeometry(kStatusLeft, 0, upper->width() - kStatusLeft, 4 * kRowPitch - 2);
  captions().Caption(status, text_key::kStatusFlagsGroup);
  const auto add_check = [&](const char* name, int key, int place) {
    auto* check = new QCheckBox(status);
    check->setObjectName(name);
    // Boxes are 19 apart starting at y 16: 16, 35, 54, 73.
    check->setGeometry(6, 16 + place * 19, status->width() - 8, 19);
    captions().Caption(check, key);
    return check;
  };
  active_ = add_check("ActiveCheck", text_key::kActiveFlag, 0);
  parental_lock_ = add_check("ParentalCheck", text_key::kParentalLockFlag, 1);
  favourite_ = add_check("FavouriteCheck", text_key::kFavouriteFlag, 2);
  unknown_ = add_check("UnknownCheck", text_key::kUnknownFlag, 3);

  // The encryption list under the status group, its caption a little wider than the column's.
  constexpr int kEncryptionLeft = kEditLeft[1] + 4;
  // The caption spans 148 to 228, four pixels wider than a column 1 caption.
  AddCaption(upper, text_key::kEncryptionLabel, kCaptionLeft[1], 4 * kRowPitch,
             kEncryptionLeft - kCaptionLeft[1]);
  encryption_ = new QComboBox(upper);
  encryption_->setObjectName("EncryptionList");
  encryption_->setGeometry(kEncryptionLeft, 4 * kRowPitch, 110, kFieldHeight);
  // The list index is the same number that Edit sets from status.encryption and Write reads back.
  for (const std::string_view system : kEncryptionNames) encryption_->addItem(ToQt(system));
  // Entry 0 keeps its place but takes its text from the text table instead of kEncryptionNames.
  captions().ListEntry(encryption_, 0, text_key::kEncryptionUnchanged);

  QWidget* lower = lower_panel();
  auto* transponder = new QGroupBox(lower);
  transponder->setObjectName("TransponderGroup");
  transponder->setGeometry(0, 0, 290, lower->height() - 3);
  captions().Caption(transponder, text_key::kTransponderInfoGroup);
  const auto add_value = [&](const char* name, int key, int place) {
    // Values start at y 20 and step one kRowPitch per row.
    const int y = 20 + place * kRowPitch;
    AddCaption(transponder, key, 8, y, 110);
    auto* value = new QLabel(transponder);
    value->setObjectName(name);
    value->setGeometry(120, y, transponder->width() - 128, kFieldHeight);
    return value;
  };
  frequency_ = add_value("FrequencyValue", text_key::kTransponderInfoFrequency, 0);
  polarisation_ = add_value("PolarisationValue", text_key::kTransponderInfoPolarisation, 1);
  satellite_ = add_value("SatelliteValue", text_key::kSatelliteLabel, 2);
  // The buttons one above the other, right of the group.
  const int buttons_left = lower->width() - kButtonWidth;
  // Both buttons share the lower panel's right edge, at y 16 and y 52.
  ok_button()->setGeometry(buttons_left, 16, kButtonWidth, kButtonHeight);
  cancel_button()->setGeometry(buttons_left, 52, kButtonWidth, kButtonHeight);

  // The keyboard goes through the fields in reading order, then the grid and the buttons.
  std::vector<QWidget*> order(fields_.begin(), fields_.end());
  for (QWidget* control :
       std::initializer_list<QWidget*>{active_, parental_lock_, favourite_, unknown_, encryption_,
                                       group_grid(), ok_button(), cancel_button()}) {
    order.push_back(control);
  }
  // Chains focus through `order`, so this order is the Tab order.
  ChainFocus(order);
  ShowCaptions();
}

bool ChannelDialog::Edit(int row) {
  // Stored for Write, which runs later against the same row.
  row_ = row;
  const ChannelDialogValues values = OpenChannelDialog(list_, row, settings_);
  for (size_t i = 0; i < fields_.size(); ++i) fields_[i]->setText(ToQt(values.fields[i]));
  active_->setChecked(values.status.active);
  parental_lock_->setChecked(values.status.parental_lock);
  favourite_->setChecked(values.status.favourite);
  unknown_->setChecked(values.status.unknown);
  // Selects the list entry whose index equals the row's encryption value.
  encryption_->setCurrentIndex(values.status.encryption);
  frequency_->setText(ToQt(values.frequency));
  polarisation_->setText(ToQt(values.polarisation));
  satellite_->setText(ToQt(values.satellite));
  // The field as it shows, after its rules: an emptied TRSP reads "1" there.
  const QString transponder = fields_[kTransponderField]->text();
  // Lists the channels whose transponder matches the number in the TRSP field.
  group_model()->Show(list_.channels(),
                      ChannelsOnTransponderNumber(list_.channels(), transponder.toStdString()),
                      false);
  // Focus starts on the name field each time the dialog opens.
  fields_[0]->setFocus();
  return ShowModal();
}

// Starts from a fresh ChannelDialogValues and fills only the fields and the status, because
// frequency, polarisation and satellite are display only.
void ChannelDialog::Write() {
  ChannelDialogValues values;
  for (size_t i = 0; i < fields_.size(); ++i) values.fields[i] = fields_[i]->text().toStdString();
  values.status = {.parental_lock = parental_lock_->isChecked(),
                   .favourite = favourite_->isChecked(),
                   .active = active_->isChecked(),
                   .unknown = unknown_->isChecked(),
                   .encryption = encryption_->currentIndex()};
  ApplyChannelDialog(list_.channels(), row_, values);
}

}  // namespace atalaya
