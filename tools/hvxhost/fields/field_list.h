// A file's facts as one list of fields, each said once with all its looks:
// its key and value in the JSON look, its lines in the text look, its column
// and cell in the CSV look, its cell in a table's row. The formatters below
// make one look of a list, as a writer of ffprobe's does.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace hvxhost {

// A field's cell in a table's row: its column's heading, width and side,
// its place in the row (a table's columns are in its reader's order, not
// the list's) and its text.
struct TableCell {
  int at = 0;
  std::string heading;
  size_t width = 0;  // 0: the row's last column, not padded
  bool right = false;
  std::string text;
};

struct Field {
  std::string key;                 // empty: a text line only, or an object merged in
  nlohmann::ordered_json value;    // the JSON look
  std::vector<std::string> lines;  // the text look, each line whole; none: JSON only
  std::string column;              // the CSV look's heading; empty: not in CSV
  std::string cell;                // the CSV look, unquoted
  std::optional<TableCell> table;  // the table look, with the text look's lines below
};

class FieldList {
 public:
  // One fact in both looks.
  void Add(std::string key, nlohmann::ordered_json value, std::vector<std::string> lines = {}) {
    fields_.push_back({std::move(key), std::move(value), std::move(lines), "", "", std::nullopt});
  }
  // One fact in the JSON and CSV looks; an empty key with an object merges
  // it, with any other value leaves the fact out of JSON. The field is given
  // back for its table look and lines; the next Add may move it.
  Field& Add(std::string key, nlohmann::ordered_json value, std::string column, std::string cell) {
    fields_.push_back(
        {std::move(key), std::move(value), {}, std::move(column), std::move(cell), std::nullopt});
    return fields_.back();
  }
  // Lines of the text look that no key holds (a heading, a table's head).
  void Text(std::vector<std::string> lines) {
    fields_.push_back({"", nullptr, std::move(lines), "", "", std::nullopt});
  }
  // Keys written together (a name and its bytes, as PutName writes them).
  void Merge(nlohmann::ordered_json object) {
    fields_.push_back({"", std::move(object), {}, "", "", std::nullopt});
  }
  const std::vector<Field>& fields() const { return fields_; }

 private:
  std::vector<Field> fields_;
};

// The text look: every line in order.
void WriteText(std::ostream& out, const FieldList& list);
// The JSON look: one object of every key in order.
nlohmann::ordered_json ToJson(const FieldList& list);

// The CSV look, as RFC 4180 has it: the headings of a list's columns, and
// the cells of one list as a record, each ending in CR LF.
void WriteCsvHeading(std::ostream& out, const FieldList& list);
void WriteCsvRecord(std::ostream& out, const FieldList& list);
// A CSV field: quoted where it holds a separator, a quote or a control
// character.
std::string Csv(const std::string& text);

// The table look: the headings of a list's cells as a row; a list's cells
// as a row, then every line of its text look.
void WriteTableHeading(std::ostream& out, const FieldList& list);
void WriteTableRow(std::ostream& out, const FieldList& list);
// `text` padded to `width` characters, counted as UTF-8 (a name may hold
// "µ"), on the left or, `right`, on the right.
std::string Padded(const std::string& text, size_t width, bool right = false);

// A row of the text look's two columns: "  file size    120090 bytes".
std::string Row(std::string_view label, std::string_view text);

}  // namespace hvxhost
