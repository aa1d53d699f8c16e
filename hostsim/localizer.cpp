// The core utility library of the stand-in: a localizer that answers a key's
// default wording unless a test or host has set a text for its path.
#include "host/tessel.h"
#include "hostsim/hostsim_control.h"
#include "hostsim/text.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

struct LocalizedTexts {
  std::mutex mutex;
  std::map<std::string, ZUT::UTF16String> byPath;
};

LocalizedTexts& Texts() {
  static LocalizedTexts texts;
  return texts;
}

}  // namespace

namespace tessel {

config::Localizer* config::Localizer::Get() {
  static Localizer localizer;
  return &localizer;
}

config::Localizer::~Localizer() = default;

// "path=default wording"; a key without "=" is all path and answers itself.
ZUT::UTF16String config::Localizer::LocalizeString(const char* key) {
  if (key == nullptr) return {};
  const char* equals = std::strchr(key, '=');
  const std::string path = equals != nullptr ? std::string(key, equals) : std::string(key);
  {
    LocalizedTexts& texts = Texts();
    std::lock_guard<std::mutex> lock(texts.mutex);
    auto it = texts.byPath.find(path);
    if (it != texts.byPath.end()) return it->second;
  }
  return hostsim::Utf8ToUtf16(equals != nullptr ? equals + 1 : key);
}

// Bytes outside ASCII are not text of this kind and become U+FFFD.
ZUT::UTF16String utility::AsciiToUTF16(const char* text) {
  ZUT::UTF16String out;
  if (text == nullptr) return out;
  for (const char* c = text; *c != '\0'; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    out += byte < 0x80 ? static_cast<char16_t>(byte) : u'\uFFFD';
  }
  return out;
}

}  // namespace tessel

extern "C" void hostsim_set_localized_text(const char* keyPath, const char* utf8Text) {
  if (keyPath == nullptr) return;
  LocalizedTexts& texts = Texts();
  std::lock_guard<std::mutex> lock(texts.mutex);
  if (utf8Text == nullptr) {
    texts.byPath.erase(keyPath);
  } else {
    texts.byPath[keyPath] = hostsim::Utf8ToUtf16(utf8Text);
  }
}
