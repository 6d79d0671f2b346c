#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/channels/list_tables.h"

namespace atalaya {

struct Settings;

// Rows edited outside the program (a spreadsheet) brought back into a table. The text is the
// row text form the TXT export writes: the title row, then one line per row of 11 cells, the
// row number first. Lines may end in CR LF, CR or LF, the last one may have no line end, and a
// row may lack the TAB after its last cell.

// Why a text was refused, for the message "tabla.tsv, línea 12, columna SID: …".
struct TableImportError {
  int line = 0;        // from 1, in the text
  std::string column;  // the title of the cell refused; empty when the line as a whole is
  std::string reason;  // in Spanish, naming the text refused
  bool operator==(const TableImportError&) const = default;
};

// "`file_name`, línea N, columna TITLE: reason"; without the column part when none is named.
std::string TableImportErrorText(const TableImportError& error, std::string_view file_name);

// Replaces the rows of `table` with the rows of `tsv`; the rows the text does not reach become
// blank rows. Every line is checked first, so a refused text leaves the table as it was:
// the title row must match the table's titles, each row must have 11 cells, the rows must fit
// the table, and the cells the record stores as numbers must be numbers the record's field
// holds (a channel name at most 16 characters). The row numbers of the text are not read.
// Channel rows are given the colour of their VPID and APID.
std::optional<TableImportError> ImportChannelRows(std::string_view tsv, const Settings& settings,
                                                  ChannelTable& table);
// FREC is read with `decimal_separator`, as the list shows it.
std::optional<TableImportError> ImportTransponderRows(std::string_view tsv,
                                                      const Settings& settings,
                                                      char decimal_separator,
                                                      TransponderTable& table);

}  // namespace atalaya
