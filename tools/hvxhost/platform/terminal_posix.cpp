/*
 * Asks isatty about descriptor 2, so a redirected stderr answers false.
 */
#include "tools/hvxhost/platform/terminal.h"

#include <unistd.h>

namespace hvxhost {

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace hvxhost
