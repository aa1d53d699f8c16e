#include "tools/hvxhost/mend/mend_file.h"

#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/file/file_stream.h"
#include "tools/hvxhost/file/survey.h"
#include "tools/hvxhost/host_view/verdict.h"
#include "tools/hvxhost/mend/mend_check.h"
#include "tools/hvxhost/mend/mend_write.h"
#include "tools/hvxhost/output/output_file.h"
#include "tools/hvxhost/platform/file_identity.h"
#include "tools/hvxhost/platform/readable_file.h"
#include "tools/hvxhost/text/path_text.h"

#include <cerrno>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>

namespace hvxhost {

namespace fs = std::filesystem;

namespace {

// The copy written as `plan` says, checked, and kept in place of
// `destination`; how it was checked. Throws where it fails, and then keeps
// nothing: the output removes its temporary file.
// `checked` holds the source open to the commit, but not past it: Windows
// renames nothing over an open file; `read` is the source as it was read.
std::string WriteAndCheck(const Plugin& plugin, const fs::path& source, const fs::path& destination,
                          std::optional<ReadableFile>& checked, std::unique_ptr<std::istream>& in,
                          std::optional<SourceState> read, const MendPlan& plan, bool imported,
                          const MendOptions& options) {
  if (destination.has_parent_path()) fs::create_directories(destination.parent_path());
  OutputRules rules;
  rules.force = options.force;
  rules.noReplace = !options.destination.inPlace && !options.destination.force;
  if (destination != source) rules.inputs = {source};
  OutputFile output(destination, rules);
  const fs::path copyPath = output.WriterPath();
  // The copy is opened once, written, and read back through the same stream.
  std::fstream copy(copyPath, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
  errno = 0;
  WriteMend(*in, plan, copy);
  copy.flush();
  if (!copy) {
    throw Failure(ShowPath(destination) + ": cannot write" +
                  (errno != 0 ? ": " + std::generic_category().message(errno) : ""));
  }
  // The copy's FORM chunk is surveyed once, for both of its checks; the
  // bytes after it are the source's.
  const HeaderSurvey made = SurveyHeader(copy, fs::file_size(copyPath) - plan.afterForm);
  const std::string chunks = CompareChunks(*in, plan, copy, made);
  if (!chunks.empty()) throw Failure("the copy failed its check: " + chunks);
  const bool copiedSoundBytes = CopiedSoundBytes(source, *in, plan, copy, made);
  // Windows opens no file for the plug-in that is still open for writing.
  copy.clear();
  copy.close();
  if (!copy) throw Failure(ShowPath(destination) + ": cannot write");
  std::string check;
  try {
    check = CheckSound(plugin, source, copyPath, plan, imported, copiedSoundBytes,
                       options.requestFrames);
  } catch (const Failure& failure) {
    // The copy is named as such, not by its temporary name.
    const std::string text = failure.what();
    const std::string without = WithoutPath(text, PathText(copyPath));
    throw Failure(without != text ? "the copy: " + without : text);
  }
  // The volume of the source as it was read, asked only now that its copy
  // is to be put in place, while it is still held.
  const auto held = IdentityOf(checked->reach());
  if (read && held) {
    read->identity.volume = held->volume;
  } else {
    read.reset();
  }
  // Windows renames no file that is open, the source included.
  in.reset();
  checked.reset();
  PauseForTest(source);
  if (!read || StateOf(source) != read) throw Failure("changed while it was mended");
  output.Commit();
  return check;
}

}  // namespace

MendRecord MendFile(const Plugin& plugin, const fs::path& source, const fs::path& destination,
                    const MendOptions& options) {
  MendRecord record;
  record.path = PathText(source);
  try {
    // The source is opened once for its survey, its copy and the plug-in's
    // reading, which takes that open as a host's file service may.
    std::optional<ReadableFile> checked(std::in_place, source, FileUse::Read);
    errno = 0;
    std::unique_ptr<std::istream> in;
    if (checked->readable()) {
      in = std::make_unique<FileStream>(*checked);
    } else if (checked->problem().empty()) {
      // Where the reading open was refused, opening by name says why.
      in = std::make_unique<std::ifstream>(checked->reach(), std::ios::binary);
    }
    if (!checked->problem().empty() || !*in) {
      record.verdict = MendVerdict::Cannot;
      record.reason = !checked->problem().empty() ? checked->problem()
                      : errno != 0                ? std::generic_category().message(errno)
                                                  : "cannot be opened";
      return record;
    }
    const std::optional<SourceState> read = StateOf(*checked);
    const FileSurvey surveyed = SurveyStream(*in, checked->size());
    const Judgement judgement = Judge(surveyed.header, ReadAsHost(plugin, source, *checked));
    if (judgement.verdict == Verdict::Unreadable) {
      record.verdict = MendVerdict::Cannot;
      record.reason = judgement.reason;
      return record;
    }
    const HeaderSurvey& survey = surveyed.bytes;
    for (const HeaderWarning& warning : survey.warnings) record.warnings.push_back(warning.text);
    const MendPlan plan = PlanMend(survey, *in, options);
    // A file the host imports needs nothing where its plan cannot mend it.
    const bool imported = judgement.verdict == Verdict::Imports;
    if (!plan.cannot.empty() || plan.steps.empty()) {
      record.verdict = imported ? MendVerdict::Clean : MendVerdict::Cannot;
      // What a file that is no AIFF is, as scan says it.
      record.reason = imported                              ? ""
                      : !plan.cannot.empty() && survey.aiff ? plan.cannot
                                                            : judgement.reason;
      return record;
    }
    record.steps = plan.steps;
    if (const std::string refused = DestinationProblem(source, destination, options.destination);
        !refused.empty()) {
      record.verdict = MendVerdict::Cannot;
      record.reason = refused;
      record.placeTaken = true;
      return record;
    }
    if (options.dryRun) {
      record.verdict = MendVerdict::Mended;
      record.output = PathText(destination);
      record.reason = "not written (--dry-run)";
      return record;
    }
    record.reason =
        WriteAndCheck(plugin, source, destination, checked, in, read, plan, imported, options);
    record.verdict = MendVerdict::Mended;
    record.output = PathText(destination);
  } catch (const std::exception& failure) {
    // Nothing was kept: the output removes its temporary file.
    record.verdict = MendVerdict::Failed;
    record.reason = WithoutPath(Printable(failure.what()), record.path);
  }
  return record;
}

}  // namespace hvxhost
