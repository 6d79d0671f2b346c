#pragma once

#include <QTranslator>
#include <memory>
#include <string_view>

namespace atalaya {

// The toolkit's own words (file dialogs: "Ver en", "Guardar"; message-box buttons:
// "Cancelar", "Abortar", "Reintentar", "Ignorar") in the program's language, from the system's
// Qt translations.
class ToolkitLanguage {
 public:
  ToolkitLanguage() = default;
  ~ToolkitLanguage();
  ToolkitLanguage(const ToolkitLanguage&) = delete;
  ToolkitLanguage& operator=(const ToolkitLanguage&) = delete;

  // Replaces the words in use with those of `code` ("es", "en"); the toolkit's English when the
  // code is empty or the system has no translation for it. Answers whether one was found.
  bool Use(std::string_view code);

 private:
  std::unique_ptr<QTranslator> translator_;
};

}  // namespace atalaya
