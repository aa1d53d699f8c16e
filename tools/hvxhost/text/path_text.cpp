/*
 * Turns command-line arguments into paths, paths into text, and text into a form fit to print.
 * Utf8Length is the single judge of validity: Escaped walks a string with it and replaces what it
 * rejects, and IsUtf8 uses it to let Utf8Text keep a valid string unchanged. ShowPath goes through
 * PathText and then ShowPathText, and WithoutPath uses the same escaping to recognise a path
 * already put in a message.
 */
#include "tools/hvxhost/text/path_text.h"

#include <cstdint>
#include <cstdio>

namespace hvxhost {

std::filesystem::path PathFromArgument(const std::string& argument) {
#ifdef _WIN32
  // The char8_t string tells the path that the bytes are UTF-8; a plain std::string would be read
  // in the system's narrow encoding.
  return std::filesystem::path(std::u8string(argument.begin(), argument.end()));
#else
  return std::filesystem::path(argument);
#endif
}

std::string PathText(const std::filesystem::path& path) {
#ifdef _WIN32
  try {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
  } catch (...) {
    // A lone surrogate has no UTF-8 form.
    std::string text;
    // Each UTF-16 unit is judged alone, so a surrogate pair becomes two question marks.
    for (wchar_t c : path.native()) text += c < 0x80 ? static_cast<char>(c) : '?';
    return text;
  }
#else
  return path.native();
#endif
}

namespace {

// Length of the valid UTF-8 sequence at `text[at]`, or 0.
size_t Utf8Length(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length = 0;
  uint32_t minimum = 0;
  uint32_t value = 0;
  if (lead < 0x80) return 1;
  // C0 and C1 could only begin overlong forms, and F5 upward would pass U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80, value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800, value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000, value = lead & 0x07u;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0u) != 0x80u) return 0;
    value = (value << 6) | (byte(at + i) & 0x3Fu);
  }
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  // E0 80 80 decodes to 0, below the minimum 0x800, so it is refused as overlong; ED A0 80 decodes
  // to 0xD800, a surrogate.
  return value < minimum || value > 0x10FFFF || surrogate ? 0 : length;
}

// Printable's escapes, and with `backslash` a backslash doubled.
std::string Escaped(std::string_view text, bool backslash) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    const size_t length = Utf8Length(text, at);
    if (length == 0 || c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
      // Only one byte is consumed, so a valid character right after a bad byte is still
      // recognised.
      ++at;
      continue;
    }
    if (backslash && c == '\\') out += '\\';
    out.append(text.substr(at, length));
    at += length;
  }
  return out;
}

}  // namespace

std::string Printable(std::string_view text) { return Escaped(text, false); }

bool IsUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const size_t length = Utf8Length(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string Utf8Text(std::string_view text) {
  return IsUtf8(text) ? std::string(text) : Printable(text);
}

std::string ShowPathText(std::string_view pathText) {
#ifdef _WIN32
  return Escaped(pathText, false);
#else
  return Escaped(pathText, true);
#endif
}

std::string ShowPath(const std::filesystem::path& path) { return ShowPathText(PathText(path)); }

std::string WithoutPath(const std::string& message, std::string_view pathText) {
  for (const std::string& path : {std::string(pathText), ShowPathText(pathText)}) {
    // Searching backwards from position 0 can match only at the start; the 2 skips the colon and
    // space.
    if (message.rfind(path + ": ", 0) == 0) return message.substr(path.size() + 2);
  }
  return message;
}

std::string LowercaseExtension(const std::filesystem::path& path) {
  // In the system's own characters: a name need not be convertible.
  const std::filesystem::path stored = path.extension();
  std::string extension;
  for (const auto c : stored.native()) {
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where
    // unsigned, they fail the second.
    if (c < 0x20 || c > 0x7E) return "";
    const auto ascii = static_cast<char>(c);
    extension += ascii >= 'A' && ascii <= 'Z' ? static_cast<char>(ascii - 'A' + 'a') : ascii;
  }
  return extension;
}

}  // namespace hvxhost
