/*
 * Builds a fixed-size modal tool window that shows each SectionRow's position and marker in a
 * two-column read-only grid, and returns the index of the row confirmed with Ok. Ok is the only
 * way out: reject() does nothing and closeEvent refuses to close until confirmed_ is set, so
 * ChooseSectionWindow's exec() returns only once a row has been taken.
 */
#include "gui/channels/section_chooser.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "core/config/text_keys.h"
#include "gui/shell/text_bindings.h"

namespace atalaya {
namespace {

constexpr int kClientWidth = 214;
constexpr int kClientHeight = 215;
constexpr int kColumnWidth = 101;
constexpr int kVisibleRows = 8;

}  // namespace

SectionChooser::SectionChooser(const TextTable& texts, const std::vector<SectionRow>& rows,
                               QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("TForm4");
  setWindowTitle(ToQt(texts.Text(text_key::kSectionsWindow)));
  setModal(true);
  setFixedSize(kClientWidth, kClientHeight);

  auto* line = new QLabel(ToQt(texts.Text(text_key::kChooseSection)), this);
  line->setGeometry(4, 4, kClientWidth - 8, 18);

  // The grid has one row per SectionRow, in the order given, so a grid row number is the index
  // that chosen() hands back.
  grid_ = new QTableWidget(static_cast<int>(rows.size()), 2, this);
  grid_->setObjectName("SectionGrid");
  grid_->setHorizontalHeaderLabels(
      {ToQt(texts.Text(text_key::kSectionColumn)), ToQt(texts.Text(text_key::kContentColumn))});
  grid_->verticalHeader()->hide();
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Each row is four pixels taller than the font. With a 13-pixel font a row is 17 pixels, and the
  // eight visible rows take 136 pixels below the header.
  const int row_height = fontMetrics().height() + 4;
  grid_->verticalHeader()->setDefaultSectionSize(row_height);
  for (int column = 0; column < 2; ++column) grid_->setColumnWidth(column, kColumnWidth);
  for (size_t row = 0; row < rows.size(); ++row) {
    grid_->setItem(static_cast<int>(row), 0, new QTableWidgetItem(ToQt(rows[row].position)));
    grid_->setItem(static_cast<int>(row), 1, new QTableWidgetItem(ToQt(rows[row].marker)));
  }
  // Eight entries in view; the others are reached with the arrow keys.
  const int header = grid_->horizontalHeader()->sizeHint().height();
  grid_->setGeometry(4, 24, 2 * kColumnWidth + 2 * grid_->frameWidth(),
                     header + kVisibleRows * row_height + 2 * grid_->frameWidth());

  auto* ok = new QPushButton(ToQt(texts.Text(text_key::kDialogOk)), this);
  ok->setObjectName("OkButton");
  ok->setDefault(true);
  ok->setGeometry(kClientWidth / 2 - 40, kClientHeight - 30, 80, 25);
  connect(ok, &QPushButton::clicked, this, [this] {
    const int row = grid_->currentRow();
    // With no current row the first one is taken. The rows are never empty here, because
    // ChooseSectionWindow returns before it builds the window for none.
    chosen_ = static_cast<size_t>(row < 0 ? 0 : row);
    // This is set before accept(), because closeEvent ignores every close until the flag is true.
    confirmed_ = true;
    accept();
  });
}

void SectionChooser::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Row 0 starts selected and the grid has the focus, so Ok at once takes the first section and
  // the arrow keys move from there.
  if (grid_->rowCount() > 0) grid_->selectRow(0);
  grid_->setFocus();
}

void SectionChooser::closeEvent(QCloseEvent* event) {
  if (!confirmed_) event->ignore();
}

std::optional<size_t> ChooseSectionWindow(QWidget* parent, const TextTable& texts,
                                          const std::vector<SectionRow>& rows) {
  // An empty list gets no answer, and the window is never shown.
  if (rows.empty()) return std::nullopt;
  SectionChooser chooser(texts, rows, parent);
  chooser.exec();
  return chooser.chosen();
}

}  // namespace atalaya
