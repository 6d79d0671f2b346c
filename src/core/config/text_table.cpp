/*
 * Keeps every user-visible text in two arrays: numbered texts indexed by key, and ExtraText
 * messages indexed by enum value. Both are filled from Spanish defaults or from one section of a
 * language file. The constructor loads from an empty IniFile so every text starts as its default.
 * LoadTexts then takes each value the file gives and restores the default's edge spaces to it.
 * Lookups return references into the arrays, whose contents change when LoadTexts runs again. Free
 * helpers build the language-file key names, map a language name to a toolkit code, and compose
 * the shared "file not saved" message.
 */
#include "core/config/text_table.h"

namespace atalaya {
namespace {

// The language-file key name and the Spanish text of one ExtraText message.
struct ExtraDefault {
  std::string_view key;
  std::string_view text;
};

// Indexed by ExtraText.
constexpr std::array<ExtraDefault, kExtraTextCount> kExtraDefaults = {{
    {"SettingsNotSaved", "No se ha podido guardar la configuración en el archivo :"},
    {"SettingsNotRead",
     "No se ha podido leer la configuración; se usan los valores por defecto. Archivo :"},
    {"FileNotSaved", "No se ha podido guardar el archivo :"},
    {"SerialPermission", "Su usuario no tiene permiso para usar el puerto serie :"},
    {"FileNotRead", "No se ha podido leer el archivo :"},
    {"FlashTypeRefused",
     "Este tipo de flash no se usa porque su número de bloques (NumBlocks) no está entre 0 y "
     "1024; se mantiene el anterior :"},
    {"NotAnInteger", "no es un valor entero válido"},
    {"NotANumber", "no es un valor numérico válido"},
    {"FileTooLarge", "El archivo es demasiado grande :"},
    {"FileSizeLimit", "El máximo para este uso, en bytes, es :"},
    {"FileHasNoRows",
     "El archivo no tiene ninguna fila válida de la EEPROM en el rango pedido; no se hace nada. "
     "Archivo :"},
    {"FileLacksRows",
     "Al archivo le faltan filas de la EEPROM del rango pedido; no se hace nada. Archivo :"},
    {"FileRowsNotHex",
     "Estas filas del archivo tienen datos que no son hexadecimales en mayúsculas; no se hace "
     "nada. Archivo :"},
    {"FillMissingHint",
     "Para completar las filas que faltan con un valor, añada --fill-missing FF."},
    {"PortInUse",
     "El puerto serie está en uso por otro programa; ciérrelo y vuelva a intentarlo. Puerto :"},
    {"PortHeldBy", "Lo tiene abierto el proceso :"},
    {"PortLockFile", "Archivo de bloqueo :"},
    {"PortNoSuchDevice",
     "No existe el puerto serie; compruebe el cable o el adaptador y el nombre del puerto. Puerto "
     ":"},
    {"PortNotOpened", "No se ha podido abrir el puerto serie :"},
    {"PortLost",
     "Se ha perdido el puerto serie (¿se ha desconectado el cable o el adaptador?). Puerto :"},
    {"PortNotWritten", "No se ha podido escribir en el puerto serie :"},
    {"PortJoinGroup",
     "Añada su usuario al grupo dueño del dispositivo y vuelva a iniciar la sesión :"},
    {"PortAskAdministrator",
     "El dispositivo pertenece al sistema; pida al administrador del equipo que le dé acceso."},
    {"CaptureShort", "La captura tiene"},
    {"CaptureShortNeeds", "bytes y una imagen de este tamaño necesita"},
    {"CaptureShortEnd", "bytes; lo que falta se toma como ceros."},
    {"TaskFailed", "La tarea se ha detenido por un error inesperado."},
    {"RowsDiffered", "Filas distintas :"},
    {"LptNoSuchDevice",
     "No existe el dispositivo del puerto paralelo; compruebe que el módulo del núcleo "
     "«parport_pc» está cargado y el nombre del dispositivo. Dispositivo :"},
    {"LptPermission", "Su usuario no tiene permiso para usar el puerto paralelo :"},
    {"LptInUse",
     "El puerto paralelo está en uso por otro programa (quizá el servicio de impresión); ciérrelo "
     "y vuelva a intentarlo. Dispositivo :"},
    {"LptNeedsRawIo",
     "El acceso directo a los puertos de E/S necesita ejecutar el programa como root o con el "
     "permiso CAP_SYS_RAWIO (sudo setcap cap_sys_rawio+ep PROGRAMA). Dirección :"},
    {"LptNoListener", "No hay ningún decodificador escuchando en :"},
    {"LptLost",
     "Se ha perdido la conexión con el puerto paralelo (¿se ha desconectado el cable o se ha "
     "detenido el decodificador?). Puerto :"},
    {"LptBadTarget",
     "Puerto paralelo no válido; use ppdev:/dev/parportN, io:0xBASE, unix:RUTA o "
     "tcp:MÁQUINA:PUERTO :"},
    {"LptInUseNow", "Puerto paralelo en uso :"},
    {"LptCannotDo", "El dispositivo del puerto paralelo no permite :"},
    {"UploadStopped",
     "El envío se ha detenido sin completarse; el decodificador ha recibido los bytes hasta la "
     "posición"},
    {"UploadStoppedOf", "de"},
    {"LptNoDirectIo",
     "Este sistema no permite el acceso directo a los puertos de E/S; use ppdev o un socket. "
     "Dirección :"},
    {"TrapStandInRefused",
     "Este trap.bin es el sustituto del decodificador virtual, no la rutina de un decodificador "
     "real: solo se carga en el decodificador virtual. Use el trap.bin de su decodificador."},
    {"EraseChipAddress",
     "La dirección no es el inicio de ningún integrado de flash; para borrar un integrado "
     "escriba el inicio del de Software Interactivo,"},
    {"EraseChipAddressOr", "o el de la Lista de Canales,"},
    {"BlocksIgnored",
     "Los datos se han enviado, pero estos bloques se omitieron tras un error y no tienen lo "
     "enviado :"},
    {"PasteLosesChannels",
     "Al pegar, los últimos canales de la tabla salen por el final y se pierden. Canales que "
     "se perderían :"},
    {"PasteLosesTransponders",
     "Al pegar, los últimos transpondedores de la tabla salen por el final y se pierden; sus "
     "canales quedarán sin transpondedor. Transpondedores que se perderían :"},
    {"PasteAnyway", "¿Desea pegar de todos modos?"},
    {"LptRoute", "Se usará :"},
    {"LptRouteForRun", "Esta sesión usa el puerto indicado con --lpt :"},
    {"LptRouteDirect", "(acceso directo: hace falta ser root o tener CAP_SYS_RAWIO)"},
    {"PictureFileFilter", "Archivo Bitmap de Windows (BMP)|*.bmp|Archivo JPEG (JPG)|*.jpg|"},
    {"CreditsDesign", "Programación y diseño:"},
    {"CreditsTeam", "el equipo de desarrollo de Atalaya"},
    {"CreditsVirtualDecoder", "Decodificador virtual:"},
    {"CreditsTranslation", "Traducción al inglés:"},
    {"CreditsTesting", "Pruebas con decodificadores reales:"},
    {"CreditsTesters", "los técnicos que nos enviaron sus informes"},
    {"CreditsThanks", "Gracias a todos los que aportaron"},
    {"CreditsThanksEnd", "datos de sus decodificadores."},
    {"LptDirectIo", "E/S directa"},
}};

// A shared empty string. Text(int) returns it by reference for a number that is not a key, so no
// out-of-range slot is read.
const std::string kNoText;

}  // namespace

// Compares each name exactly and case-sensitively, so "English" gives "en" while "english" gives
// an empty view. The empty name maps to "es", so running without a language file gives the toolkit
// Spanish.
std::string_view LanguageCode(std::string_view language_name) {
  struct Language {
    std::string_view name;
    std::string_view code;
  };
  // The codes are string literals, so the returned view outlives the call.
  static constexpr Language kLanguages[] = {
      {"", "es"},          {"Español", "es"},    {"Castellano", "es"}, {"English", "en"},
      {"Català", "ca"},    {"Deutsch", "de"},    {"Français", "fr"},   {"Italiano", "it"},
      {"Português", "pt"}, {"Nederlands", "nl"}, {"Polski", "pl"},     {"Русский", "ru"},
  };
  for (const Language& language : kLanguages) {
    if (language.name == language_name) return language.code;
  }
  return {};
}

std::string FileNotSavedMessage(const TextTable& texts, std::string_view path,
                                std::string_view reason) {
  // Joins the prefix and the path with one space. With an empty reason no newline is added, so a
  // save failure without a system reason is a single line.
  std::string message = texts.Text(ExtraText::kFileNotSaved) + " " + std::string(path);
  if (!reason.empty()) message += "\n" + std::string(reason);
  return message;
}

bool IsTextKey(int key) {
  // Accepts 0 to kLastTextKey minus three gaps, which leaves kTextKeyCount (347) keys. The three
  // unused slots of texts_ are never read, because these numbers make Text return kNoText.
  return key >= 0 && key <= kLastTextKey && key != 57 && key != 326 && key != 327;
}

// No padding is applied: 43 gives "traduc43" and 7 gives "traduc7".
std::string TextKeyName(int key) { return "traduc" + std::to_string(key); }

std::string_view ExtraTextKeyName(ExtraText text) {
  // The enumerator's value is the array index, so kExtraDefaults must list its entries in the
  // enum's order.
  return kExtraDefaults[static_cast<size_t>(text)].key;
}

TextTable::TextTable() {
  // Reading from an empty IniFile makes every lookup fall back to its default. The table therefore
  // starts in Spanish through the same path a real language file takes.
  const IniFile no_file;
  LoadTexts(no_file, "");
}

const std::string& TextTable::Text(int key) const {
  // The IsTextKey check lets any int, negative or above 349, be passed without indexing outside
  // texts_.
  return IsTextKey(key) ? texts_[static_cast<size_t>(key)] : kNoText;
}

const std::string& TextTable::Text(ExtraText text) const {
  // extra_texts_ has one slot per enumerator (kExtraTextCount), indexed by the enumerator's value.
  return extra_texts_[static_cast<size_t>(text)];
}

namespace {

// A language file's value loses the spaces at its ends (the file format trims them), but a text
// the program joins to a value ("Tipo de CPU : " and a name) needs them: the translation gets
// those of the Spanish text back at each end where it has none of its own.
std::string WithEdgeSpacesOf(std::string text, std::string_view spanish) {
  // An empty text gets no spaces added, so it stays empty.
  if (text.empty()) return text;
  // leading is the number of spaces the Spanish text starts with. npos means that text is empty or
  // all spaces, and then nothing is added at the front.
  const size_t leading = spanish.find_first_not_of(' ');
  // Spaces are added only when the translation has no leading space of its own. For example,
  // Spanish " Usar " with translation "Use" becomes " Use " after both ends are handled.
  if (leading != std::string_view::npos && leading > 0 && text.front() != ' ') {
    text.insert(0, leading, ' ');
  }
  // last is the index of the final non-space, and the trailing count is size minus last minus 1.
  // For "Tipo de CPU : ", size 14 and last 12 give one space to append.
  const size_t last = spanish.find_last_not_of(' ');
  // A translation that already ends in a space keeps its own spacing, even when it has fewer
  // spaces than the Spanish text.
  if (last != std::string_view::npos && last + 1 < spanish.size() && text.back() != ' ') {
    text.append(spanish.size() - last - 1, ' ');
  }
  return text;
}

}  // namespace

// Each value falls back to its Spanish text, so a text set by an earlier file returns to Spanish
// when this file lacks it. Every entry of kTextDefaults and every extra text is rewritten on each
// call.
void TextTable::LoadTexts(const IniFile& language_file, std::string_view section) {
  // texts_ is indexed by the key itself, not by the entry's position in kTextDefaults.
  for (const TextDefault& entry : kTextDefaults) {
    texts_[static_cast<size_t>(entry.key)] = WithEdgeSpacesOf(
        language_file.ReadString(section, TextKeyName(entry.key), entry.text), entry.text);
  }
  // Extra texts are read under their names, such as "SettingsNotSaved", from the same section as
  // the numbered keys.
  for (size_t i = 0; i < kExtraDefaults.size(); ++i) {
    extra_texts_[i] = WithEdgeSpacesOf(
        language_file.ReadString(section, kExtraDefaults[i].key, kExtraDefaults[i].text),
        kExtraDefaults[i].text);
  }
}

}  // namespace atalaya
