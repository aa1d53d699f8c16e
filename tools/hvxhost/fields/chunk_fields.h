// What info tells of an INST chunk and of an ID3 chunk, each as one field
// (field_list.h): the instrument's notes and loops; where the ID3 chunk is,
// and its text where it can be read.
#pragma once

#include "tools/hvxhost/fields/field_list.h"
#include "tools/hvxhost/file/aiff_metadata.h"
#include "tools/hvxhost/tags/id3_text.h"

#include <optional>

namespace hvxhost {

void InstrumentField(const AiffMetadata& m, FieldList& list);
void Id3Chunk(const AiffMetadata& m, const std::optional<Id3Text>& id3Text, FieldList& list);

}  // namespace hvxhost
