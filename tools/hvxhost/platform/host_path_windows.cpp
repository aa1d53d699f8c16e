#include "tools/hvxhost/platform/host_path.h"

namespace hvxhost {

// Windows paths are UTF-16 already.
HostPath::HostPath(const std::filesystem::path& path) : text_(path.u16string()) {}

HostPath::~HostPath() = default;

}  // namespace hvxhost
