// The library page opened in headless Chromium: it loads without a script
// error, lists every file of the scan's JSON, and each filter keeps exactly
// the files the JSON says it should. Chromium runs the page's own test
// (its "#selftest=" address), which writes what it found into the page, and
// the page is read back from Chromium's dump of it.
#include "tests/fixtures/aiff_builder.h"
#include "tests/tools/e2e/hvxhost_support.h"
#include "tests/tools/fixtures/tagged_aiff.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;
using nlohmann::json;

// The result is one word for a POSIX shell. A single quote inside the text closes the string, adds
// an escaped quote and opens it again, so it's becomes 'it'\''s'; other characters need no escape
// between single quotes.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Text of the element as the dump holds it, its entities read back.
std::string ElementText(const std::string& dom, const std::string& start) {
  // `start` is the beginning of the opening tag without its '>', so further attributes may follow
  // it in the dump. An element that is not there gives an empty string, which the test reports as
  // a page without a result.
  const size_t open = dom.find(start);
  if (open == std::string::npos) return "";
  const size_t from = dom.find('>', open) + 1;
  const std::string raw = dom.substr(from, dom.find("</pre>", from) - from);
  std::string text;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '&') {
      text += raw[i];
      continue;
    }
    // Serialised HTML writes a bare ampersand as &amp;, so an '&' begins an entity that a ';'
    // closes. For "&lt;" the entity is "lt", and setting `i` to the semicolon lets the loop go on
    // just after it.
    const size_t end = raw.find(';', i);
    const std::string entity = raw.substr(i + 1, end - i - 1);
    // A no-break space becomes its two UTF-8 bytes. An entity outside this list turns into '?', so
    // it shows up in the text compared later and does not vanish.
    text += entity == "lt"     ? "<"
            : entity == "gt"   ? ">"
            : entity == "amp"  ? "&"
            : entity == "quot" ? "\""
            : entity == "nbsp" ? "\xC2\xA0"
                               : "?";
    i = end;
  }
  return text;
}

// The page's DOM after its script ran at `address`.
std::string DumpDom(const fs::path& page, const std::string& fragment) {
  // A new profile directory for each run keeps the settings and locks of any other Chromium on the
  // machine out of the test.
  fixtures::TempDir profile;
  const fs::path out = profile / "dom.html";
  std::string command = std::string(CHROMIUM_PATH) +
                        " --headless --disable-gpu --no-first-run --disable-background-networking"
                        " --disable-component-update --disable-sync --user-data-dir=" +
                        Quote((profile / "profile").string());
  if (geteuid() == 0) command += " --no-sandbox";  // Chromium's sandbox refuses root
  // The fragment carries '|' and '&' between its filters, which the shell would take for a pipe
  // and a background job if the address were not quoted.
  command += " --dump-dom " + Quote("file://" + page.string() + "#" + fragment) + " >" +
             Quote(out.string()) + " 2>/dev/null";
  // An ASSERT macro returns without a value and so cannot stand in a function that returns a
  // string. After a failure here the caller still gets whatever was dumped.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(out, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds a small library with importable, refused and truncated files, then scans it once.
// `document_` is the expected side of each comparison and `page_` the page under test.
class LibraryPage : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, and googletest then leaves out the test body, so the unset
    // `page_` and `document_` are not used.
    if (std::string(CHROMIUM_PATH).empty()) {
      GTEST_SKIP() << "chromium not found (Debian: chromium): the page is not tested in a browser";
    }
    const fs::path library = dir_ / "library";
    fs::create_directories(library / "sub");
    hvxtest::WriteAudio(library / "tone.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 1000);
    hvxtest::WriteAudio(library / "sub" / "ulaw.aifc", SF_FORMAT_AIFF | SF_FORMAT_ULAW, 1, 500);
    // Forty bytes of 16-bit stereo are 10 frames. This is the file that the compression:sowt
    // filter must find, and its details are checked at the end of the test.
    fixtures::WriteFile(library / "sowt.aifc",
                        fixtures::SimpleAiff(2, 16, 44100, Bytes(40, 1), "sowt"));
    fixtures::WriteFile(library / "tagged.aif", fixtures::TaggedAiff());
    // COMM announces 100 frames of 16-bit mono, which need 200 bytes, but SSND brings 80, enough
    // for 40 frames. The test looks for that 40 in the page's details.
    fixtures::WriteFile(library / "truncated.aif",
                        fixtures::AiffBuilder("AIFF")
                            .Chunk("COMM", fixtures::CommData(1, 100, 16, 44100))
                            .Chunk("SSND", fixtures::SsndData(Bytes(80, 0)))
                            .Build());
    // Sound data and JUNK chunk hold an odd 3 bytes each, the case in which IFF wants a pad byte
    // after a chunk.
    fixtures::WriteFile(library / "odd.aif", fixtures::AiffBuilder("AIFF")
                                                 .Chunk("COMM", fixtures::CommData(1, 3, 8, 8000))
                                                 .Chunk("SSND", fixtures::SsndData(Bytes(3, 1)))
                                                 .Chunk("JUNK", Bytes(3, 0))
                                                 .Build());
    // Names that would break a page that inserted them as markup.
    hvxtest::WriteAudio(library / "it's <!--<script>alert(1)<\\script> & caf\xC3\xA9.aif",
                        SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 10);
    fixtures::WriteFile(library / "notes.aif", {'h', 'i'});
    page_ = dir_ / "page.html";
    // One run writes both the page and the JSON on standard output, so the two describe the same
    // scan and can be compared entry by entry.
    const auto run = hvxtest::Hvxhost(
        {"scan", "--json", "--html", page_.string(), "--thumbnails", library.string()});
    ASSERT_EQ(run.status, 1) << run.err;  // not every file imports
    document_ = json::parse(run.out);
  }

  fixtures::TempDir dir_;
  fs::path page_;
  json document_;
};

TEST_F(LibraryPage, EveryFileListedAndEachFilterKeepsExactlyItsFiles) {
  // `hash` is the filter as the page reads it from its address; `keeps` states the same rule over
  // the scan's JSON, independently of the page's script.
  struct Filter {
    const char* hash;
    std::function<bool(const json&)> keeps;
  };
  // The order matters: the page answers in the order asked, and the checks at the end take index 3
  // for the truncated file and index 4 for 'sowt'. Add new filters at the end.
  const std::vector<Filter> filters = {
      {"", [](const json&) { return true; }},
      {"verdict:refused", [](const json& f) { return f.at("verdict") == "refused"; }},
      {"verdict:imports", [](const json& f) { return f.at("verdict") == "imports"; }},
      {"verdict:truncated", [](const json& f) { return f.at("verdict") == "truncated"; }},
      {"compression:sowt", [](const json& f) { return f.at("compression") == "sowt"; }},
      {"warning:any", [](const json& f) { return !f.at("headerWarnings").empty(); }},
      {"verdict:imports&search:CAF\xC3\x89",
       [](const json& f) {
         // The search is typed in capitals, with \xC3\x89, while the file's name has the small
         // letter \xC3\xA9. The page must therefore ignore case beyond ASCII too, and apply both
         // conditions together.
         return f.at("verdict") == "imports" &&
                f.at("path").get<std::string>().find("caf\xC3\xA9") != std::string::npos;
       }},
  };
  std::string hash = "selftest=";
  // The address becomes selftest=|verdict:refused|verdict:imports and so on; the first filter is
  // empty, so nothing stands between '=' and the first '|'.
  for (size_t i = 0; i < filters.size(); ++i) hash += (i ? "|" : "") + std::string(filters[i].hash);
  const std::string dom = DumpDom(page_, hash);
  const std::string html = dom.substr(0, dom.find('>'));
  EXPECT_EQ(html.find("data-errors"), std::string::npos) << "a script error on the page: " << html;
  const std::string text = ElementText(dom, "<pre id=\"selftest\"");
  ASSERT_FALSE(text.empty()) << "the page wrote no result: " << dom.substr(0, 2000);
  const json found = json::parse(text);
  EXPECT_TRUE(found.at("errors").empty()) << found.at("errors").dump();

  std::vector<std::string> all;
  for (const json& file : document_.at("files")) all.push_back(file.at("path"));
  // Vectors compare element by element, so the page must also keep the order of the scan.
  EXPECT_EQ(found.at("files").get<std::vector<std::string>>(), all);
  // This must stop the test on a mismatch, since the loop below indexes the results by filter.
  ASSERT_EQ(found.at("results").size(), filters.size());
  for (size_t i = 0; i < filters.size(); ++i) {
    std::vector<std::string> kept;
    for (const json& file : document_.at("files")) {
      if (filters[i].keeps(file)) kept.push_back(file.at("path"));
    }
    const json& result = found.at("results")[i];
    EXPECT_FALSE(kept.empty()) << "a filter that keeps nothing shows little: " << filters[i].hash;
    EXPECT_EQ(result.at("shown").get<std::vector<std::string>>(), kept) << filters[i].hash;
    // A short list is drawn whole.
    EXPECT_EQ(result.at("drawn").get<std::vector<std::string>>(), kept) << filters[i].hash;
    // The mend commands of the files kept, of each that mend can fix.
    std::string commands;
    size_t mendable = 0;
    for (const json& file : document_.at("files")) {
      if (!filters[i].keeps(file) || file.at("mend").is_null()) continue;
      ++mendable;
      commands += (commands.empty() ? "" : "\n") + file.at("mend").at("command").get<std::string>();
    }
    // The expected text has no separator between its parts. With one mendable file kept it reads
    // "Mend commands: 1 of the 1 file shown can be mended", then the command, then "Copy"; with
    // nothing to mend it ends after "mended".
    EXPECT_EQ(result.at("mendCommands"),
              "Mend commands: " + std::to_string(mendable) + " of the " +
                  std::to_string(kept.size()) + (kept.size() == 1 ? " file" : " files") +
                  " shown can be mended" + commands + (commands.empty() ? "" : "Copy"))
        << filters[i].hash;
  }
  // The details of the first file kept: for the 'sowt' file, its reason,
  // chunks and mend command; for the truncated file its header warning.
  const auto details = [&](size_t i) {
    return found.at("results")[i].at("details").get<std::string>();
  };
  const json* sowt = nullptr;
  for (const json& file : document_.at("files")) {
    // `file` refers to an element of `document_` itself, so the pointer stays valid after the
    // loop.
    if (file.at("compression") == "sowt") sowt = &file;
  }
  ASSERT_NE(sowt, nullptr);
  for (const std::string& part :
       {sowt->at("reason").get<std::string>(), sowt->at("mend").at("command").get<std::string>(),
        std::string("Chunks"), std::string("'SSND'")}) {
    EXPECT_NE(details(4).find(part), std::string::npos) << part << " in " << details(4);
  }
  EXPECT_NE(details(3).find("the sound data holds 40"), std::string::npos) << details(3);
}

}  // namespace
