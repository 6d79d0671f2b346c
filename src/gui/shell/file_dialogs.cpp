/*
 * Shows the open and save file dialogs from a filter text, remembering separately the folder of
 * the last chosen open file and of the last chosen save file. The two overloads with a filter
 * index use a built dialog that restores and reports the chosen entry and puts a filter extension
 * on saved names. The shorter overloads use the static dialogs.
 */
#include "gui/shell/file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "core/shell/file_filter.h"
#include "gui/shell/text_bindings.h"

namespace atalaya {
namespace {

// A cancelled dialog returns an empty string, which leaves the remembered folder as it was.
void RememberFolder(const QString& chosen, std::string& folder) {
  if (!chosen.isEmpty()) folder = QFileInfo(chosen).absolutePath().toStdString();
}

}  // namespace

// Each parsed entry becomes "description (pattern pattern)", joined by ";;"; a description
// "Binario" with pattern "*.bin" gives "Binario (*.bin)".
QString FileDialogs::QtFilter(std::string_view filter_text) {
  QStringList entries;
  for (const FileFilter& filter : ParseFileFilter(filter_text)) {
    QStringList patterns;
    for (const std::string& pattern : filter.patterns) patterns << ToQt(pattern);
    entries << ToQt(filter.description) + " (" + patterns.join(' ') + ")";
  }
  return entries.join(";;");
}

namespace {

QString Ask(QWidget* parent, QFileDialog::AcceptMode mode, const std::string& folder,
            std::string_view filter_text, int& filter, const QString& default_suffix) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
  dialog.setDirectory(ToQt(folder));
  const QStringList filters = FileDialogs::QtFilter(filter_text).split(";;");
  dialog.setNameFilters(filters);
  // An index outside the list, such as a negative one, leaves the dialog's own first selection.
  if (filter >= 0 && filter < filters.size()) dialog.selectNameFilter(filters[filter]);
  if (mode == QFileDialog::AcceptSave) {
    // A name typed without an extension takes the chosen entry's, so the file can be found
    // again under that entry; the dialog then also asks before replacing that file.
    const auto follow_entry = [&dialog, filters, filter_text,
                               default_suffix](const QString& entry) {
      const std::string extension =
          FilterExtension(filter_text, static_cast<int>(filters.indexOf(entry)));
      dialog.setDefaultSuffix(extension.empty() ? default_suffix : ToQt(extension));
    };
    follow_entry(dialog.selectedNameFilter());
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow_entry);
  }
  // On cancel, `filter` keeps its old value and the result is empty.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  // The entry chosen is written back, so the next call through the same `filter` opens on it.
  filter = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  QString chosen = dialog.selectedFiles().first();
  if (mode == QFileDialog::AcceptSave) {
    // The typed name is passed through WithFilterExtension with the chosen entry, after the dialog
    // has already applied its default suffix.
    chosen = ToQt(WithFilterExtension(chosen.toStdString(), filter_text, filter));
  }
  return chosen;
}

}  // namespace

QString FileDialogs::AskOpenFile(QWidget* parent, std::string_view filter_text, int& filter) {
  const QString chosen =
      Ask(parent, QFileDialog::AcceptOpen, open_folder_, filter_text, filter, QString());
  RememberFolder(chosen, open_folder_);
  return chosen;
}

QString FileDialogs::AskSaveFile(QWidget* parent, std::string_view filter_text, int& filter,
                                 const QString& default_suffix) {
  const QString chosen =
      Ask(parent, QFileDialog::AcceptSave, save_folder_, filter_text, filter, default_suffix);
  RememberFolder(chosen, save_folder_);
  return chosen;
}

// Unlike the overloads above, these neither select nor report a filter entry and add no extension.
QString FileDialogs::AskOpenFile(QWidget* parent, std::string_view filter_text) {
  const QString chosen = QFileDialog::getOpenFileName(
      parent, QString(), ToQt(open_folder_), QtFilter(filter_text));
  RememberFolder(chosen, open_folder_);
  return chosen;
}

QString FileDialogs::AskSaveFile(QWidget* parent, std::string_view filter_text) {
  const QString chosen = QFileDialog::getSaveFileName(
      parent, QString(), ToQt(save_folder_), QtFilter(filter_text));
  RememberFolder(chosen, save_folder_);
  return chosen;
}

}  // namespace atalaya
