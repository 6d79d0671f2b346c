#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <array>

#include "core/channels/channel_list.h"
#include "core/config/settings.h"
#include "core/shell/operator.h"
#include "gui/channels/list_dialog.h"

namespace atalaya {

// "Información del canal": one channel row's eight fields and status, with the channels that
// share its transponder and what that transponder is. Built once by the tuning page and shown
// for each row it edits.
class ChannelDialog : public ListDialog {
 public:
  // Nothing the dialog checks needs a message, so `user` is not kept; the page passes the same
  // things to both dialogs.
  ChannelDialog(ChannelList& list, Settings& settings, const TextTable& texts,
                TextBindings& bindings, Operator& user, QWidget* parent);

  // Shows the dialog modally for channel row `row` (from 1); true when "Ok" wrote the row.
  bool Edit(int row);

 private:
  void Write() override;

  ChannelList& list_;
  Settings& settings_;
  int row_ = 1;
  // In the order of kChannelDialogFields: NOMBRE, TRSP, SID, VPID, APID, VECM, AECM, PCR.
  std::array<QLineEdit*, kChannelDialogFields.size()> fields_{};
  QCheckBox* active_;
  QCheckBox* parental_lock_;
  QCheckBox* favourite_;
  QCheckBox* unknown_;
  QComboBox* encryption_;
  QLabel* frequency_;
  QLabel* polarisation_;
  QLabel* satellite_;
};

}  // namespace atalaya
