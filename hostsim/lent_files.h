// Files a host has open already and lends to the file service
// (hostsim_lend_file): the plug-in's open of one takes it instead of opening
// the file again, and its close gives it back open.
#pragma once

#include "host/zut_file.h"

#include <cstdint>

namespace hostsim {

// The handle lent on this thread for `path` that no file holds, now held by
// `file`; -1 where none is, or where the open asks for more than reading a
// file that exists, sharing reading alone, which is how a lent file is open.
intptr_t TakeLent(const ZUT::File* file, const ZUT::UTF16String& path,
                  ZUT::FileAccessFlags::Type access, ZUT::FileShareModeFlags::Type share,
                  ZUT::FileCreateDispositionFlags::Type disposition);
// Whether `file` held a lent handle, now given back: its owner closes it.
bool GiveBack(const ZUT::File* file);

}  // namespace hostsim
