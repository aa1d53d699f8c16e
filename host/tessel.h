// The host's core utility library: localized display text.
#pragma once

#include "host/host_api.h"
#include "host/zut_string.h"

namespace tessel {
namespace config {

class HOST_API Localizer {
 public:
  static Localizer* Get();
  virtual ~Localizer();
  // `key` is "path=default wording"; answers the display text.
  virtual ZUT::UTF16String LocalizeString(const char* key);
};

}  // namespace config

namespace utility {

HOST_API ZUT::UTF16String AsciiToUTF16(const char* text);

}  // namespace utility
}  // namespace tessel
