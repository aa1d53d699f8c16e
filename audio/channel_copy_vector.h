// The vector versions of the channel copy, for ChannelCopierFor.
#pragma once

#include "audio/channel_copy.h"

// Null where `level` has no version for `stride`.
ChannelCopyFn VectorChannelCopier(uint32_t stride, SimdLevel level);
