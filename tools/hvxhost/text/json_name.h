// A name in hvxhost's JSON, exact whatever its bytes: `key` holds it as text
// (the name itself where it is UTF-8, so that it round-trips), and `key`Bytes
// its bytes in hex where it is not UTF-8 (null otherwise), since a JSON string
// holds only Unicode text.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace hvxhost {

void PutName(nlohmann::ordered_json& json, const std::string& key, std::string_view name);
// The name's bytes as PutName wrote them.
std::string TakeName(const nlohmann::json& json, const std::string& key);

}  // namespace hvxhost
