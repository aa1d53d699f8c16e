// hvxhost scan: which files of a sound library a host imports through the
// plug-in, and why not the others.
#include "tools/hvxhost/commands/command.h"
#include "tools/hvxhost/fields/json_frame.h"
#include "tools/hvxhost/output/output_file.h"
#include "tools/hvxhost/output/progress.h"
#include "tools/hvxhost/platform/file_identity.h"
#include "tools/hvxhost/platform/terminal.h"
#include "tools/hvxhost/report/page.h"
#include "tools/hvxhost/report/page_details.h"
#include "tools/hvxhost/scan/report.h"
#include "tools/hvxhost/scan/scan_file.h"
#include "tools/hvxhost/batch/workers.h"
#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/text/path_text.h"
#include "tools/hvxhost/verify/compare.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>
#include <set>

namespace hvxhost {

namespace {

constexpr const char* kUsage =
    "usage: hvxhost scan [--json | --csv] [--html FILE [--thumbnails]] [--verify]\n"
    "                    [--only VERDICT[,VERDICT...]] [-j JOBS] [--timeout SECONDS]\n"
    "                    PATH...\n"
    "Finds the AIFF and AIFF-C files under each folder (by the names .aif, .aiff,\n"
    ".aifc and by their FORM header, so a misnamed file is found too; links to\n"
    "folders are not followed) and the files named, and reads each through the\n"
    "plug-in as a host does: OpenFile, GetFileInfo, ImportAudio of the first and\n"
    "the last frames. For each it tells the verdict (imports, truncated, refused\n"
    "with the plug-in's answer and the reason, unreadable), the format, channels,\n"
    "rate, bits, compression, frames and duration, and what is inconsistent in\n"
    "its header; then a summary by verdict and by compression type ('hvxhost\n"
    "mend' makes copies of refused files that the host takes). Files are read in\n"
    "parallel, each worker a process of its own, so that a file that crashes the\n"
    "plug-in or takes too long costs only itself; on a terminal a progress line\n"
    "shows files done, rate and time left.\n"
    "Exit status: 0 when every file imports, 1 when any does not, 2 bad usage.\n"
    "  --json              one JSON document: files, summary\n"
    "  --csv               one CSV line per file, with a header line\n"
    "  --html FILE         also write the library page: one HTML file that opens in\n"
    "                      any browser, with charts of the summary and every file\n"
    "                      in a table that sorts, filters and searches, with its\n"
    "                      chunks and the mend command that fixes it\n"
    "  --thumbnails        a small waveform of each file that imports, on the page\n"
    "                      (at most 100 blocks of 1024 frames read from each)\n"
    "  --verify            also compare every sample with libsndfile's reading\n"
    "  --only VERDICTS     list only the files of these verdicts (imports,\n"
    "                      truncated, refused, unreadable; e.g. --only\n"
    "                      refused,truncated for the files that need attention);\n"
    "                      the summary, the page and the exit status still count\n"
    "                      every file\n"
    "  -j, --jobs JOBS     worker processes (default: one per core)\n"
    "  --timeout SECONDS   a file that takes longer is ended and listed as timed out\n"
    "                      (default 60; 0: no limit)\n"
    "  --request-frames COUNT  frames per audio request for --verify (default 65536)\n"
    "examples:\n"
    "  hvxhost scan ~/Samples\n"
    "  hvxhost scan --json ~/Samples > library.json\n"
    "  hvxhost scan --only refused,truncated,unreadable ~/Samples\n"
    "  hvxhost scan --html library.html --thumbnails ~/Samples\n"
    "  hvxhost scan --csv --verify take1.aif take2.aif drums/\n";

// A file's record as JSON; for the page, with its details beside.
std::string ScanLine(const Plugin& plugin, const ScanEntry& entry, const ScanOptions& options,
                     bool page, bool thumbnails) {
  // Starts as null and stays so unless the callback runs, which is how the end of the function
  // knows whether there is anything to add.
  nlohmann::ordered_json details;
  AlsoOfTheFile pageDetails;
  // ScanFile is given an empty callback when no page is wanted. With a page, the callback lets
  // PageDetails use the file and the survey that the scan already has, and not read them anew.
  if (page) {
    pageDetails = [&](const ReadableFile& file, const FileSurvey& survey,
                      const ScanRecord& record) {
      details = PageDetails(plugin, entry.path, file, survey, record.verdict == Verdict::Imports,
                            thumbnails);
    };
  }
  nlohmann::ordered_json json = ToJson(ScanFile(plugin, entry, options, pageDetails));
  // Kept under a key of its own, so that the collecting side can take the record and the page's
  // details apart again.
  if (!details.is_null()) json["page"] = std::move(details);
  return json.dump();
}

// How a worker is started: as this program, told what a scan is to find
// out of each file.
std::vector<std::string> WorkerArguments(const std::filesystem::path& plugin,
                                         const ScanOptions& options, bool page, bool thumbnails) {
  // RunScan in the new process parses these again. An option that changes what ScanLine finds must
  // be added here, or worker programs would scan without it; the number of jobs, the time limit
  // and the output format stay with the parent.
  std::vector<std::string> arguments = {
      "scan",           "--worker",         "--plugin",
      PathText(plugin), "--request-frames", std::to_string(options.requestFrames)};
  if (options.verify) arguments.push_back("--verify");
  // The worker is told to gather details but not where the page goes, as only the parent writes
  // it. It also has to be there for --thumbnails, which is refused without a page.
  if (page) arguments.push_back("--page-details");
  if (thumbnails) arguments.push_back("--thumbnails");
  if (Verbose()) arguments.push_back("-v");
  return arguments;
}

// Every entry scanned by the workers, with the progress line and, with -v,
// each verdict as it comes; an entry whose worker was lost is refused for it.
// With `details` (one for each entry), the page's details of each file too.
std::vector<ScanRecord> ScanInWorkers(const Plugin& plugin, const std::vector<ScanEntry>& entries,
                                      const ScanOptions& options, unsigned jobs,
                                      std::chrono::seconds timeout,
                                      std::vector<nlohmann::ordered_json>& details, bool thumbnails,
                                      EarlyWorkers& early) {
  // The size of the list is the signal: RunScan makes it empty when no page is wanted and
  // otherwise one slot for each entry.
  const bool page = !details.empty();
  std::vector<ScanRecord> records(entries.size());
  Progress progress(!Quiet() && StandardErrorIsTerminal(), entries.size(), "files");
  uint64_t done = 0;
  // Shared by collect and lost, which both must fill the record before calling it, since the
  // verbose line is made from it.
  const auto finished = [&](size_t i) {
    ++done;
    if (Verbose()) {
      // Ends the progress line before the verdict is written to the same terminal; the update
      // below brings it back.
      progress.Finish();
      std::cerr << "hvxhost: " << ShowPathText(records[i].path) << ": "
                << VerdictName(records[i].verdict)
                << (records[i].reason.empty() ? "" : ": " + records[i].reason) << "\n";
    }
    progress.Update(done);
  };
  ParallelWork work;
  work.count = entries.size();
  work.workers = jobs;
  // Zero seconds means no limit.
  work.limit = timeout;
  work.workerArguments = WorkerArguments(plugin.path(), options, page, thumbnails);
  // The workers RunScan began to start while the files were still being found. They were given the
  // same options as the arguments above.
  work.early = &early;
  // What a worker program is told about an entry. The worker branch of RunScan reads the same two
  // keys, so both sides must change together.
  work.describe = [&](size_t i) {
    const nlohmann::json item = {{"path", PathText(entries[i].path)},
                                 {"problem", entries[i].problem}};
    // The indent of -1 keeps the item on one line, as the worker takes one item from each line.
    // Bytes that are not valid UTF-8 are replaced, where the default would throw.
    return item.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  };
  // The same function the worker program calls, so a file gives the same line whichever way it is
  // scanned.
  work.run = [&](size_t i) { return ScanLine(plugin, entries[i], options, page, thumbnails); };
  work.collect = [&](size_t i, std::string line) {
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(line);
    records[i] = RecordFromJson(json);
    // The test for a page comes first because without one the list of details is empty and has no
    // slot to write to.
    if (page && json.contains("page")) details[i] = json.at("page");
    finished(i);
  };
  // The record is made here, as none came back. Its details stay null, and WriteScan passes over
  // them.
  work.lost = [&](size_t i, std::string why) {
    records[i].path = PathText(entries[i].path);
    records[i].verdict = Verdict::Refused;
    records[i].reason = why;
    finished(i);
  };
  RunInWorkers(work);
  progress.Finish();
  return records;
}

// The verdicts --only names, each spelled exactly; none: every one.
std::vector<bool> ShownVerdicts(const std::optional<std::string>& text) {
  // Without --only every verdict starts as shown; with it none does, and the loop switches on
  // those it names.
  std::vector<bool> shown(kVerdicts, !text);
  if (!text) return shown;
  size_t at = 0;
  for (;;) {
    // find gives its largest value when no comma is left, and min turns that into the end of the
    // text. For "refused,truncated" the first name ends at 7, the second starts at 8 and ends at
    // 17, the size, where the loop stops.
    const size_t end = std::min(text->find(',', at), text->size());
    const std::string name = text->substr(at, end - at);
    int v = 0;
    while (v < kVerdicts && name != VerdictName(static_cast<Verdict>(v))) ++v;
    // No verdict matched. An empty name, as after a trailing comma, ends up here too.
    if (v == kVerdicts) {
      throw UsageError("--only takes imports, truncated, refused or unreadable, not '" +
                       Printable(name) + "'");
    }
    shown[v] = true;
    if (end == text->size()) return shown;
    at = end + 1;
  }
}

// A folder or file named twice, by any path, is scanned once.
std::vector<std::filesystem::path> NamedOnce(const std::vector<std::string>& arguments) {
  std::vector<std::filesystem::path> roots;
  std::set<FileIdentity> named;
  for (const std::string& argument : arguments) {
    std::filesystem::path root = PathFromArgument(argument);
    const auto identity = IdentityOf(root);
    // The first spelling of a root is kept and later ones for the same file are dropped. A path
    // without an identity is kept too, as there is nothing to compare it by.
    if (!identity || named.insert(*identity).second) roots.push_back(std::move(root));
  }
  return roots;
}

// The page, where one is asked for, then the records of the verdicts shown
// as JSON, CSV or the table.
void WriteScan(std::ostream& out, const Plugin& plugin, const std::vector<ScanRecord>& records,
               const std::vector<nlohmann::ordered_json>& details, const ScanSummary& summary,
               std::optional<OutputFile>& pageFile, const std::vector<bool>& shownVerdicts,
               const ParsedArguments& parsed, bool verify) {
  // Takes an index into the records, not into the list of those shown. Details are merged into the
  // top level of the record, and a lost file, whose details are null, goes out with its record
  // alone.
  const auto fileJson = [&](size_t i) {
    nlohmann::ordered_json json = ToJson(records[i]);
    if (!details.empty() && details[i].is_object()) json.update(details[i]);
    return json;
  };
  // Written from all the records, before --only is applied.
  if (pageFile) {
    nlohmann::ordered_json document = {{"plugin", PluginName(plugin.path())},
                                       {"files", nlohmann::json::array()}};
    for (size_t i = 0; i < records.size(); ++i) document["files"].push_back(fileJson(i));
    document["summary"] = SummaryJson(summary);
    WritePage(pageFile->Stream(), document);
    // Reached only when the page was written without an exception, so a page that failed half way
    // is not committed.
    pageFile->Commit();
  }
  // --only lists fewer files; the summary counts them all.
  std::vector<size_t> shown;
  for (size_t i = 0; i < records.size(); ++i) {
    // Holds indices and not copies. With verdicts imports, refused, refused and --only refused it
    // becomes 1, 2, and the first file listed is record 1.
    if (shownVerdicts[static_cast<int>(records[i].verdict)]) shown.push_back(i);
  }
  if (parsed.Has("json")) {
    WriteJsonDocument(
        out, plugin.path(), shown.size(), [&](size_t i) { return fileJson(shown[i]); },
        SummaryJson(summary));
  } else if (parsed.Has("csv")) {
    PrintScanCsv(out, records, shown);
  } else {
    PrintScanTable(out, records, shown, summary, verify);
  }
}

}  // namespace

// Runs in two roles. Started by a user it finds the files, has them scanned by workers and writes
// the results; started with --worker it only answers the items it is sent. Both go through the
// same option checks, so WorkerArguments must build a command line that passes them.
int RunScan(Arguments args) {
  const auto parsed = ParseCommand(args,
                                   {{"json", 0, false},
                                    {"csv", 0, false},
                                    {"verify", 0, false},
                                    {"jobs", 'j', true},
                                    {"timeout", 0, true},
                                    {"request-frames", 0, true},
                                    {"html", 0, true},
                                    {"thumbnails", 0, false},
                                    {"only", 0, true},
                                    {"page-details", 0, false},
                                    {"worker", 0, false}},
                                   kUsage, 0, SIZE_MAX);
  if (!parsed) return kSuccess;
  // The parser is told that no path is needed because a worker has none, so the check for everyone
  // else is made here.
  if (parsed->positional.empty() && !parsed->Has("worker")) throw UsageError("too few arguments");
  if (parsed->Has("json") && parsed->Has("csv")) throw UsageError("--json or --csv, not both");
  const auto html = parsed->Value("html");
  // A page counts as wanted in the parent by --html and in a worker by --page-details.
  const bool page = html || parsed->Has("page-details");
  const bool thumbnails = parsed->Has("thumbnails");
  if (thumbnails && !page) throw UsageError("--thumbnails goes with --html");
  // Parsed before any file is read, so a misspelt verdict is refused at once and not after a long
  // scan.
  const std::vector<bool> shownVerdicts = ShownVerdicts(parsed->Value("only"));
  ScanOptions options;
  options.verify = parsed->Has("verify");
  if (options.verify && !VerifyAvailable()) {
    throw UsageError("--verify is not available: this build of hvxhost has no libsndfile");
  }
  options.requestFrames = RequestFrames(*parsed);
  unsigned jobs = DefaultWorkers();
  if (auto text = parsed->Value("jobs")) {
    jobs = static_cast<unsigned>(ParseUnsigned(*text, "--jobs", 1, 1024));
  }

  std::chrono::seconds timeout{60};
  if (auto text = parsed->Value("timeout")) {
    timeout = std::chrono::seconds(ParseUnsigned(*text, "--timeout", 0, 86400));
  }

  // Started by a scan to read its files (where workers are programs).
  if (parsed->Has("worker")) {
    const Plugin plugin(PluginPath(*parsed));
    // Each item is one line made by describe in ScanInWorkers, and each answer one line from
    // ScanLine, which collect there takes apart.
    ServeWork([&](const std::string& line) {
      const nlohmann::json item = nlohmann::json::parse(line);
      const ScanEntry entry{PathFromArgument(item.at("path").get<std::string>()),
                            item.at("problem").get<std::string>()};
      return ScanLine(plugin, entry, options, page, thumbnails);
    });
    // A worker succeeds whatever the verdicts are; the parent judges them from the records.
    return kSuccess;
  }

  // The plug-in is loaded first, so that workers started while the files are
  // found (where starting one takes long) load one that loads.
  const Plugin plugin(PluginPath(*parsed));
  // One job without a time limit needs no worker started ahead. As the limit is 60 seconds by
  // default, -j 1 alone does not get here; it takes --timeout 0 as well.
  const bool inProcess = jobs == 1 && timeout.count() == 0;
  // ScanInWorkers keeps only a pointer to this, so it has to live until the scan is over.
  EarlyWorkers early(WorkerArguments(plugin.path(), options, page, thumbnails),
                     inProcess ? 0 : jobs);
  WalkCounts walk;
  // The callback passes on how many files have been found so far, while the walk is still going
  // on.
  const std::vector<ScanEntry> entries = CollectScanEntries(
      NamedOnce(parsed->positional), walk, {}, [&](size_t found) { early.Found(found); });

  // The page's destination is checked before the scan, not after it.
  std::optional<OutputFile> pageFile;
  if (html) {
    OutputRules rules;
    // Every file to be scanned is named as an input, so that the rules can keep the page from
    // being written over one of them.
    for (const ScanEntry& entry : entries) rules.inputs.push_back(entry.path);
    pageFile.emplace(PathFromArgument(*html), rules);
  }
  // One null slot for each entry when a page is wanted, else empty; ScanInWorkers and WriteScan
  // both go by this.
  std::vector<nlohmann::ordered_json> details(page ? entries.size() : 0);
  const std::vector<ScanRecord> records =
      ScanInWorkers(plugin, entries, options, jobs, timeout, details, thumbnails, early);

  const ScanSummary summary = Summarize(records, walk);
  WriteScan(std::cout, plugin, records, details, summary, pageFile, shownVerdicts, *parsed,
            options.verify);
  std::cout.flush();
  // A truncated file counts against the run just as a refused or unreadable one does, and --only
  // has no influence here.
  const bool allImport = summary.byVerdict[static_cast<int>(Verdict::Imports)] == summary.files;
  const bool allIdentical = std::all_of(records.begin(), records.end(), [](const ScanRecord& r) {
    // A record without a comparison does not count against the run; only samples that were
    // compared and differ do.
    return !r.identical || *r.identical;
  });
  return allImport && allIdentical ? kSuccess : kFailure;
}

}  // namespace hvxhost
