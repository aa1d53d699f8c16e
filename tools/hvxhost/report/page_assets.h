// The page's own files (page.html, page.css, page.js), built into hvxhost
// from the sources beside this header.
#pragma once

namespace hvxhost {

extern const char kPageHtml[];
extern const char kPageCss[];
extern const char kPageJs[];

}  // namespace hvxhost
