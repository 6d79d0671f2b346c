#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace atalaya {

// Words that only Spanish uses, for the tests of the English texts: a text holding one of them
// as a whole word, in any letter case, was left untranslated. Words English shares ("Terminal",
// "No", "Pulse", "Canal") stay out, so an English text is never taken for Spanish.
inline constexpr std::string_view kSpanishWords[] = {
    // Commands and captions.
    "leer", "escribir", "guardar", "archivo", "fichero", "borrar", "enviar", "recibir", "canales",
    "tabla", "pulsa", "puerto", "dirección", "estado", "tarea", "errores", "velocidad", "idioma",
    "configuración", "sintonización", "imagen", "acerca", "buscar", "cortar", "pegar", "copiar",
    // The toolkit's own buttons, which follow the program's language.
    "cancelar", "aceptar", "abortar", "reintentar", "ignorar", "sí",
    // The small words of any Spanish sentence.
    "de", "del", "la", "las", "los", "el", "que", "con", "para", "una", "se", "está", "ningún",
    "ninguna", "ninguno", "todos", "directa"};

// The words of `text` that are in kSpanishWords, in order. A word is a run of letters; bytes of
// UTF-8 sequences count as letters, so accented words stay whole.
inline std::vector<std::string> SpanishWordsIn(std::string_view text) {
  std::vector<std::string> found;
  std::string word;
  const auto finish_word = [&] {
    if (std::find(std::begin(kSpanishWords), std::end(kSpanishWords), word) !=
        std::end(kSpanishWords)) {
      found.push_back(word);
    }
    word.clear();
  };
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || (byte >= 'a' && byte <= 'z')) {
      word += c;
    } else if (byte >= 'A' && byte <= 'Z') {
      word += static_cast<char>(byte - 'A' + 'a');
    } else {
      finish_word();
    }
  }
  finish_word();
  return found;
}

}  // namespace atalaya
