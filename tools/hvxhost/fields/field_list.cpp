#include "tools/hvxhost/fields/field_list.h"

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
