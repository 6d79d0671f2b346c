#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/channels/grid_layout.h"
#include "core/channels/list_dialogs.h"
#include "core/config/text_table.h"
#include "gui/shell/text_bindings.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace atalaya {

class ChannelGroupModel;
class ListGrid;

// What the channel and the transponder dialog share: the fields on an upper panel, the grid of
// the channels on the transponder below it, the buttons on a lower panel; the size the user
// left the dialog at, kept in the settings; and "Ok" writing the row, "Cancelar" nothing.
//
// The parts are placed by hand after every resize (LayOutDialog), not by Qt layouts: the grid
// takes every pixel the dialog grows by and the panels stay centred at their design size.
class ListDialog : public QDialog {
 public:
  // Stores the size the dialog closes at, however it closes (the buttons, Esc, the title bar).
  void done(int result) override;

 protected:
  // `stored_width` and `stored_height` are the settings the dialog opens at and writes back.
  ListDialog(DialogKind kind, int title_key, int grid_caption_key, int64_t& stored_width,
             int64_t& stored_height, const TextTable& texts, TextBindings& bindings,
             QWidget* parent);

  // Writes the dialog's values into the row it shows; "Ok" runs it before closing.
  virtual void Write() = 0;

  // At the stored size, centred on the desktop, modally; true when "Ok" closed it.
  bool ShowModal();

  // The controls a derived dialog places on the panels, each caption registered in one place
  // so a new language reaches the dialog even while it is hidden.
  QWidget* upper_panel() const { return upper_panel_; }
  QWidget* lower_panel() const { return lower_panel_; }
  QPushButton* ok_button() const { return ok_button_; }
  QPushButton* cancel_button() const { return cancel_button_; }
  ChannelGroupModel* group_model() const { return group_model_; }
  ListGrid* group_grid() const { return group_grid_; }
  TextBindings& captions() { return captions_; }
  // A caption label at `x`, `y` on `panel`, `width` wide.
  QLabel* AddCaption(QWidget* panel, int key, int x, int y, int width);
  // The order Tab goes through the controls.
  void ChainFocus(const std::vector<QWidget*>& order);
  // The derived constructor's last step: the captions in the current language.
  void ShowCaptions() { captions_.Apply(texts_); }

  void resizeEvent(QResizeEvent* event) override;

  // The height of a row of fields on the upper panel and of one field; the buttons' size.
  static constexpr int kRowPitch = 24;
  static constexpr int kFieldHeight = 21;
  static constexpr int kButtonWidth = 100;
  static constexpr int kButtonHeight = 28;

 private:
  DialogKind kind_;
  int64_t& stored_width_;
  int64_t& stored_height_;
  const TextTable& texts_;
  TextBindings captions_;
  QWidget* upper_panel_;
  QWidget* lower_panel_;
  QLabel* grid_caption_;
  ChannelGroupModel* group_model_;
  ListGrid* group_grid_;
  QPushButton* ok_button_;
  QPushButton* cancel_button_;
};

// Runs `left` when the user leaves `edit` for another control of its window, or presses Enter
// in it. Qt also finishes an edit when another window takes the keyboard (a message box the
// rule itself shows among them) and when the dialog closes around it; that is not leaving.
void OnLeaving(QLineEdit* edit, std::function<void()> left);

// A numeric edit of the dialogs. After every change the characters `rule` does not allow are
// removed (an emptied edit takes the rule's text, selected so the next key replaces it); on
// leaving, the rule's ceiling applies. The rule and the decimal separator are asked for each
// time, as the settings and the list they come from change while the dialog lives.
void BindNumberEdit(
    QLineEdit* edit, std::function<NumberEditRule()> rule,
    std::function<char()> decimal_separator = [] { return ','; });

}  // namespace atalaya
