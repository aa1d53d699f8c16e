// The one JSON document of scan and mend, and the plug-in's one name in
// every JSON look: the plug-in, then each file's record on a line of its
// own, written one at a time so that no document of every file is ever
// held at once, then the summary.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace hvxhost {

// The plug-in's path as the JSON looks give it: UTF-8 text of its bytes.
std::string PluginName(const std::filesystem::path& plugin);

void WriteJsonDocument(std::ostream& out, const std::filesystem::path& plugin, size_t files,
                       const std::function<nlohmann::ordered_json(size_t)>& file,
                       const nlohmann::ordered_json& summary);

}  // namespace hvxhost
