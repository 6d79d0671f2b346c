#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "core/channels/channel_list.h"
#include "core/config/settings.h"
#include "core/shell/operator.h"
#include "gui/channels/list_dialog.h"

namespace atalaya {

// "Información de los Transpondedores": one transponder row's fields, with the channels that
// name it. Built once by the tuning page and shown for each row it edits.
class TransponderDialog : public ListDialog {
 public:
  TransponderDialog(ChannelList& list, Settings& settings, const TextTable& texts,
                    TextBindings& bindings, Operator& user, QWidget* parent);

  // Shows the dialog modally for transponder row `row` (from 1); true when "Ok" wrote the row.
  bool Edit(int row);

 private:
  void Write() override;
  // Leaving the tuner frequency: brought inside the band the decoder tunes, and the transponder
  // frequency shown for it; a text that is not a number is said and left to the user.
  void LeaveTunerFrequency();

  ChannelList& list_;
  Settings& settings_;
  const TextTable& texts_;
  Operator& user_;
  int row_ = 1;
  QLabel* transponder_frequency_;
  QLineEdit* tuner_frequency_;
  QLineEdit* transponder_id_;
  QLineEdit* network_id_;
  QLineEdit* channel_count_;
  QComboBox* fec_;
  QComboBox* polarity_;
  QComboBox* tone_;
  QComboBox* symbol_rate_;
  QComboBox* band_;
  QComboBox* satellite_;
};

}  // namespace atalaya
