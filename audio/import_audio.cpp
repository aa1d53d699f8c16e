#include "entry/handlers.h"

// Not built yet: answered as unsupported until delivery lands.
Result ImportAudio(void*, intptr_t, void*) { return Result::UnsupportedSelector; }
Result ResetSequentialAudio(void*) { return Result::UnsupportedSelector; }
Result ReadSequentialAudio(void*, intptr_t, void*) { return Result::UnsupportedSelector; }
