// Whether hvxhost's output goes to a terminal, where progress is shown.
#pragma once

namespace hvxhost {

bool StandardErrorIsTerminal();

}  // namespace hvxhost
