/*
 * Keeps at most one Qt translator installed on the application. Each Use replaces it, and
 * destruction removes it.
 */
#include "gui/shell/toolkit_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace atalaya {

ToolkitLanguage::~ToolkitLanguage() {
  // Removal is skipped once the application object is gone.
  if (translator_ && QCoreApplication::instance() != nullptr) {
    QCoreApplication::removeTranslator(translator_.get());
  }
}

bool ToolkitLanguage::Use(std::string_view code) {
  if (translator_) {
    QCoreApplication::removeTranslator(translator_.get());
    translator_.reset();
  }
  // The old translator is already removed here, so an empty code leaves Qt's English.
  if (code.empty()) return false;
  auto translator = std::make_unique<QTranslator>();
  const QString file =
      "qtbase_" + QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size()));
  // For "es" this loads "qtbase_es" from Qt's translations folder; on failure nothing is
  // installed.
  if (!translator->load(file, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
  QCoreApplication::installTranslator(translator.get());
  translator_ = std::move(translator);
  return true;
}

}  // namespace atalaya
