#include "entry/handlers.h"

// Not built yet: answered as unsupported until its handler lands.
Result TrimFile(void*, void*, void*) { return Result::UnsupportedSelector; }
