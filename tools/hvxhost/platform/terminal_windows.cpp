/*
 * Asks the C runtime; _isatty returns nonzero, not necessarily 1, for character devices.
 */
#include "tools/hvxhost/platform/terminal.h"

#include <io.h>
#include <stdio.h>

namespace hvxhost {

bool StandardErrorIsTerminal() { return ::_isatty(::_fileno(stderr)) != 0; }

}  // namespace hvxhost
