// The published sizes of the 3- and 4-piece Syzygy table files.
#pragma once
#include <cstdint>

// The size of a 3- or 4-piece table file ("KQvKR.rtbz"), -1 for any other name.
int64_t SyzygyKnownSize(const char* fileName);
