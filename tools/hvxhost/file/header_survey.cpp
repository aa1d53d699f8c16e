#include "tools/hvxhost/file/header_survey.h"

#include "aiff/aiff_layout.h"
#include "aiff/big_endian.h"
#include "aiff/chunk_extent.h"
#include "tools/hvxhost/platform/readable_file.h"
#include "tools/hvxhost/file/markers.h"
#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/text/names.h"
#include "tools/hvxhost/text/path_text.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace hvxhost {

// The byte helpers and names of the chunk layer.
using namespace aiff;

namespace {

// A walk over more chunks than this is not a header any more.
constexpr size_t kMaxChunks = 100000;
// Files up to this size are surveyed from memory.
constexpr std::streamoff kReadWhole = 256 * 1024;
// MARK chunks of real files hold a few hundred markers at most.
constexpr uint32_t kMaxMarkBytes = 65536;

bool Read(std::istream& in, uint64_t offset, uint8_t* bytes, size_t count) {
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(count));
  return in.gcount() == static_cast<std::streamsize>(count);
}

// Four printable ASCII characters, as every chunk identifier is.
bool IsChunkId(uint32_t id) {
  for (int shift = 0; shift < 32; shift += 8) {
    const auto c = static_cast<uint8_t>(id >> shift);
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

std::optional<uint32_t> IdAt(std::istream& in, uint64_t offset, uint64_t fileSize) {
  uint8_t bytes[8];
  if (offset + sizeof bytes > fileSize || !Read(in, offset, bytes, sizeof bytes)) {
    return std::nullopt;
  }
  const uint32_t id = be32(bytes);
  return IsChunkId(id) ? std::optional<uint32_t>(id) : std::nullopt;
}

std::string Quoted(uint32_t id) { return "'" + Printable(FourCharCode(id)) + "'"; }

bool PluginReads(const aiff::CommChunk& comm) {
  return comm.compression == aiff::Compression::None ||
         comm.compression == aiff::Compression::Float32;
}

// The chunks the plug-in's walk, which always steps over a pad byte after
// odd data, does not reach: every one after the first chunk it misses.
std::vector<uint32_t> MissedByHost(const std::vector<SurveyChunk>& chunks) {
  std::vector<uint32_t> missed;
  uint64_t expected = aiff::chunk::kFirst;
  for (const SurveyChunk& chunk : chunks) {
    if (!missed.empty() || chunk.offset != expected) {
      missed.push_back(chunk.id);
      continue;
    }
    expected = ChunkExtent{static_cast<uint32_t>(chunk.offset), chunk.ckSize}.next();
  }
  return missed;
}

void Warn(HeaderSurvey& survey, const char* kind, std::string text) {
  survey.warnings.push_back({kind, std::move(text)});
}

void MarkerWarnings(std::istream& in, HeaderSurvey& survey) {
  const auto mark = std::find_if(survey.chunks.begin(), survey.chunks.end(),
                                 [](const SurveyChunk& c) { return c.id == FourCC("MARK"); });
  if (mark == survey.chunks.end() || !survey.comm) return;
  std::vector<uint8_t> data(static_cast<size_t>(std::min<uint64_t>(mark->held, kMaxMarkBytes)));
  if (data.size() < 2 || !Read(in, mark->dataStart(), data.data(), data.size())) return;
  const uint32_t frames = survey.common.numSampleFrames;
  ForEachMarker(data.data(), data.size(), [&](const StoredMarker& marker) {
    if (marker.position > frames) {
      Warn(survey, "markers",
           "marker " + std::to_string(marker.id) + " \"" + Printable(std::string(marker.name)) +
               "\" at frame " + std::to_string(marker.position) + ", past the last frame (" +
               std::to_string(frames) +
               "); the host imports no markers, samplers that read them may loop past the end");
    }
  });
}

void Warnings(std::istream& in, HeaderSurvey& survey) {
  const uint64_t size = survey.fileSize;
  if (uint64_t{survey.formSize} + 8 != size) {
    Warn(survey, "form-size",
         "FORM size " + std::to_string(survey.formSize) + ", should be " +
             std::to_string(size - 8) + " (a file of " + std::to_string(size) +
             " bytes); the host walks to the end of the file and does not read it");
  }
  const std::vector<uint32_t> missed = MissedByHost(survey.chunks);
  for (const SurveyChunk& chunk : survey.chunks) {
    const std::string where = "chunk " + Quoted(chunk.id) + " at " + std::to_string(chunk.offset);
    if (chunk.padMissing) {
      std::string text = where + " holds " + std::to_string(chunk.ckSize) +
                         " bytes, an odd count, and no pad byte follows";
      if (&chunk == &survey.chunks.back()) {
        text += "; it is the last chunk, so the host loses nothing";
      } else if (!missed.empty()) {
        text += "; the host's walk steps one byte too far there and misses";
        for (uint32_t id : missed) text += " " + Quoted(id);
      }
      Warn(survey, "pad-byte", text);
    }
    if (chunk.held < chunk.ckSize) {
      Warn(survey, "past-end",
           where + " claims " + std::to_string(chunk.ckSize) + " bytes, the file ends " +
               std::to_string(chunk.held) + " bytes after its header");
    }
  }
  for (const uint32_t id : {aiff::kComm, aiff::kSsnd}) {
    std::string offsets;
    int count = 0;
    for (const SurveyChunk& chunk : survey.chunks) {
      if (chunk.id != id) continue;
      offsets += (count++ == 0 ? "" : ", ") + std::to_string(chunk.offset);
    }
    if (count > 1) {
      Warn(survey, "duplicate",
           std::to_string(count) + " " + Quoted(id) + " chunks, at " + offsets +
               "; the host reads the first");
    }
  }
  if (survey.ssnd && (survey.ssndOffset != 0 || survey.ssndBlockSize != 0)) {
    Warn(survey, "ssnd-offset",
         "SSND offset " + std::to_string(survey.ssndOffset) + ", block size " +
             std::to_string(survey.ssndBlockSize) + " (most files have 0 and 0); the host " +
             "starts the sound data " + std::to_string(survey.ssndOffset) + " bytes in");
  }
  // Writers of packets disagree on what the frame count counts; libsndfile
  // goes by the packets, and so does a mend.
  if (survey.comm && survey.ssnd && survey.packets && survey.packets->packetFrames == 1 &&
      survey.commFault == aiff::CommFault::None) {
    const uint64_t frames = survey.common.numSampleFrames;
    const uint64_t held = survey.framesHeld;
    const std::string figures = "COMM says " + std::to_string(frames) +
                                " frames, the sound data holds " + std::to_string(held);
    if (held < frames) {
      Warn(survey, "frames",
           figures + (PluginReads(survey.common)
                          ? "; the host is told " + std::to_string(frames) +
                                " and its import fails after frame " + std::to_string(held)
                          : std::string()));
    } else if (held > frames) {
      Warn(survey, "frames",
           figures + (PluginReads(survey.common) ? "; the host imports " + std::to_string(frames) +
                                                       ", libsndfile reads " + std::to_string(held)
                                                 : std::string()));
    }
  }
  MarkerWarnings(in, survey);
  if (survey.trailingAt) {
    Warn(survey, "trailing",
         std::to_string(size - *survey.trailingAt) + " bytes at " +
             std::to_string(*survey.trailingAt) + " are no chunk; the host's walk stops there");
  }
}

}  // namespace

HeaderSurvey SurveyHeader(std::istream& in, uint64_t fileSize) {
  HeaderSurvey survey;
  survey.fileSize = fileSize;
  uint8_t form[aiff::form::kSize];
  if (fileSize < sizeof form || !Read(in, 0, form, sizeof form) || be32(form) != aiff::kForm) {
    return survey;
  }
  survey.formType = be32(form + aiff::form::kFormType);
  if (!aiff::IsAiffForm(form, sizeof form)) return survey;
  survey.aiff = true;
  survey.formSize = be32(form + aiff::form::kCkSize);

  uint64_t at = aiff::chunk::kFirst;
  while (at + aiff::chunk::kHeaderSize <= fileSize && survey.chunks.size() < kMaxChunks) {
    uint8_t header[aiff::chunk::kHeaderSize];
    if (!Read(in, at, header, sizeof header)) break;
    SurveyChunk chunk;
    chunk.id = be32(header + aiff::chunk::kId);
    if (!IsChunkId(chunk.id)) {
      survey.trailingAt = at;
      break;
    }
    chunk.offset = at;
    chunk.ckSize = be32(header + aiff::chunk::kCkSize);
    chunk.held = std::min<uint64_t>(chunk.ckSize, fileSize - chunk.dataStart());
    uint64_t next = chunk.dataStart() + chunk.ckSize;
    if ((chunk.ckSize & 1u) != 0 && next <= fileSize) {
      // The next chunk where a pad byte is stepped over, or right after the
      // data where the writer left the pad byte out.
      if (next == fileSize || (!IdAt(in, next + 1, fileSize) && IdAt(in, next, fileSize))) {
        chunk.padMissing = true;
      } else {
        ++next;
      }
    }
    survey.chunks.push_back(chunk);
    at = next;
  }
  // Bytes at the end too few for a chunk header are no chunk either.
  if (!survey.trailingAt && at < fileSize) survey.trailingAt = at;

  for (size_t i = 0; i < survey.chunks.size(); ++i) {
    const SurveyChunk& chunk = survey.chunks[i];
    if (chunk.id == aiff::kComm && !survey.comm) {
      survey.comm = i;
      uint8_t image[aiff::comm::kImageSize] = {};
      const auto count = static_cast<uint32_t>(std::min<uint64_t>(sizeof image, 8 + chunk.held));
      Read(in, chunk.offset, image, count);
      survey.commFault = aiff::DecodeComm(survey.formType, image, count, survey.common);
      if (survey.commFault == aiff::CommFault::None) survey.packets = PacketsOf(survey.common);
    } else if (chunk.id == aiff::kSsnd && !survey.ssnd) {
      survey.ssnd = i;
      uint8_t image[8];
      if (chunk.held >= sizeof image && Read(in, chunk.dataStart(), image, sizeof image)) {
        survey.ssndOffset = be32(image);
        survey.ssndBlockSize = be32(image + 4);
        const uint64_t skipped = 8 + uint64_t{survey.ssndOffset};
        survey.soundStart = chunk.dataStart() + skipped;
        survey.soundBytes = chunk.held > skipped ? chunk.held - skipped : 0;
      }
    }
  }
  if (survey.packets) {
    survey.framesHeld =
        survey.soundBytes / survey.packets->packetBytes * survey.packets->packetFrames;
  }
  Warnings(in, survey);
  return survey;
}

nlohmann::ordered_json ToJson(const std::vector<HeaderWarning>& warnings) {
  nlohmann::ordered_json json = nlohmann::ordered_json::array();
  for (const HeaderWarning& warning : warnings) {
    json.push_back({{"kind", warning.kind}, {"text", warning.text}});
  }
  return json;
}

std::vector<HeaderWarning> HeaderWarningsFromJson(const nlohmann::json& json) {
  std::vector<HeaderWarning> warnings;
  for (const auto& warning : json) {
    warnings.push_back(
        {warning.at("kind").get<std::string>(), warning.at("text").get<std::string>()});
  }
  return warnings;
}

std::optional<HeaderSurvey> TrySurveyHeader(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  try {
    return SurveyHeader(path);
  } catch (const Failure&) {
    return std::nullopt;
  }
}

bool HasId3Chunk(const HeaderSurvey& survey) {
  return std::any_of(survey.chunks.begin(), survey.chunks.end(), [](const SurveyChunk& chunk) {
    return chunk.id == FourCC("ID3 ") || chunk.id == FourCC("id3 ");
  });
}

HeaderSurvey SurveyHeader(const std::filesystem::path& path) {
  const ReadableFile file(path);
  if (!file.problem().empty()) throw Failure(ShowPath(path) + ": " + file.problem());
  std::ifstream in(file.reach(), std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  if (size < 0) throw Failure(ShowPath(path) + ": cannot be read");
  if (size > kReadWhole) return SurveyHeader(in, static_cast<uint64_t>(size));
  // A small file is read at once: the walk's many small reads then cost no
  // system calls, which a scan of a large library feels.
  std::string bytes(static_cast<size_t>(size), '\0');
  in.seekg(0);
  in.read(bytes.data(), size);
  std::istringstream whole(std::move(bytes));
  return SurveyHeader(whole, static_cast<uint64_t>(size));
}

}  // namespace hvxhost
