#include "tools/hvxhost/output/temporary_name.h"

#include "tools/hvxhost/text/path_text.h"

#include <algorithm>
#include <system_error>

namespace hvxhost {

namespace fs = std::filesystem;

namespace {

using Native = fs::path::string_type;
using Unit = Native::value_type;

constexpr size_t kNameUnits = 255;

Native Units(const char* text) { return Native(text, text + std::char_traits<char>::length(text)); }

const Native& Marker() {
  static const Native marker = Units(".hvxhost-unfinished-");
  return marker;
}

// The start of every temporary name of `target`: "." NAME ".hvxhost-unfinished-",
// NAME cut so that the whole name, its tag too, fits.
Native Prefix(const fs::path& target, size_t tagUnits) {
  Native name = target.filename().native();
  // A name that is not UTF-8 reaches no plug-in that writes the file itself;
  // its escaped form says the same.
#ifndef _WIN32
  if (!IsUtf8(name)) name = Printable(name);
#endif
  size_t room = kNameUnits - 1 - Marker().size() - tagUnits;
  if (name.size() > room) {
    // Cut where a character starts: not before a UTF-8 continuation byte,
    // nor between the halves of a UTF-16 surrogate pair.
    const auto continues = [](Unit unit) {
      const auto value = static_cast<uint32_t>(unit);
      return sizeof(Unit) == 1 ? (value & 0xC0u) == 0x80u : (value & 0xFC00u) == 0xDC00u;
    };
    while (room > 0 && continues(name[room])) --room;
    name.resize(room);
  }
  return Units(".") + name + Marker();
}

constexpr size_t kTagUnits = 16;

bool AllDigits(const Native& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](Unit u) { return u >= '0' && u <= '9'; });
}

}  // namespace

fs::path TemporaryNameFor(const fs::path& target, const std::string& tag) {
  return target.parent_path() /
         (Prefix(target, kTagUnits) + Units(tag.substr(0, kTagUnits).c_str()));
}

bool IsTemporaryName(const fs::path& path) {
  const Native name = path.filename().native();
  if (name.size() < 2 || name[0] != '.') return false;
  const size_t marker = name.rfind(Marker());
  if (marker != std::string::npos && marker > 0) return true;
  const Native old = Units(".hvxhost-");
  const Native tmp = Units(".tmp");
  return name.size() > old.size() + tmp.size() && name.compare(0, old.size(), old) == 0 &&
         name.compare(name.size() - tmp.size(), tmp.size(), tmp) == 0 &&
         AllDigits(name.substr(old.size(), name.size() - old.size() - tmp.size()));
}

void RemoveTemporariesOf(const fs::path& target) {
  const Native prefix = Prefix(target, kTagUnits);
  std::error_code error;
  fs::directory_iterator it(target.parent_path().empty() ? fs::path(".") : target.parent_path(),
                            error);
  for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
    const Native name = it->path().filename().native();
    if (name.size() == prefix.size() + kTagUnits && name.compare(0, prefix.size(), prefix) == 0) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

}  // namespace hvxhost
