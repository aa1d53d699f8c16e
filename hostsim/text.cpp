/*
 * Converts between UTF-16 and UTF-8 one code point at a time. Malformed input becomes U+FFFD,
 * except that a strict UTF-16 conversion stops and reports it.
 */
#include "hostsim/text.h"

#include <cstdint>

namespace hostsim {

namespace {

// Expects a code point up to 0x10FFFF. The lead byte's high bits tell the sequence length, and
// each following byte carries six bits.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

bool Utf16ToUtf8(const ZUT::UTF16String& in, std::string& out, bool strict) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    uint32_t cp = in[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
        in[i + 1] <= 0xDFFF) {
      // Each half holds ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00u);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // out keeps the text converted so far, so it is meaningful only when true is returned.
      if (strict) return false;
      cp = 0xFFFD;
    }
    AppendUtf8(out, cp);
  }
  return true;
}

ZUT::UTF16String Utf8ToUtf16(const std::string& in) {
  ZUT::UTF16String out;
  size_t i = 0;
  while (i < in.size()) {
    const auto b0 = static_cast<uint8_t>(in[i]);
    // Stands unless a sequence matches below. With length 1, a bad byte costs one U+FFFD and
    // decoding resumes at the next byte.
    uint32_t cp = 0xFFFD;
    size_t length = 1;
    auto continuation = [&](size_t k) {
      return i + k < in.size() && (static_cast<uint8_t>(in[i + k]) & 0xC0) == 0x80;
    };
    auto bits = [&](size_t k) {
      return static_cast<uint32_t>(static_cast<uint8_t>(in[i + k]) & 0x3F);
    };
    if (b0 < 0x80) {
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0 && continuation(1)) {
      cp = ((b0 & 0x1Fu) << 6) | bits(1);
      length = 2;
      // Rejects overlong forms: C0 AF would decode to 0x2F, which needs one byte. Both bytes are
      // consumed for a single U+FFFD.
      if (cp < 0x80) cp = 0xFFFD;
    } else if ((b0 & 0xF0) == 0xE0 && continuation(1) && continuation(2)) {
      cp = ((b0 & 0x0Fu) << 12) | (bits(1) << 6) | bits(2);
      length = 3;
      // Surrogates are refused too, so the output never holds a lone one.
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    } else if ((b0 & 0xF8) == 0xF0 && continuation(1) && continuation(2) && continuation(3)) {
      cp = ((b0 & 0x07u) << 18) | (bits(1) << 12) | (bits(2) << 6) | bits(3);
      length = 4;
      if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
    }
    if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += length;
  }
  return out;
}

}  // namespace hostsim

// The lenient conversion cannot return false, so its result is ignored.
std::string ZUT::MakeStdString(const UTF16String& text) {
  std::string out;
  hostsim::Utf16ToUtf8(text, out, false);
  return out;
}
