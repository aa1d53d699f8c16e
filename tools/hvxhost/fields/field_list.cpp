/*
 * Formats one list of fields as text lines, a JSON object, CSV or a table row. The formatters take
 * the fields in list order and pass over those without their look, so one list serves them all;
 * only the table reorders, by each cell's place. Headings and rows come from separate calls, and
 * they line up only if the lists given to both hold the same columns in the same order.
 */
#include "tools/hvxhost/fields/field_list.h"

#include <algorithm>

namespace hvxhost {

namespace {

// The labels' column, indent included.
constexpr size_t kLabelColumns = 15;

}  // namespace

void WriteText(std::ostream& out, const FieldList& list) {
  for (const Field& field : list.fields()) {
    for (const std::string& line : field.lines) out << line << "\n";
  }
}

nlohmann::ordered_json ToJson(const FieldList& list) {
  // Starts as an object, so that an empty list gives {} and not null.
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  for (const Field& field : list.fields()) {
    if (!field.key.empty()) {
      // A key that occurs twice keeps its first place and takes the last value, for merged objects
      // too.
      json[field.key] = field.value;
    } else if (field.value.is_object()) {
      for (const auto& [key, value] : field.value.items()) json[key] = value;
    }
  }
  return json;
}

void WriteCsvHeading(std::ostream& out, const FieldList& list) {
  const char* separator = "";
  for (const Field& field : list.fields()) {
    // The same test as in WriteCsvRecord; were the two to differ, cells would slide under the
    // wrong headings.
    if (field.column.empty()) continue;
    out << separator << field.column;
    separator = ",";
  }
  out << "\r\n";
}

void WriteCsvRecord(std::ostream& out, const FieldList& list) {
  const char* separator = "";
  for (const Field& field : list.fields()) {
    if (field.column.empty()) continue;
    out << separator << Csv(field.cell);
    separator = ",";
  }
  out << "\r\n";
}

// Quoted too where it holds another control character, which a reader must
// not take for the field's end.
std::string Csv(const std::string& text) {
  const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
    return c == ',' || c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
  if (plain) return text;
  std::string quoted = "\"";
  for (char c : text) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

namespace {

// The cells of a list's table look, in their places in the row.
std::vector<TableCell> Cells(const FieldList& list) {
  std::vector<TableCell> cells;
  for (const Field& field : list.fields()) {
    if (field.table) cells.push_back(*field.table);
  }
  // Stable, so cells with an equal place stay in list order.
  std::stable_sort(cells.begin(), cells.end(),
                   [](const TableCell& a, const TableCell& b) { return a.at < b.at; });
  return cells;
}

void WriteCells(std::ostream& out, const std::vector<TableCell>& cells, bool headings) {
  for (const TableCell& cell : cells) {
    const std::string& text = headings ? cell.heading : cell.text;
    out << (cell.width == 0 ? text : Padded(text, cell.width, cell.right) + "  ");
  }
  out << "\n";
}

}  // namespace

void WriteTableHeading(std::ostream& out, const FieldList& list) {
  WriteCells(out, Cells(list), true);
}

void WriteTableRow(std::ostream& out, const FieldList& list) {
  WriteCells(out, Cells(list), false);
  WriteText(out, list);
}

std::string Padded(const std::string& text, size_t width, bool right) {
  // Counts the bytes that do not continue a UTF-8 character (10xxxxxx): "µ" is C2 B5, two bytes,
  // and counts as one.
  const auto length = static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
  if (length >= width) return text;
  const std::string fill(width - length, ' ');
  return right ? fill + text : text + fill;
}

std::string Row(std::string_view label, std::string_view text) {
  std::string row = "  ";
  row += label;
  // Text starts at column 15. "file size" makes 11 characters and is filled up to 15; "sustain
  // loop" makes 14 and gets one space, which lands there too. A longer label pushes its text to
  // the right but keeps a space between.
  if (row.size() < kLabelColumns - 1) {
    row.resize(kLabelColumns, ' ');
  } else {
    row += ' ';
  }
  row += text;
  return row;
}

}  // namespace hvxhost
