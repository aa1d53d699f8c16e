#include "aiff/aiff_layout.h"
#include "plugin/handlers.h"
#include "host/tessel.h"
#include "host/zut_string.h"
#include "plugin/plugin_module.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The one format the plug-in imports. The extension list is the library's
// resource of this type and id (resources.h).
struct FormatDescription {
  uint32_t type;
  uint32_t field4;
  const char* nameKey;
  const char* shortNameKey;
  const char* extensionsType;
  int32_t extensionsId;
  uint32_t field556;
  uint32_t secondType;
};

constexpr FormatDescription kFormat = {
    .type = aiff::kAiff,
    .field4 = 0xE004,
    .nameKey = "$$$/Lumora/Importers/DeduroziZODI/Name=Macintosh Audio AIFF",
    .shortNameKey = "$$$/Lumora/Importers/DeduroziZODI/ShortName=Audio Interchange",
    .extensionsType = "TEXT",
    .extensionsId = 10000,
    .field556 = 1,
    .secondType = aiff::kAifc,
};

std::string Localized(const char* key) {
  return ZUT::MakeStdString(tessel::config::Localizer::Get()->LocalizeString(key));
}

// As much of `text` as fits before a terminating NUL; nothing after the NUL.
template <typename Area>
void PutText(void* record, const std::string& text) {
  const size_t length = std::min(text.size(), Area::size - 1);
  std::memcpy(Area::In(record), text.data(), length);
  Area::In(record)[length] = '\0';
}

// Copies the extension list from the module's resource; without the module
// or the resource the field keeps what the host put there.
void PutExtensions(void* record, const ZUT::UTF16String& typeName) {
  ZUT::Module* module = pluginModule.Get();
  if (module == nullptr) return;
  int32_t size = 0;
  const void* data = module->LoadResourceData(kFormat.extensionsId, typeName.c_str(), size);
  if (data == nullptr) return;
  if (size > 0) {
    const size_t count = std::min(static_cast<size_t>(size), FormatRecord::formatExtensions::size);
    std::memcpy(FormatRecord::formatExtensions::In(record), data, count);
  }
  module->ReleaseResourceData(data);
}

}  // namespace

Result DescribeFormat(uint32_t index, void* formatRecord) {
  if (index != 0) return Result::NoMoreFormats;

  // Everything that allocates comes first: if it fails, the record is untouched.
  const std::string name = Localized(kFormat.nameKey);
  const std::string shortName = Localized(kFormat.shortNameKey);
  const ZUT::UTF16String extensionsType = tessel::utility::AsciiToUTF16(kFormat.extensionsType);

  FormatRecord::formatType::Set(formatRecord, kFormat.type);
  PutText<FormatRecord::formatName>(formatRecord, name);
  PutText<FormatRecord::formatShortName>(formatRecord, shortName);
  PutExtensions(formatRecord, extensionsType);
  FormatRecord::formatField4::Set(formatRecord, kFormat.field4);
  FormatRecord::formatField556::Set(formatRecord, kFormat.field556);
  FormatRecord::formatSecondType::Set(formatRecord, kFormat.secondType);
  return Result::NoError;
}
