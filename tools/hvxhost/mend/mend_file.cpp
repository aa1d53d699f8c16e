#include "tools/hvxhost/mend/mend_file.h"

#include "aiff/aiff_layout.h"
#include "aiff/big_endian.h"
#include "tools/hvxhost/output/output_file.h"
#include "tools/hvxhost/platform/readable_file.h"
#include "tools/hvxhost/reading/audio_stream.h"
#include "tools/hvxhost/reading/file_header.h"
#include "tools/hvxhost/reading/markers.h"
#include "tools/hvxhost/scan/scan_file.h"
#include "tools/hvxhost/text/errors.h"
#include "tools/hvxhost/text/json_name.h"
#include "tools/hvxhost/text/names.h"
#include "tools/hvxhost/text/path_text.h"
#include "tools/hvxhost/verify/compare.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>

namespace hvxhost {

// The byte helpers and names of the chunk layer.
using namespace aiff;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr const char* kVerdictNames[] = {"mended", "clean", "cannot", "failed"};
// Sound data is converted a piece at a time, so no file is held whole.
constexpr uint64_t kPieceBytes = 1 << 20;
constexpr uint32_t kMark = FourCC("MARK");

Bytes ReadBytes(std::istream& in, uint64_t offset, uint64_t count) {
  Bytes bytes(static_cast<size_t>(count));
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
  if (in.gcount() != static_cast<std::streamsize>(count)) {
    throw Failure("cannot read " + std::to_string(count) + " bytes at " + std::to_string(offset));
  }
  return bytes;
}

// Whether `count` bytes of `a` at `aStart` equal those of `b` at `bStart`.
bool SameBytes(std::istream& a, uint64_t aStart, std::istream& b, uint64_t bStart, uint64_t count) {
  for (uint64_t at = 0; at < count; at += kPieceBytes) {
    const uint64_t piece = std::min(kPieceBytes, count - at);
    if (ReadBytes(a, aStart + at, piece) != ReadBytes(b, bStart + at, piece)) return false;
  }
  return true;
}

void Write(std::ostream& out, const Bytes& bytes) {
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// `count` bytes from `in` at `offset` onto `out`, a piece at a time.
void CopyBytes(std::istream& in, uint64_t offset, uint64_t count, std::ostream& out) {
  for (uint64_t at = 0; at < count; at += kPieceBytes) {
    Write(out, ReadBytes(in, offset + at, std::min(kPieceBytes, count - at)));
  }
}

void WriteHeader(std::ostream& out, uint32_t id, uint32_t size) {
  Bytes header(8);
  putBe32(header.data(), id);
  putBe32(header.data() + 4, size);
  Write(out, header);
}

void WritePad(std::ostream& out, uint64_t size) {
  if (size & 1u) out.put('\0');
}

std::string Quoted(uint32_t id) { return "'" + Printable(FourCharCode(id)) + "'"; }

std::string Join(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

// Marker positions past `frames` moved to it, the end of the sound; the
// count of markers moved.
int ClampMarkers(Bytes& data, uint64_t frames) {
  int moved = 0;
  ForEachMarker(data.data(), data.size(), [&](const StoredMarker& marker) {
    if (marker.position > frames) {
      putBe32(&data[marker.at + mark::kPosition], static_cast<uint32_t>(frames));
      ++moved;
    }
  });
  return moved;
}

// The COMM chunk's data for the copy: the source's bytes with the new frame
// count, and where the sample format changes, its new width, type and name.
Bytes CommData(std::istream& source, const MendPlan& plan) {
  const SurveyChunk& comm = plan.survey.chunks[*plan.survey.comm];
  Bytes data = ReadBytes(source, comm.dataStart(), comm.held);
  putBe32(&data[aiff::comm::kNumSampleFrames - 8], static_cast<uint32_t>(plan.frames));
  if (plan.sound.compressionType == plan.survey.common.compressionType) return data;
  data.resize(aiff::comm::kPlainCkSize);
  putBe16(&data[aiff::comm::kSampleSize - 8], static_cast<uint16_t>(plan.sound.sampleSize));
  data.resize(aiff::comm::kPlainCkSize + 4);
  putBe32(&data[aiff::comm::kPlainCkSize], plan.sound.compressionType);
  const std::string& name = plan.sound.compressionName;
  data.push_back(static_cast<uint8_t>(name.size()));
  data.insert(data.end(), name.begin(), name.end());
  // A Pascal string fills an even count of bytes, its count byte included.
  if ((name.size() + 1) % 2 != 0) data.push_back(0);
  return data;
}

bool Skipped(const MendPlan& plan, size_t index) {
  return std::find(plan.leftOut.begin(), plan.leftOut.end(), index) != plan.leftOut.end();
}

void Step(MendPlan& plan, std::string kind, std::string detail) {
  plan.steps.push_back({std::move(kind), std::move(detail)});
}

std::string CommFaultText(aiff::CommFault fault, const aiff::CommChunk& comm) {
  switch (fault) {
    case aiff::CommFault::None:
      return "";
    case aiff::CommFault::TooShort:
      return "COMM chunk too short (" + std::to_string(comm.ckSize) + " bytes)";
    case aiff::CommFault::TooLarge:
      return "COMM chunk larger than any real one (" + std::to_string(comm.ckSize) + " bytes)";
    case aiff::CommFault::CutShort:
      return "COMM chunk cut short by the end of the file";
    case aiff::CommFault::NoChannels:
      return "COMM says " + std::to_string(comm.numChannels) + " channels";
    case aiff::CommFault::NoSampleBits:
      return "COMM says " + std::to_string(comm.sampleSize) + "-bit samples";
  }
  return "";
}

// Why a file cannot be mended, or the steps that mend it.
void Plan(std::istream& source, MendPlan& plan, const MendOptions& options) {
  const HeaderSurvey& survey = plan.survey;
  if (!survey.aiff) {
    plan.cannot = "not an AIFF file";
    return;
  }
  if (!survey.comm) {
    plan.cannot = "no COMM chunk: nothing says how the samples are stored";
    return;
  }
  if (survey.commFault != aiff::CommFault::None) {
    plan.cannot = CommFaultText(survey.commFault, survey.common);
    return;
  }
  const aiff::CommChunk& comm = survey.common;
  if (!survey.ssnd) {
    if (comm.numSampleFrames != 0) plan.cannot = "no sound data (no SSND chunk)";
    return;
  }
  if (survey.trailingAt) {
    plan.cannot = std::to_string(survey.fileSize - *survey.trailingAt) + " bytes at " +
                  std::to_string(*survey.trailingAt) +
                  " are no chunk, and nothing here knows what they hold";
    return;
  }
  const auto sound = PlanSound(survey.formType, comm);
  if (!sound) {
    plan.cannot =
        "compression " + DescribeCompression(comm.compressionType) + ": nothing here decodes it";
    return;
  }
  plan.sound = *sound;
  if (sound->lossy && !options.allowLossy) {
    plan.cannot = "compression " + DescribeCompression(comm.compressionType) +
                  ": the plug-in reads 32-bit float, and narrowing loses precision "
                  "(--lossy-fl64-to-fl32 narrows it)";
    return;
  }
  const std::string type = Quoted(comm.compressionType);
  if (sound->mend != SoundMend::None) {
    Step(plan, type + " " + SoundMendName(sound->mend),
         type + " " + SoundMendName(sound->mend) +
             (sound->compressionType != comm.compressionType
                  ? ", stored as " + Quoted(sound->compressionType)
                  : std::string()));
  }
  plan.packets = survey.soundBytes / sound->source.packetBytes;
  plan.frames = plan.packets * sound->source.packetFrames;
  // Writers of packets disagree on what the frame count counts (frames,
  // packets, packets of every channel); libsndfile goes by the packets.
  const bool countsPackets = sound->source.packetFrames > 1;
  if (plan.frames != comm.numSampleFrames && !countsPackets) {
    if (plan.frames == 0) {
      plan.cannot = "the sound data holds no whole frame of the " +
                    std::to_string(comm.numSampleFrames) + " COMM names";
      return;
    }
    Step(plan, "frame count",
         "frame count " + std::to_string(comm.numSampleFrames) + " to " +
             std::to_string(plan.frames) + ", the frames the sound data holds");
  }
  const uint64_t soundBytes = plan.frames * sound->frameBytes;
  if (soundBytes + 8 > 0xFFFFFFFFu - survey.fileSize) {
    plan.cannot = "the copy would not fit the 4 GiB of an AIFF file";
    return;
  }

  std::vector<std::string> pads;
  std::vector<std::string> cut;
  for (size_t i = 0; i < survey.chunks.size(); ++i) {
    const SurveyChunk& chunk = survey.chunks[i];
    const std::string where = Quoted(chunk.id) + " at " + std::to_string(chunk.offset);
    if ((chunk.id == aiff::kComm && i != *survey.comm) ||
        (chunk.id == aiff::kSsnd && i != *survey.ssnd)) {
      const SurveyChunk& first =
          survey.chunks[chunk.id == aiff::kComm ? *survey.comm : *survey.ssnd];
      if (chunk.held != first.held ||
          !SameBytes(source, chunk.dataStart(), source, first.dataStart(), chunk.held)) {
        plan.cannot = "two " + Quoted(chunk.id) + " chunks that disagree, at " +
                      std::to_string(first.offset) + " and " + std::to_string(chunk.offset) +
                      ": the host reads the first, libsndfile the last, and which is right "
                      "cannot be told";
        return;
      }
      plan.leftOut.push_back(i);
      Step(plan, "second chunk left out",
           "a second " + where + ", the same as the first, left out");
      continue;
    }
    // The last chunk's missing pad byte costs no reader anything; the copy
    // gets it all the same.
    if (chunk.padMissing && i + 1 < survey.chunks.size()) pads.push_back(where);
    if (chunk.held < chunk.ckSize && i != *survey.ssnd) {
      cut.push_back(where + " to the " + std::to_string(chunk.held) + " bytes the file holds");
    }
  }
  // The copy's SSND size is set whenever it is written; it is listed when the
  // source's was not that of its own sound data (a size past the end, a
  // part of a frame).
  const SurveyChunk& ssnd = survey.chunks[*survey.ssnd];
  const uint64_t ssndHeld =
      8 + uint64_t{survey.ssndOffset} + plan.packets * sound->source.packetBytes;
  if (ssnd.ckSize != ssndHeld && (!plan.steps.empty() || !pads.empty() || !cut.empty())) {
    cut.push_back(Quoted(ssnd.id) + " at " + std::to_string(ssnd.offset) + " from " +
                  std::to_string(ssnd.ckSize) + " to " + std::to_string(soundBytes + 8));
  }
  if (!pads.empty()) Step(plan, "pad bytes", "pad byte added after " + Join(pads));
  if (!cut.empty()) Step(plan, "chunk sizes", "size of " + Join(cut));
  for (size_t i = 0; i < survey.chunks.size(); ++i) {
    const SurveyChunk& chunk = survey.chunks[i];
    if (chunk.id != kMark || Skipped(plan, i)) continue;
    Bytes data = ReadBytes(source, chunk.dataStart(), chunk.held);
    if (const int moved = ClampMarkers(data, plan.frames); moved > 0) {
      plan.clampMarkers = true;
      Step(plan, "markers",
           std::to_string(moved) + (moved == 1 ? " marker" : " markers") +
               " past the last frame moved to the end (frame " + std::to_string(plan.frames) + ")");
    }
    break;
  }
  if (uint64_t{survey.formSize} + 8 != survey.fileSize) {
    Step(plan, "FORM size",
         "FORM size " + std::to_string(survey.formSize) + " set to the bytes that follow it");
  }
  if (!plan.steps.empty() && (survey.ssndOffset != 0 || survey.ssndBlockSize != 0)) {
    Step(plan, "SSND offset",
         "SSND offset " + std::to_string(survey.ssndOffset) + " and block size " +
             std::to_string(survey.ssndBlockSize) + " set to 0");
  }
}

std::string WarningTexts(const HeaderSurvey& survey) {
  std::vector<std::string> texts;
  for (const HeaderWarning& warning : survey.warnings) {
    if (warning.kind != "ssnd-offset") texts.push_back(warning.text);
  }
  return Join(texts);
}

// The copy imported through the plug-in, every frame of it.
std::string ImportCheck(const Plugin& plugin, const fs::path& copy, const MendPlan& plan,
                        uint32_t requestFrames) {
  ImportedFile file(plugin, copy);
  const FileInfo info = file.GetFileInfo();
  if (static_cast<uint64_t>(info.frames) != plan.frames) {
    throw Failure("the plug-in reads " + std::to_string(info.frames) + " frames of the copy, not " +
                  std::to_string(plan.frames));
  }
  ReadPlan read = WholeFile(info);
  read.requestFrames = requestFrames;
  ReadAudio(file, read, [](const ChannelBuffers&, uint32_t) {});
  return "imported through the plug-in, " + std::to_string(plan.frames) +
         " frames (not compared with libsndfile: this build has none)";
}

// The copy's sound data byte for byte the source's: a mend that moves the
// samples without changing them.
bool SameSoundBytes(std::istream& source, const MendPlan& plan, std::istream& copy) {
  if (plan.sound.mend != SoundMend::None && plan.sound.mend != SoundMend::Relabel) return false;
  copy.clear();
  copy.seekg(0, std::ios::end);
  const auto copySize = static_cast<uint64_t>(copy.tellg());
  const HeaderSurvey made = SurveyHeader(copy, copySize);
  const uint64_t bytes = plan.frames * plan.sound.frameBytes;
  if (made.soundBytes != bytes) return false;
  return SameBytes(source, plan.survey.soundStart, copy, made.soundStart, bytes);
}

// The copy's samples against the source's: bit for bit against libsndfile's
// reading of the source where the build has libsndfile, else imported.
std::string CheckSound(const Plugin& plugin, const fs::path& source, const fs::path& copyPath,
                       const MendPlan& plan, std::istream& in, std::istream& copy,
                       uint32_t requestFrames) {
  if (!VerifyAvailable()) return ImportCheck(plugin, copyPath, plan, requestFrames);
  bool same = false;
  if (LibsndfileReads(source.string()) || !SameSoundBytes(in, plan, copy)) {
    const std::string check =
        VerifyWithLibsndfile(plugin, copyPath.string(), requestFrames, same, source.string());
    if (!same) throw Failure("the copy differs from libsndfile's reading of the source: " + check);
    return "checked against libsndfile's reading of the source: " + check;
  }
  // libsndfile loses its way in the source's header (a missing pad byte), so
  // the copy is checked by its sound bytes, which are the source's.
  const std::string check = VerifyWithLibsndfile(plugin, copyPath.string(), requestFrames, same);
  if (!same) throw Failure("the plug-in and libsndfile read the copy differently: " + check);
  return "libsndfile cannot read the source; the copy's sound data is the source's byte for "
         "byte, and libsndfile's reading of the copy against the plug-in's: " +
         check;
}

}  // namespace

const char* MendVerdictName(MendVerdict verdict) {
  return kVerdictNames[static_cast<int>(verdict)];
}

MendPlan PlanMend(const HeaderSurvey& survey, std::istream& source, const MendOptions& options) {
  MendPlan plan;
  plan.survey = survey;
  Plan(source, plan, options);
  if (!plan.cannot.empty()) plan.steps.clear();
  return plan;
}

void WriteMend(std::istream& source, const MendPlan& plan, std::ostream& out) {
  const HeaderSurvey& survey = plan.survey;
  Bytes form(aiff::form::kSize);
  putBe32(form.data(), aiff::kForm);
  putBe32(form.data() + aiff::form::kFormType, plan.sound.formType);
  Write(out, form);
  uint64_t written = form.size();
  for (size_t i = 0; i < survey.chunks.size(); ++i) {
    if (Skipped(plan, i)) continue;
    const SurveyChunk& chunk = survey.chunks[i];
    if (i == *survey.comm) {
      const Bytes data = CommData(source, plan);
      WriteHeader(out, chunk.id, static_cast<uint32_t>(data.size()));
      Write(out, data);
      WritePad(out, data.size());
      written += 8 + data.size() + (data.size() & 1u);
    } else if (i == *survey.ssnd) {
      const uint64_t bytes = plan.frames * plan.sound.frameBytes;
      WriteHeader(out, chunk.id, static_cast<uint32_t>(bytes + 8));
      Write(out, Bytes(8, 0));  // offset and block size
      const uint64_t perPiece = std::max<uint64_t>(1, kPieceBytes / plan.sound.source.packetBytes);
      Bytes converted;
      for (uint64_t p = 0; p < plan.packets; p += perPiece) {
        const uint64_t count = std::min(perPiece, plan.packets - p);
        const Bytes in = ReadBytes(source, survey.soundStart + p * plan.sound.source.packetBytes,
                                   count * plan.sound.source.packetBytes);
        ConvertSound(plan.sound, in.data(), count, converted);
        Write(out, converted);
      }
      WritePad(out, bytes);
      written += 16 + bytes + (bytes & 1u);
    } else {
      WriteHeader(out, chunk.id, static_cast<uint32_t>(chunk.held));
      if (chunk.id == kMark && plan.clampMarkers) {
        Bytes data = ReadBytes(source, chunk.dataStart(), chunk.held);
        ClampMarkers(data, plan.frames);
        Write(out, data);
      } else {
        CopyBytes(source, chunk.dataStart(), chunk.held, out);
      }
      WritePad(out, chunk.held);
      written += 8 + chunk.held + (chunk.held & 1u);
    }
  }
  Bytes size(4);
  putBe32(size.data(), static_cast<uint32_t>(written - 8));
  out.seekp(aiff::form::kCkSize);
  Write(out, size);
}

std::string CompareChunks(std::istream& source, const MendPlan& plan, std::istream& copy,
                          uint64_t copySize) {
  const HeaderSurvey made = SurveyHeader(copy, copySize);
  if (const std::string warnings = WarningTexts(made); !warnings.empty()) {
    return "the copy's header: " + warnings;
  }
  std::vector<size_t> kept;
  for (size_t i = 0; i < plan.survey.chunks.size(); ++i) {
    if (!Skipped(plan, i)) kept.push_back(i);
  }
  if (made.chunks.size() != kept.size()) {
    return "the copy has " + std::to_string(made.chunks.size()) + " chunks, not " +
           std::to_string(kept.size());
  }
  for (size_t k = 0; k < kept.size(); ++k) {
    const SurveyChunk& was = plan.survey.chunks[kept[k]];
    const SurveyChunk& is = made.chunks[k];
    if (was.id != is.id) {
      return "chunk " + std::to_string(k + 1) + " of the copy is " + Quoted(is.id) + ", not " +
             Quoted(was.id);
    }
    // COMM and SSND are what the mend rewrites; the import checks them.
    if (kept[k] == *plan.survey.comm || kept[k] == *plan.survey.ssnd) continue;
    if (was.id == kMark && plan.clampMarkers) continue;
    if (is.ckSize != was.held ||
        !SameBytes(source, was.dataStart(), copy, is.dataStart(), was.held)) {
      return "chunk " + Quoted(was.id) + " at " + std::to_string(was.offset) +
             " is not the same in the copy";
    }
  }
  return "";
}

nlohmann::ordered_json ToJson(const MendRecord& record) {
  nlohmann::ordered_json steps = nlohmann::ordered_json::array();
  for (const MendStep& step : record.steps) {
    steps.push_back({{"kind", step.kind}, {"detail", step.detail}});
  }
  nlohmann::ordered_json json;
  PutName(json, "path", record.path);
  json["verdict"] = MendVerdictName(record.verdict);
  if (record.output.empty()) {
    json["output"] = nullptr;
    json["outputBytes"] = nullptr;
  } else {
    PutName(json, "output", record.output);
  }
  json["mends"] = steps;
  json["reason"] = record.reason;
  json["warnings"] = record.warnings;
  return json;
}

MendRecord MendRecordFromJson(const nlohmann::json& json) {
  MendRecord record;
  record.path = TakeName(json, "path");
  const std::string verdict = json.at("verdict").get<std::string>();
  for (int v = 0; v < 4; ++v) {
    if (verdict == kVerdictNames[v]) record.verdict = static_cast<MendVerdict>(v);
  }
  if (!json.at("output").is_null()) record.output = TakeName(json, "output");
  for (const auto& step : json.at("mends")) {
    record.steps.push_back(
        {step.at("kind").get<std::string>(), step.at("detail").get<std::string>()});
  }
  record.reason = json.at("reason").get<std::string>();
  record.warnings = json.at("warnings").get<std::vector<std::string>>();
  return record;
}

MendRecord MendFile(const Plugin& plugin, const fs::path& source, const fs::path& destination,
                    const MendOptions& options) {
  MendRecord record;
  record.path = PathText(source);
  try {
    const ScanRecord scan = ScanFile(plugin, ScanEntry{source, ""}, ScanOptions{});
    if (scan.verdict == Verdict::Unreadable) {
      record.verdict = MendVerdict::Cannot;
      record.reason = scan.reason;
      return record;
    }
    // Held open to the commit, but not past it: Windows renames nothing over
    // an open file.
    std::optional<ReadableFile> checked(std::in_place, source);
    if (!checked->problem().empty()) throw Failure(checked->problem());
    std::ifstream in(checked->reach(), std::ios::binary);
    const uint64_t size = checked->size();
    if (!in) throw Failure("cannot be read");
    const std::optional<SourceState> read = StateOf(checked->reach());
    const HeaderSurvey survey = SurveyHeader(in, size);
    for (const HeaderWarning& warning : survey.warnings) record.warnings.push_back(warning.text);
    const MendPlan plan = PlanMend(survey, in, options);
    if (!plan.cannot.empty() || plan.steps.empty()) {
      const bool imports = scan.verdict == Verdict::Imports && plan.cannot.empty();
      record.verdict = imports ? MendVerdict::Clean : MendVerdict::Cannot;
      // What a file that is no AIFF is, as scan says it.
      record.reason = !plan.cannot.empty() && survey.aiff ? plan.cannot
                      : imports                           ? ""
                                                          : scan.reason;
      return record;
    }
    record.steps = plan.steps;
    if (const std::string refused = DestinationProblem(source, destination, options.destination);
        !refused.empty()) {
      record.verdict = MendVerdict::Cannot;
      record.reason = refused;
      return record;
    }
    if (options.dryRun) {
      record.verdict = MendVerdict::Mended;
      record.output = PathText(destination);
      record.reason = "not written (--dry-run)";
      return record;
    }
    if (destination.has_parent_path()) fs::create_directories(destination.parent_path());
    OutputRules rules;
    rules.force = options.force;
    rules.noReplace = !options.destination.inPlace && !options.destination.force;
    if (destination != source) rules.inputs = {source};
    OutputFile output(destination, rules);
    const fs::path copyPath = output.WriterPath();
    {
      std::ofstream copy(copyPath, std::ios::binary | std::ios::trunc);
      errno = 0;
      WriteMend(in, plan, copy);
      copy.close();
      if (!copy) {
        throw Failure(ShowPath(destination) + ": cannot write" +
                      (errno != 0 ? ": " + std::generic_category().message(errno) : ""));
      }
    }
    std::ifstream copy(copyPath, std::ios::binary);
    const std::string chunks = CompareChunks(in, plan, copy, fs::file_size(copyPath));
    if (!chunks.empty()) throw Failure("the copy failed its check: " + chunks);
    std::string check;
    try {
      check = CheckSound(plugin, source, copyPath, plan, in, copy, options.requestFrames);
    } catch (const Failure& failure) {
      // The copy is named as such, not by its temporary name.
      std::string text = failure.what();
      const std::string temporary = ShowPath(copyPath) + ": ";
      if (text.rfind(temporary, 0) == 0) text = "the copy: " + text.substr(temporary.size());
      throw Failure(text);
    }
    // Windows renames no file that is open, the source included.
    copy.close();
    in.close();
    checked.reset();
    PauseForTest(source);
    if (!read || StateOf(source) != read) throw Failure("changed while it was mended");
    output.Commit();
    record.verdict = MendVerdict::Mended;
    record.output = PathText(destination);
    record.reason = check;
  } catch (const std::exception& failure) {
    // Nothing was kept: the output removes its temporary file.
    record.verdict = MendVerdict::Failed;
    std::string reason = Printable(failure.what());
    const std::string subject = ShowPathText(record.path) + ": ";
    if (reason.rfind(subject, 0) == 0) reason.erase(0, subject.size());
    record.reason = reason;
  }
  return record;
}

}  // namespace hvxhost
