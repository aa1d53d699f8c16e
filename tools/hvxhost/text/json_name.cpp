/*
 * Stores a name in JSON as text plus, when it is not valid UTF-8, its bytes in hex, and reads it
 * back from the hex when there is any.
 */
#include "tools/hvxhost/text/json_name.h"

#include "tools/hvxhost/text/path_text.h"

namespace hvxhost {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Gives -1 for a character that is no hex digit; upper case is accepted although PutName writes
// lower case.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void PutName(nlohmann::ordered_json& json, const std::string& key, std::string_view name) {
  json[key] = Utf8Text(name);
  if (IsUtf8(name)) {
    json[key + "Bytes"] = nullptr;
    return;
  }
  std::string hex;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    hex += kHexDigits[byte >> 4];
    hex += kHexDigits[byte & 0x0F];
  }
  json[key + "Bytes"] = hex;
}

std::string TakeName(const nlohmann::json& json, const std::string& key) {
  const auto bytes = json.find(key + "Bytes");
  // Null or absent bytes mean that the text itself is the exact name.
  if (bytes == json.end() || bytes->is_null()) return json.at(key).get<std::string>();
  const std::string hex = bytes->get<std::string>();
  std::string name;
  for (size_t at = 0; at + 1 < hex.size(); at += 2) {
    const int high = HexValue(hex[at]);
    const int low = HexValue(hex[at + 1]);
    if (high < 0 || low < 0) break;
    // For example, "8e" gives 8 * 16 + 14 = 142.
    name += static_cast<char>(high * 16 + low);
  }
  return name;
}

}  // namespace hvxhost
