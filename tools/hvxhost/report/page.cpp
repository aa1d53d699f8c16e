/*
 * Writes the library page by copying the HTML template out piece by piece, with the style, the
 * escaped JSON and the script in place of its three marks.
 */
#include "tools/hvxhost/report/page.h"

#include "tools/hvxhost/report/page_assets.h"

#include <string_view>

namespace hvxhost {

std::string ScriptSafeJson(const nlohmann::ordered_json& json) {
  // The replace handler writes U+FFFD for invalid UTF-8, which would otherwise throw.
  const std::string text = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string safe;
  safe.reserve(text.size() + text.size() / 64);
  for (char c : text) {
    if (c == '<') {
      // JSON has '<' only inside strings, where a parser reads the escape back as '<'.
      safe += "\\u003c";
    } else {
      safe += c;
    }
  }
  return safe;
}

void WritePage(std::ostream& out, const nlohmann::ordered_json& document) {
  // page.html holds each of these once, in this order.
  const std::string_view page = kPageHtml;
  const std::string_view marks[] = {"@STYLE@", "@DATA@", "@SCRIPT@"};
  size_t from = 0;
  for (const std::string_view mark : marks) {
    // Only the template is searched, so a file name holding "@SCRIPT@" stays data.
    const size_t at = page.find(mark, from);
    out << page.substr(from, at - from);
    if (mark == marks[0]) out << kPageCss;
    if (mark == marks[1]) out << ScriptSafeJson(document);
    if (mark == marks[2]) out << kPageJs;
    from = at + mark.size();
  }
  out << page.substr(from);
}

}  // namespace hvxhost
