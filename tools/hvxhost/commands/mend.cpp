// hvxhost mend: copies of the files the host refuses or misreads, made so
// that the plug-in imports them, with every other chunk kept.
#include "tools/hvxhost/commands/command.h"
#include "tools/hvxhost/fields/json_frame.h"
#include "tools/hvxhost/mend/mend_file.h"
#include "tools/hvxhost/mend/mend_record.h"
#include "tools/hvxhost/output/progress.h"
#include "tools/hvxhost/output/temporary_name.h"
#include "tools/hvxhost/platform/file_identity.h"
#include "tools/hvxhost/platform/name_case.h"
#include "tools/hvxhost/platform/terminal.h"
#include "tools/hvxhost/batch/folder_walk.h"
#include "tools/hvxhost/batch/workers.h"
#include "tools/hvxhost/scan/report.h"
#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/text/path_text.h"

#include <iostream>
#include <map>
#include <system_error>

namespace hvxhost {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: hvxhost mend (-o OUTDIR | --in-place) [OPTIONS] PATH...\n"
    "Writes a copy that the plug-in imports of every AIFF file under the folders\n"
    "and of every file named that the host refuses or misreads, and keeps every\n"
    "other chunk (NAME, AUTH, (c), ANNO, COMT, MARK, INST, APPL, ID3 and the\n"
    "rest) byte for byte in its order. The mends: 'sowt', '42n1' and '23ni'\n"
    "little-endian PCM to big-endian; 'FL32', 'twos', 'in24' and 'in32' given\n"
    "the type the plug-in reads; 'raw ' unsigned to signed 8-bit; 'ulaw'/'ULAW',\n"
    "'alaw'/'ALAW' and 'ima4' expanded to 16-bit PCM, the values libsndfile\n"
    "decodes; the frame count set to the frames the sound data holds; pad bytes,\n"
    "FORM, SSND and other chunk sizes made consistent; markers past the end\n"
    "moved to it; 'fl64'/'FL64' narrowed to 'fl32' only with\n"
    "--lossy-fl64-to-fl32. Each copy is checked before it is kept:\n"
    "its chunks read back against the source's, and its samples imported through\n"
    "the plug-in and compared bit for bit with libsndfile's reading of the source\n"
    "(a build without libsndfile imports the copy and says it did not compare).\n"
    "Files under a folder go to the same place under OUTDIR, files named to\n"
    "OUTDIR itself; files that need nothing are left out. OUTDIR is never read\n"
    "as a source, and nothing there that this run did not write is replaced\n"
    "(--force replaces it, never a source). A file is replaced by --in-place\n"
    "only with its checked copy, renamed over it while it is still the file that\n"
    "was read; it keeps its owner, permissions, extended attributes and ACLs; a\n"
    "file with other names (hard links) is left unless --force.\n"
    "Exit status: 0 when every file is mended or needs nothing, 1 when any cannot\n"
    "be mended, is not written because its place is taken, or failed, 2 bad usage.\n"
    "  -o, --output OUTDIR  the folder the copies go to\n"
    "  --in-place           replace each file with its checked copy\n"
    "  --dry-run            say what would be done; write nothing\n"
    "  --lossy-fl64-to-fl32 narrow 64-bit float to 32-bit float, losing precision\n"
    "  --link-unchanged     put a hard link (or where that fails, a symbolic link)\n"
    "                       to each file that needs nothing under OUTDIR, so that\n"
    "                       OUTDIR holds the whole library\n"
    "  -f, --force          replace what is already in OUTDIR (never a source),\n"
    "                       read-only files, and in place a file with other\n"
    "                       names (hard links)\n"
    "  --json               one JSON document: files, summary\n"
    "  -j, --jobs JOBS      worker processes (default: one per core)\n"
    "examples:\n"
    "  hvxhost mend --dry-run ~/Samples -o ~/Samples-mended\n"
    "  hvxhost mend ~/Samples -o ~/Samples-mended\n"
    "  hvxhost mend --in-place take1.aif take2.aif\n";

// One file and the place of its copy. A job with a problem never reaches MendFile: MendInWorkers
// turns it straight into a record that says it cannot be mended.
struct Job {
  fs::path source;
  fs::path destination;
  std::string problem;  // from the walk, or a clash of destinations
  bool clash = false;   // the problem: another copy goes to the same place
};

// Every file to mend and where its copy goes. OUTDIR is never walked as a
// source, and two copies go to one place where the file system takes their
// names for one.
std::vector<Job> CollectJobs(const std::vector<fs::path>& roots, const std::optional<fs::path>& out,
                             WalkCounts& walk, RunSources& sources) {
  std::vector<Job> jobs;
  // Without an output folder nothing is folded, and destinations are compared as they are spelled.
  const bool folds = out && FoldsCase(*out);
  std::map<fs::path, fs::path> taken;  // destination -> source
  for (const fs::path& root : roots) {
    std::error_code error;
    // is_directory follows links, so the second test takes out a link to a folder. What is found
    // through such a root is placed by its bare file name, like a file named directly.
    const bool folder = fs::is_directory(root, error) && !fs::is_symlink(root, error);
    // The first identity is tested by itself because two empty optionals compare equal: without
    // it, two folders whose identity cannot be had would pass for the same one.
    if (out && fs::is_directory(root, error) && IdentityOf(root) &&
        IdentityOf(root) == IdentityOf(*out)) {
      throw UsageError(ShowPath(*out) + " is the folder " + ShowPath(root) +
                       " itself; its files are replaced only by --in-place");
    }
    // Each root is walked by itself, since the place of a copy depends on the root its source was
    // found under. The output folder is passed along to be left out; in place there is none.
    for (const ScanEntry& entry : CollectScanEntries(
             {root}, walk, out ? std::vector<fs::path>{*out} : std::vector<fs::path>{})) {
      // The destination starts as the source itself, which is what mending in place needs; only an
      // output folder changes it.
      Job job{entry.path, entry.path, entry.problem};
      // Sources with a problem are recorded too, so the rules for replacing files know of every
      // file found and not only of those to be mended.
      sources.Add(entry.path);
      if (out) {
        // With the folder Samples as root and out as output folder, Samples/drums/kick.aif goes to
        // out/drums/kick.aif; the same file named directly goes to out/kick.aif.
        job.destination =
            *out / (folder ? entry.path.lexically_relative(root) : entry.path.filename());
      }
      // Normalising works on the text alone, so that out/./kick.aif and out/kick.aif give one key
      // although neither exists yet.
      const fs::path normal = job.destination.lexically_normal();
      const fs::path key = folds ? FoldedCase(normal) : normal;
      // emplace leaves an existing entry as it is, so the first source keeps the place and later
      // ones get the problem. With a/kick.aif and b/kick.aif both named, the second is reported
      // against a/kick.aif. A problem from the walk is kept, not overwritten by the clash.
      if (const auto [at, fresh] = taken.emplace(key, job.source); !fresh && job.problem.empty()) {
        job.problem =
            "its copy would go where the copy of " + ShowPath(at->second) + " goes" +
            (folds && key != normal ? " (the file system takes the two names for one)" : "");
        job.clash = true;
      }
      jobs.push_back(std::move(job));
    }
  }
  return jobs;
}

// A file that needs nothing, linked into OUTDIR; what stands in its way is
// removed only where the rules let it be replaced.
std::string LinkUnchanged(const Job& job, const DestinationRules& rules, bool& refused) {
  std::error_code error;
  // A destination that already leads to the source, by either kind of link, counts as done, so a
  // second run changes nothing. A destination that does not exist gives false here and goes on.
  if (fs::equivalent(job.source, job.destination, error)) return "";
  if (std::string problem = DestinationProblem(job.source, job.destination, rules);
      !problem.empty()) {
    // Tells the caller that the rules said no, which is recorded as a taken place, and not that
    // linking was tried and failed.
    refused = true;
    return problem;
  }
  // The error of this step and the next is overwritten by the following call. A missing folder or
  // an occupied place shows up when the link is made.
  fs::create_directories(job.destination.parent_path(), error);
  fs::remove(job.destination, error);
  fs::create_hard_link(job.source, job.destination, error);
  if (!error) return "";
  // The target is made absolute because a relative one is resolved from the folder of the link:
  // Samples/a.aif linked from out/ would be looked for at out/Samples/a.aif. A success clears the
  // error of the hard link, so only a failure of both is reported.
  fs::create_symlink(fs::absolute(job.source), job.destination, error);
  return error ? ShowPath(job.destination) + ": cannot link: " + error.message() : "";
}

// Every job mended by the workers, with the progress line; with `link`, a
// file that needs nothing is linked into the output folder.
std::vector<MendRecord> MendInWorkers(const Plugin& plugin, const std::vector<Job>& work,
                                      const MendOptions& options, bool link, unsigned jobs) {
  // One slot for each job, filled by index, so the report keeps the order of the jobs in whatever
  // order they finish.
  std::vector<MendRecord> records(work.size());
  Progress progress(!Quiet() && StandardErrorIsTerminal(), work.size(), "files");
  uint64_t done = 0;
  ParallelWork parallel;
  parallel.count = work.size();
  parallel.workers = jobs;
  // Done by a worker, whose only way back is the returned line: everything the report needs must
  // be in the record's JSON, and changes to captured variables must not be counted on.
  parallel.run = [&](size_t i) {
    const Job& job = work[i];
    MendRecord record;
    if (!job.problem.empty()) {
      record.path = PathText(job.source);
      record.verdict = MendVerdict::Cannot;
      record.reason = job.problem;
      record.placeTaken = job.clash;
    } else {
      record = MendFile(plugin, job.source, job.destination, options);
      // Only a file that needed nothing is linked; a mended one has its copy at the destination,
      // which a link would displace.
      if (link && record.verdict == MendVerdict::Clean) {
        bool refused = false;
        if (const std::string failed = LinkUnchanged(job, options.destination, refused);
            !failed.empty()) {
          // A place the rules protect means the file cannot be done; a link that the file system
          // would not make is a failure.
          record.verdict = refused ? MendVerdict::Cannot : MendVerdict::Failed;
          record.reason = failed;
          record.placeTaken = refused;
        } else {
          record.output = PathText(job.destination);
        }
      }
    }
    return ToJson(record).dump();
  };
  parallel.collect = [&](size_t i, std::string line) {
    // The counterpart of the line run returns, so a field added to the record must be both written
    // and read by its JSON functions.
    records[i] = MendRecordFromJson(nlohmann::json::parse(line));
    progress.Update(++done);
  };
  parallel.lost = [&](size_t i, std::string why) {
    // What the worker was writing when it died.
    RemoveTemporariesOf(work[i].destination);
    std::error_code error;
    // Where the destination is itself a link, unfinished output may lie beside the file it leads
    // to, so the temporaries of that file are removed as well.
    if (fs::is_symlink(work[i].destination, error)) {
      RemoveTemporariesOf(fs::canonical(work[i].destination, error));
    }
    // No line came back for this job, so its record is filled in here. The count still goes up,
    // and the progress reaches its total even when workers die.
    records[i].path = PathText(work[i].source);
    records[i].verdict = MendVerdict::Failed;
    records[i].reason = why;
    progress.Update(++done);
  };
  RunInWorkers(parallel);
  progress.Finish();
  return records;
}

// The records, as JSON or as text with the summary.
void PrintMend(std::ostream& out, const Plugin& plugin, const std::vector<MendRecord>& records,
               const MendSummary& summary, const WalkCounts& walk, bool json) {
  // JSON lists every record; the quiet and verbose settings thin out only the text below.
  if (json) {
    WriteJsonDocument(
        out, plugin.path(), records.size(), [&](size_t i) { return ToJson(records[i]); },
        ToJson(summary));
    return;
  }
  for (const MendRecord& record : records) {
    const bool wrong =
        record.verdict == MendVerdict::Cannot || record.verdict == MendVerdict::Failed;
    // Files that went wrong are always shown. The others are left out when quiet, and those that
    // needed nothing appear only when verbose and not quiet.
    if (wrong || (!Quiet() && (record.verdict != MendVerdict::Clean || Verbose())))
      WriteText(out, record, summary.dryRun, Verbose());
  }
  PrintLeftovers(out, walk);
  WriteText(out, summary);
}

}  // namespace

// Collects all the jobs first, then mends them, then reports. The order matters: the rules for
// replacing files need the full list of sources before the first copy is written.
int RunMend(Arguments args) {
  const auto parsed = ParseCommand(args,
                                   {{"output", 'o', true},
                                    {"in-place", 0, false},
                                    {"dry-run", 0, false},
                                    {"lossy-fl64-to-fl32", 0, false},
                                    {"link-unchanged", 0, false},
                                    {"force", 'f', false},
                                    {"json", 0, false},
                                    {"jobs", 'j', true}},
                                   kUsage, 1, SIZE_MAX);
  if (!parsed) return kSuccess;
  const bool inPlace = parsed->Has("in-place");
  // Equal when both are given and when neither is, so one comparison refuses both cases.
  if (inPlace == parsed->Has("output")) throw UsageError("-o OUTDIR or --in-place, one of them");
  if (inPlace && parsed->Has("link-unchanged")) {
    throw UsageError("--link-unchanged goes with -o OUTDIR");
  }
  // Left empty for mending in place; CollectJobs goes by this to tell the two ways of working
  // apart.
  std::optional<fs::path> out;
  if (!inPlace) out = OutputPath(*parsed);
  MendOptions options;
  options.allowLossy = parsed->Has("lossy-fl64-to-fl32");
  options.dryRun = parsed->Has("dry-run");
  options.force = parsed->Has("force");
  // A dry run must write nothing, so linking is switched off here and the workers need not ask
  // again.
  const bool link = parsed->Has("link-unchanged") && !options.dryRun;
  unsigned jobs = DefaultWorkers();
  if (auto text = parsed->Value("jobs")) {
    // The range keeps the value well inside an unsigned int, so the cast loses nothing, and rules
    // out zero workers.
    jobs = static_cast<unsigned>(ParseUnsigned(*text, "--jobs", 1, 1024));
  }

  std::vector<fs::path> roots;
  for (const std::string& argument : parsed->positional)
    roots.push_back(PathFromArgument(argument));
  WalkCounts walk;
  options.destination.force = options.force;
  // The rules for destinations have their own copy of these settings, since LinkUnchanged is given
  // the rules and not the command line.
  options.destination.inPlace = inPlace;
  // Also fills the rules' list of sources, through the last argument. MendInWorkers must come
  // after it.
  const std::vector<Job> work = CollectJobs(roots, out, walk, options.destination.sources);

  // Loaded after the jobs are collected, so a clash between the output folder and a root is
  // reported without loading the plug-in.
  const Plugin plugin(PluginPath(*parsed));
  const std::vector<MendRecord> records = MendInWorkers(plugin, work, options, link, jobs);

  const MendSummary summary = Summarize(records, options.dryRun);
  PrintMend(std::cout, plugin, records, summary, walk, parsed->Has("json"));
  std::cout.flush();
  // Only these two verdicts make the run fail; files that were mended and files that needed
  // nothing both count as well.
  const bool allWell = summary.byVerdict[static_cast<int>(MendVerdict::Cannot)] == 0 &&
                       summary.byVerdict[static_cast<int>(MendVerdict::Failed)] == 0;
  return allWell ? kSuccess : kFailure;
}

}  // namespace hvxhost
