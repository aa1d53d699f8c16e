/*
 * Turns the plug-in's numbers, and counts, rates and durations, into text for display. The name
 * lookups answer a fixed string for unknown values instead of null, so their result can be printed
 * unchecked.
 */
#include "tools/hvxhost/text/names.h"

#include "host/result.h"
#include "host/sample_type.h"
#include "host/selector.h"
#include "tools/hvxhost/text/path_text.h"

#include <charconv>
#include <cstdio>

namespace hvxhost {

const char* SelectorName(uint32_t selector) {
  // No default case, so a compiler can warn when a new selector lacks a name; unknown values fall
  // through to the end.
  switch (static_cast<Selector>(selector)) {
    case Selector::Init:
      return "Init";
    case Selector::CloseFile:
      return "CloseFile";
    case Selector::DisposePrivateData:
      return "DisposePrivateData";
    case Selector::DescribeFormat:
      return "DescribeFormat";
    case Selector::ImportAudio:
      return "ImportAudio";
    case Selector::Selector28:
      return "Selector28";
    case Selector::ResetSequentialAudio:
      return "ResetSequentialAudio";
    case Selector::ReadSequentialAudio:
      return "ReadSequentialAudio";
    case Selector::Selector36:
      return "Selector36";
    case Selector::GetFileInfo:
      return "GetFileInfo";
    case Selector::OpenFile:
      return "OpenFile";
    case Selector::CheckTrim:
      return "CheckTrim";
    case Selector::TrimFile:
      return "TrimFile";
  }
  return "unknown selector";
}

const char* SampleTypeName(uint32_t sampleType) {
  switch (static_cast<SampleType>(sampleType)) {
    case SampleType::Int8:
      return "Int8";
    case SampleType::Int16LE:
      return "Int16LE";
    case SampleType::Int16BE:
      return "Int16BE";
    case SampleType::Int24BE:
      return "Int24BE";
    case SampleType::Int32BE:
      return "Int32BE";
    case SampleType::Float32BE:
      return "Float32BE";
    case SampleType::Other:
      return "Other";
  }
  return "unknown";
}

std::string DescribeResult(int32_t result) {
  const char* name = ResultName(result);
  if (name == nullptr) return std::to_string(result);
  return std::string(name) + " (" + std::to_string(result) + ")";
}

std::string ShortNumber(float value) {
  char text[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same float. It
  // adds no terminating zero, so the length comes from written.ptr.
  const auto written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

std::string FourCharCode(uint32_t code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto c = static_cast<char>((code >> shift) & 0xFFu);
    // Bytes from 0x80 up fail this test whether char is signed (negative) or unsigned (above
    // 0x7E).
    text += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return text;
}

std::string ClockTime(double seconds) {
  // The negated comparison also catches NaN. The upper limit keeps the milliseconds, at most 1e18,
  // within 64 bits.
  if (!(seconds >= 0.0) || seconds > 1e15) return "--:--:--.---";
  // Adding 0.5 before the cut rounds to the nearest: 283.4026 s gives 283403 ms, shown as
  // 00:04:43.403. Hours do not wrap at 24.
  const auto millis = static_cast<unsigned long long>(seconds * 1000.0 + 0.5);
  char text[48];
  std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu.%03llu", millis / 3600000,
                millis / 60000 % 60, millis / 1000 % 60, millis % 1000);
  return text;
}

std::string Counted(uint64_t count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string QuotedCode(uint32_t code) { return "'" + Printable(FourCharCode(code)) + "'"; }

std::string Joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (const std::string& part : parts) {
    // Tests the text so far, not the position: empty parts at the start leave no separator, later
    // ones do.
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

}  // namespace hvxhost
