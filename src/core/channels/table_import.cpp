#include "core/channels/table_import.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/channels/list_records.h"
#include "core/channels/row_text.h"
#include "core/channels/table_edits.h"
#include "core/config/cp1252.h"
#include "core/eeprom/hex_value.h"
#include "core/shell/transfer_rate.h"

namespace atalaya {
namespace {

// The reason a cell is refused, or nothing when the record can store it.
template <typename Column>
using CellCheck = std::function<std::optional<std::string>(Column, const std::string&)>;

// The row text ends every line with CR. A spreadsheet may save LF alone and leave the last line
// without its end; both become CR LF here so that every line the file shows is read as a row.
std::string WithRowLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32 + 2);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  if (!out.empty() && out.back() != '\r' && out.back() != '\n') out += "\r\n";
  return out;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A field of `max` at most: the record keeps only the low bits, so a larger number would be
// stored as another one without a word.
std::optional<std::string> IntegerProblem(const std::string& text, int64_t max) {
  const std::optional<int64_t> value = ParseDecimalInteger(text);
  if (value && *value >= 0 && *value <= max) return std::nullopt;
  return Quoted(text) + " no es un número entero entre 0 y " + std::to_string(max);
}

std::optional<std::string> ChannelCellProblem(ChannelColumn column, const std::string& text) {
  using C = ChannelColumn;
  switch (column) {
    case C::kNombre: {
      // The name is stored in Windows-1252, one byte per character, in 16 bytes.
      const size_t length = Utf8ToCp1252(text).size();
      if (length <= kChannelNameSize) return std::nullopt;
      return Quoted(text) + " tiene " + std::to_string(length) +
             " caracteres y un nombre tiene como máximo " + std::to_string(kChannelNameSize);
    }
    case C::kTrsp:
      return IntegerProblem(text, UINT8_MAX);
    case C::kSid:
    case C::kVpid:
    case C::kApid:
    case C::kVecm:
    case C::kAecm:
    case C::kPcr:
      return IntegerProblem(text, UINT16_MAX);
    case C::kSta:
      // The status byte is shown in two hexadecimal digits; one is read as well.
      if ((text.size() == 1 || text.size() == 2) && HexValue(text) >= 0) return std::nullopt;
      return Quoted(text) + " no es un número hexadecimal de una o dos cifras (0 a 9, A a F)";
    case C::kNumber:
    case C::kSat:
      break;
  }
  return std::nullopt;
}

std::optional<std::string> FrequencyProblem(const std::string& text, char decimal_separator) {
  // The record holds FREC × 1000 in 32 bits, rounded as the encoder rounds it.
  constexpr double kFieldLimit = 4294967296.0;
  const std::optional<double> value = ParseDecimalNumber(text, decimal_separator);
  if (value && *value >= 0 && *value * 1000 < kFieldLimit &&
      RoundHalfEven(*value * 1000) <= int64_t{UINT32_MAX}) {
    return std::nullopt;
  }
  return Quoted(text) + " no es un número entre 0 y " +
         FrequencyText(UINT32_MAX, decimal_separator) + " escrito con " +
         Quoted(std::string(1, decimal_separator)) + " como separador decimal";
}

// FEC, POL, SR, 22KHz, BANDA and SAT take any text: the encoder gives every text a code.
std::optional<std::string> TransponderCellProblem(TransponderColumn column, const std::string& text,
                                                  char decimal_separator) {
  using C = TransponderColumn;
  switch (column) {
    case C::kFrec:
      return FrequencyProblem(text, decimal_separator);
    case C::kTrsp:
    case C::kNet:
      return IntegerProblem(text, UINT16_MAX);
    case C::kCan:
      return IntegerProblem(text, UINT8_MAX);
    default:
      return std::nullopt;
  }
}

// Reads every line of `tsv` against `table` and its titles; the rows, or why the text is
// refused.
template <typename Column>
std::optional<TableImportError> ReadRows(std::string_view tsv, const ListTable<Column>& table,
                                         const CellCheck<Column>& cell_problem,
                                         std::vector<ListRow>& rows) {
  const RowLines lines = SplitRowText(WithRowLineEnds(tsv));
  const ListRow& titles = table.Row(0);
  if (lines.empty()) {
    return TableImportError{1, "", "el archivo está vacío; falta la fila de títulos"};
  }
  if (lines[0].size() != kListColumnCount) {
    return TableImportError{1, "",
                            "la primera línea debe ser la fila de títulos, de " +
                                std::to_string(kListColumnCount) + " celdas, y tiene " +
                                std::to_string(lines[0].size())};
  }
  for (size_t column = 1; column < kListColumnCount; ++column) {
    if (lines[0][column] != titles[column]) {
      return TableImportError{
          1, titles[column],
          "el título es " + Quoted(lines[0][column]) + " y debe ser " + Quoted(titles[column])};
    }
  }
  const size_t capacity = static_cast<size_t>(table.RowCount() - 1);
  for (size_t index = 1; index < lines.size(); ++index) {
    const int line = static_cast<int>(index) + 1;
    const std::vector<std::string>& cells = lines[index];
    if (index > capacity) {
      return TableImportError{line, "",
                              "la tabla tiene solo " + std::to_string(capacity) + " filas"};
    }
    if (cells.size() != kListColumnCount) {
      return TableImportError{line, "",
                              "la fila tiene " + std::to_string(cells.size()) +
                                  " celdas y debe tener " + std::to_string(kListColumnCount)};
    }
    ListRow row;
    for (size_t column = 1; column < kListColumnCount; ++column) {
      if (std::optional<std::string> reason =
              cell_problem(static_cast<Column>(column), cells[column])) {
        return TableImportError{line, titles[column], std::move(*reason)};
      }
      row[column] = cells[column];
    }
    rows.push_back(std::move(row));
  }
  return std::nullopt;
}

// Row r of the table takes row r of the text, numbered again; the rest become blank rows.
template <typename Column, typename BlankRow>
void WriteRows(const std::vector<ListRow>& rows, const BlankRow& blank_row,
               ListTable<Column>& table) {
  for (int row = 1; row < table.RowCount(); ++row) {
    const auto index = static_cast<size_t>(row - 1);
    if (index < rows.size()) {
      table.Row(row) = rows[index];
    } else {
      blank_row(row);
    }
    table.Row(row)[0] = std::to_string(row);
  }
}

}  // namespace

std::string TableImportErrorText(const TableImportError& error, std::string_view file_name) {
  std::string text = std::string(file_name) + ", línea " + std::to_string(error.line);
  if (!error.column.empty()) text += ", columna " + error.column;
  return text + ": " + error.reason;
}

std::optional<TableImportError> ImportChannelRows(std::string_view tsv, const Settings& settings,
                                                  ChannelTable& table) {
  std::vector<ListRow> rows;
  if (auto error = ReadRows<ChannelColumn>(tsv, table, ChannelCellProblem, rows)) return error;
  WriteRows(
      rows, [&](int row) { SetBlankChannelRow(table, row, settings); }, table);
  // Every VPID and APID was checked above (a blank row has "0"), so no row keeps its old colour.
  RecolourChannels(table);
  return std::nullopt;
}

std::optional<TableImportError> ImportTransponderRows(std::string_view tsv,
                                                      const Settings& settings,
                                                      char decimal_separator,
                                                      TransponderTable& table) {
  std::vector<ListRow> rows;
  const CellCheck<TransponderColumn> check = [decimal_separator](TransponderColumn column,
                                                                 const std::string& text) {
    return TransponderCellProblem(column, text, decimal_separator);
  };
  if (auto error = ReadRows(tsv, table, check, rows)) return error;
  WriteRows(
      rows, [&](int row) { SetBlankTransponderRow(table, row, settings); }, table);
  return std::nullopt;
}

}  // namespace atalaya
