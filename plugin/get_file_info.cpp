#include "entry/handlers.h"

// Not built yet: answered as unsupported until its handler lands.
Result GetFileInfo(void*) { return Result::UnsupportedSelector; }
