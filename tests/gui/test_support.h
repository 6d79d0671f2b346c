#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <string>
#include <vector>

#include "support/recording_sinks.h"

namespace atalaya {

using RecordingOperator = RecordingUser;

// A data folder of its own for one test.
class DataFolder {
 public:
  QString path() const { return dir_.path() + "/INIs"; }
  std::string folder() const { return path().toStdString() + "/"; }

  DataFolder() { QDir(dir_.path()).mkpath("INIs"); }

  void Write(const QString& name, const QByteArray& bytes) const {
    QFile file(path() + "/" + name);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
  }

  QByteArray Read(const QString& name) const {
    QFile file(path() + "/" + name);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }

 private:
  QTemporaryDir dir_;
};

// Chooses `position` in a list as the user does, so the list's change action runs.
inline void Choose(QComboBox* list, int position) {
  list->setCurrentIndex(position);
  emit list->activated(position);
}

// Answers the next file dialog: remembers its filters and chosen filter, picks filter
// `filter` when not negative, then accepts `name`.
struct DialogAnswer {
  QStringList filters;
  QString chosen_filter;
};

inline void AnswerNextDialog(DialogAnswer& seen, const QString& name, int filter = -1) {
  QTimer::singleShot(0, [&seen, name, filter] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    seen.filters = dialog->nameFilters();
    seen.chosen_filter = dialog->selectedNameFilter();
    if (filter >= 0) {
      // As the user's choice in the list does, which selecting from code does not.
      dialog->selectNameFilter(dialog->nameFilters()[filter]);
      emit dialog->filterSelected(dialog->nameFilters()[filter]);
    }
    dialog->selectFile(name);
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, through the public slot
    // A name the dialog refuses (a file to open that is not there) must fail the test, not
    // leave it waiting on the dialog.
    if (dialog->isVisible()) {
      ADD_FAILURE() << "the dialog refused " << name.toStdString();
      dialog->reject();
    }
  });
}

}  // namespace atalaya
