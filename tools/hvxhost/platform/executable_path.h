// Where the running hvxhost lives: the default plug-in sits beside it.
#pragma once

#include <filesystem>

namespace hvxhost {

// Empty when the system does not tell.
std::filesystem::path ExecutablePath();

}  // namespace hvxhost
