// The library page: scan's JSON document as one self-contained HTML file
// (its style, script and data inside it, nothing fetched) that summarises
// the library in charts and lists every file in a table that sorts, filters
// and searches, with each file's details.
#pragma once

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>

namespace hvxhost {

// The document as `scan --json` writes it, each file with the page's
// details (page_details.h) beside its fields.
void WritePage(std::ostream& out, const nlohmann::ordered_json& document);

// JSON text that is safe inside a <script> element: every '<' written as
// \u003c, so that no name can close the element or open a comment.
std::string ScriptSafeJson(const nlohmann::ordered_json& json);

}  // namespace hvxhost
