// A file's facts as one list of fields, each said once with both its looks:
// its key and value in the JSON look, its lines in the text look. The
// formatters below make one look of a list, as a writer of ffprobe's does.
#pragma once

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace hvxhost {

struct Field {
  std::string key;                 // empty: a text line only, or an object merged in
  nlohmann::ordered_json value;    // the JSON look
  std::vector<std::string> lines;  // the text look, each line whole; none: JSON only
};

class FieldList {
 public:
  // One fact in both looks.
  void Add(std::string key, nlohmann::ordered_json value, std::vector<std::string> lines = {}) {
    fields_.push_back({std::move(key), std::move(value), std::move(lines)});
  }
  // Lines of the text look that no key holds (a heading, a table's head).
  void Text(std::vector<std::string> lines) { fields_.push_back({"", nullptr, std::move(lines)}); }
  // Keys written together (a name and its bytes, as PutName writes them).
  void Merge(nlohmann::ordered_json object) { fields_.push_back({"", std::move(object), {}}); }
  const std::vector<Field>& fields() const { return fields_; }

 private:
  std::vector<Field> fields_;
};

// The text look: every line in order.
void WriteText(std::ostream& out, const FieldList& list);
// The JSON look: one object of every key in order.
nlohmann::ordered_json ToJson(const FieldList& list);

// A row of the text look's two columns: "  file size    120090 bytes".
std::string Row(std::string_view label, std::string_view text);

}  // namespace hvxhost
