// Display names of the plug-in's numbers: selectors, sample encodings and
// results (the results from the plug-in's own table).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hvxhost {

const char* SelectorName(uint32_t selector);
// "Int24BE", or "unknown" for a value outside the encodings.
const char* SampleTypeName(uint32_t sampleType);
// "UnsupportedCompression (30)"; a value without a name, such as a file
// service failure passed through, as its number alone.
std::string DescribeResult(int32_t result);
// A rate as the plug-in reports it, a 32-bit float, with the fewest digits
// that give back that float: "48000", "22050.5", "8000.999".
std::string ShortNumber(float value);
// Four characters of a type code, most significant byte first: "AIFF".
std::string FourCharCode(uint32_t code);
// A chunk's identifier as the reports quote it: "'COMM'", unprintable
// characters shown as such.
std::string QuotedCode(uint32_t code);
// "a, b, c".
std::string Joined(const std::vector<std::string>& parts, std::string_view separator = ", ");
// A duration as hh:mm:ss.mmm, rounded to the millisecond: "00:04:43.403".
std::string ClockTime(double seconds);
// "1 channel", "2 channels".
std::string Counted(uint64_t count, const std::string& noun);

}  // namespace hvxhost
