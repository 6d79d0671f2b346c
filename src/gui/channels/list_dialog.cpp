#include "gui/channels/list_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "core/config/text_keys.h"
#include "gui/channels/list_grid.h"
#include "gui/channels/list_grid_model.h"

namespace atalaya {
namespace {

// Around the panels: the upper one this far below the title bar, the lower one's bottom this far
// above the frame, the grid this far above the lower panel.
constexpr int kPanelTop = 4;
constexpr int kPanelBottomMargin = 4;
constexpr int kGridGap = 6;
constexpr int kCaptionHeight = 18;

// The panels are as wide as the grid is at the design size, so the three line up there.
int PanelWidth(DialogKind kind) {
  return LayOutDialog(kind, DesignSize(kind).width, 0, 0, 0).grid_width;
}

// The grid's top: the layout puts the lower panel and the grid's height at fixed distances from
// the bottom, so the grid's top does not move.
int GridTop(const DialogLayout& layout) {
  return layout.lower_panel_top - kGridGap - layout.grid_height;
}

}  // namespace

ListDialog::ListDialog(DialogKind kind, int title_key, int grid_caption_key, int64_t& stored_width,
                       int64_t& stored_height, const TextTable& texts, TextBindings& bindings,
                       QWidget* parent)
    : QDialog(parent),
      kind_(kind),
      stored_width_(stored_width),
      stored_height_(stored_height),
      texts_(texts) {
  const DialogSize design = DesignSize(kind);
  const DialogLayout at_design = LayOutDialog(kind, design.width, design.height, 0, 0);
  setMinimumSize(design.width, design.height);
  captions_.Add([this, title_key](const TextTable& t) { setWindowTitle(ToQt(t.Text(title_key))); });

  const int grid_top = GridTop(at_design);
  upper_panel_ = new QWidget(this);
  upper_panel_->setObjectName("UpperPanel");
  upper_panel_->resize(PanelWidth(kind), grid_top - kCaptionHeight - kPanelTop);
  lower_panel_ = new QWidget(this);
  lower_panel_->setObjectName("LowerPanel");
  lower_panel_->resize(PanelWidth(kind),
                       design.height - at_design.lower_panel_top - kPanelBottomMargin);

  grid_caption_ = new QLabel(this);
  grid_caption_->setObjectName("ChannelGroupLabel");
  captions_.Caption(grid_caption_, grid_caption_key);
  group_model_ = new ChannelGroupModel(this);
  group_grid_ = new ListGrid(GridKind::kChannels, group_model_, this);
  group_grid_->setObjectName("ChannelGroupGrid");

  ok_button_ = new QPushButton(lower_panel_);
  ok_button_->setObjectName("OkButton");
  captions_.Caption(ok_button_, text_key::kDialogOk);
  cancel_button_ = new QPushButton(lower_panel_);
  cancel_button_->setObjectName("CancelButton");
  captions_.Caption(cancel_button_, text_key::kDialogCancel);
  connect(ok_button_, &QPushButton::clicked, this, [this] {
    Write();
    accept();
  });
  connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);

  // The window's bindings reach the dialog's captions through this one entry.
  bindings.Add([this](const TextTable& t) { captions_.Apply(t); });
}

QLabel* ListDialog::AddCaption(QWidget* panel, int key, int x, int y, int width) {
  auto* label = new QLabel(panel);
  label->setGeometry(x, y, width, kFieldHeight);
  captions_.Caption(label, key);
  return label;
}

void ListDialog::ChainFocus(const std::vector<QWidget*>& order) {
  for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

bool ListDialog::ShowModal() {
  const DialogSize design = DesignSize(kind_);
  // A settings file may hold anything; the dialog is never smaller than its design.
  resize(static_cast<int>(std::clamp<int64_t>(stored_width_, design.width, QWIDGETSIZE_MAX)),
         static_cast<int>(std::clamp<int64_t>(stored_height_, design.height, QWIDGETSIZE_MAX)));
  if (const QScreen* desktop = screen()) {
    move(desktop->availableGeometry().center() - rect().center());
  }
  return exec() == QDialog::Accepted;
}

void ListDialog::done(int result) {
  stored_width_ = width();
  stored_height_ = height();
  QDialog::done(result);
}

void ListDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const DialogLayout layout =
      LayOutDialog(kind_, width(), height(), upper_panel_->width(), lower_panel_->width());
  upper_panel_->move(layout.upper_panel_left, kPanelTop);
  lower_panel_->move(layout.lower_panel_left, layout.lower_panel_top);
  // The grid is centred as the panels are.
  const int grid_left = width() / 2 - layout.grid_width / 2 - 4;
  const int grid_top = GridTop(layout);
  group_grid_->setGeometry(grid_left, grid_top, layout.grid_width, layout.grid_height);
  grid_caption_->setGeometry(grid_left, grid_top - kCaptionHeight, layout.grid_width,
                             kCaptionHeight);
}

void BindNumberEdit(QLineEdit* edit, std::function<NumberEditRule()> rule,
                    std::function<char()> decimal_separator) {
  edit->setMaxLength(rule().max_length);
  QObject::connect(
      edit, &QLineEdit::textChanged, edit, [edit, rule, decimal_separator](const QString& text) {
        const QString kept =
            ToQt(NumberAfterChange(text.toStdString(), rule(), decimal_separator()));
        if (kept == text) return;
        const int removed = static_cast<int>(text.size() - kept.size());
        // The cursor stays after the character it followed; the characters removed are the
        // ones just typed or pasted in front of it.
        const int cursor =
            std::clamp(edit->cursorPosition() - removed, 0, static_cast<int>(kept.size()));
        const bool had_digits =
            std::any_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; });
        edit->setText(kept);
        if (had_digits) {
          edit->setCursorPosition(cursor);
        } else {
          edit->selectAll();
        }
      });
  OnLeaving(edit, [edit, rule] {
    const QString limited = ToQt(NumberAfterLeaving(edit->text().toStdString(), rule()));
    if (limited != edit->text()) edit->setText(limited);
  });
}

void OnLeaving(QLineEdit* edit, std::function<void()> left) {
  QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, left] {
    // By the time the edit hears of another window, that window is the active one.
    if (edit->window()->isActiveWindow()) left();
  });
}

}  // namespace atalaya
