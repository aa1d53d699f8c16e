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
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  for (const Field& field : list.fields()) {
    if (!field.key.empty()) {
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

std::string Row(std::string_view label, std::string_view text) {
  std::string row = "  ";
  row += label;
  if (row.size() < kLabelColumns - 1) {
    row.resize(kLabelColumns, ' ');
  } else {
    row += ' ';
  }
  row += text;
  return row;
}

}  // namespace hvxhost
