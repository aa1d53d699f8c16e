#include "entry/handlers.h"

// Not built yet: answered as unsupported until its handler lands.
Result DescribeFormat(uint32_t, void*) { return Result::UnsupportedSelector; }
