/*
 * Compares the record with the copy taken before the call, byte by byte, tail included.
 */
#include "driver/requests.h"

namespace driver {

bool FileInfoRequest::OnlyItsFieldsWritten() const {
  using namespace FileInfoRecord;
  // Half-open ranges of offsets: a field's end is the first byte that must stay unchanged again.
  constexpr size_t kFields[][2] = {{infoByte0::offset, infoByte1::end},
                                   {infoChannels::offset, infoFrames::end},
                                   {infoField194::offset, infoField194::end},
                                   {infoByte736::offset, infoByte736::end}};
  for (size_t i = 0; i < bytes.size(); ++i) {
    bool inField = false;
    for (const auto& field : kFields) inField = inField || (i >= field[0] && i < field[1]);
    if (!inField && bytes[i] != before[i]) return false;
  }
  return true;
}

}  // namespace driver
