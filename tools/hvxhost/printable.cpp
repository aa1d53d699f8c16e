/*
 * Checks and prints text of unknown encoding. Both functions step through the bytes with
 * SequenceLength, whose 0 means that no valid sequence starts there.
 */
#include "tools/hvxhost/printable.h"

#include <cstdint>
#include <cstdio>

namespace hvxhost {

namespace {

// The length of the well-formed UTF-8 sequence at bytes[i], or 0.
size_t SequenceLength(const std::string& bytes, size_t i) {
  const auto c = static_cast<unsigned char>(bytes[i]);
  if (c < 0x80) return 1;
  // C0 and C1 could only start overlong forms, and F5 upwards lies past U+10FFFF; 80 to BF never
  // start a sequence.
  const size_t length = c >= 0xF5 ? 0 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
  if (length == 0 || i + length > bytes.size()) return 0;
  // Keeps the lead byte's payload bits. E2 82 AC has length 3 and mask 0x0F, giving 0x2, then
  // 0x82, then 0x20AC.
  uint32_t code = c & (0x7Fu >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(bytes[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3Fu);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  return overlong || surrogate || code > 0x10FFFF ? 0 : length;
}

}  // namespace

bool IsValidUtf8(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = SequenceLength(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string PrintableText(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    const size_t length = SequenceLength(bytes, i);
    if (length == 0 || c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
      // Moves on by one byte only, so E2 82 41 becomes \xE2\x82A and the A survives.
      ++i;
      continue;
    }
    out.append(bytes, i, length);
    i += length;
  }
  return out;
}

}  // namespace hvxhost
