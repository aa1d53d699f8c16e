/*
 * Checks two texts that carry a file name into another syntax: a mend command line, where the
 * shell must take the path as one word, and JSON for a script element, which must hold no "<" and
 * still parse back to the same data.
 */
#include "tools/hvxhost/report/page.h"
#include "tools/hvxhost/report/page_details.h"

#include <gtest/gtest.h>

namespace {

TEST(Page, MendCommandQuotesThePathForTheShell) {
#ifdef _WIN32
  // cmd and PowerShell alike take a name in double quotes, which no Windows
  // name holds.
  EXPECT_EQ(hvxhost::MendCommand("C:\\take 1's.aif", false),
            "hvxhost mend -o mended \"C:\\take 1's.aif\"");
  EXPECT_EQ(hvxhost::MendCommand("f.aifc", true),
            "hvxhost mend --lossy-fl64-to-fl32 -o mended \"f.aifc\"");
#else
  EXPECT_EQ(hvxhost::MendCommand("take 1.aif", false), "hvxhost mend -o mended 'take 1.aif'");
  // Single quotes cannot be escaped inside single quotes, so the quoted part is closed, \' is
  // added and a new part opened: it's becomes 'it'\''s'. Within the quotes $HOME and the
  // backquotes stay plain text.
  EXPECT_EQ(hvxhost::MendCommand("it's $HOME `x`.aif", false),
            "hvxhost mend -o mended 'it'\\''s $HOME `x`.aif'");
  EXPECT_EQ(hvxhost::MendCommand("f.aifc", true),
            "hvxhost mend --lossy-fl64-to-fl32 -o mended 'f.aifc'");
#endif
}

TEST(Page, NoNameClosesTheDataElement) {
  const nlohmann::ordered_json data = {{"path", "</script><script>alert(1)</script><!--"}};
  const std::string safe = hvxhost::ScriptSafeJson(data);
  EXPECT_EQ(safe.find('<'), std::string::npos) << safe;
  EXPECT_EQ(nlohmann::ordered_json::parse(safe), data);
}

}  // namespace
