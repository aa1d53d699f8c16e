// The host's feature library.
#pragma once

#include "host/host_api.h"

namespace HVX {
namespace Feature {

// Whether the host takes a file of more than two channels one channel at a time.
HOST_API bool MultipleSequences();

}  // namespace Feature
}  // namespace HVX
