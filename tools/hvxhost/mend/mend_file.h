// Mending one file: its survey and the host's verdict, a plan from the
// survey (mend_plan.h), the copy written (mend_write.h) and checked before
// it is kept (mend_check.h), and what is told of it (mend_record.h). A mend
// runs no scan: it surveys the source once and the copy once.
#pragma once

#include "tools/hvxhost/host_view/plugin_session.h"
#include "tools/hvxhost/mend/mend_plan.h"
#include "tools/hvxhost/mend/mend_record.h"

#include <filesystem>

namespace hvxhost {

// Mends `source` into `destination` (which may be `source` itself: it is
// replaced only by a checked copy). Never throws for the file's sake.
MendRecord MendFile(const Plugin& plugin, const std::filesystem::path& source,
                    const std::filesystem::path& destination, const MendOptions& options);

}  // namespace hvxhost
