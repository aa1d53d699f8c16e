/*
 * Writes the document's frame by hand and leaves only the values to nlohmann::json, whose dump()
 * throws on text that is not UTF-8, so the path is converted first.
 */
#include "tools/hvxhost/fields/json_frame.h"

#include "tools/hvxhost/text/path_text.h"

namespace hvxhost {

std::string PluginName(const std::filesystem::path& plugin) { return Utf8Text(PathText(plugin)); }

void WriteJsonDocument(std::ostream& out, const std::filesystem::path& plugin, size_t files,
                       const std::function<nlohmann::ordered_json(size_t)>& file,
                       const nlohmann::ordered_json& summary) {
  out << "{\n  \"plugin\": " << nlohmann::json(PluginName(plugin)).dump() << ",\n  \"files\": [";
  for (size_t i = 0; i < files; ++i) out << (i == 0 ? "\n    " : ",\n    ") << file(i).dump();
  // With no files the bracket closes at once, giving "files": [].
  out << (files == 0 ? "],\n" : "\n  ],\n") << "  \"summary\": " << summary.dump() << "\n}\n";
}

}  // namespace hvxhost
