// Sizes of the 3- and 4-piece Syzygy table files, written by tools/syzygy_sizes.py from a
// complete set. Every copy of a table is the same file, so a copy of another size is damaged.
#include <cstring>

#include "tablebase/syzygy_sizes.h"

// One known file: its name with the extension, and its size in bytes.
struct SyzygyKnownFile {
  const char* name;
  int64_t bytes;
};

static const SyzygyKnownFile KnownFiles[] = {
    {"KBBvK.rtbw", 58000},  {"KBBvK.rtbz", 136272}, {"KBNvK.rtbw", 7632},   {"KBNvK.rtbz", 461840},
    {"KBPvK.rtbw", 81424},  {"KBPvK.rtbz", 75792},  {"KBvK.rtbw", 80},      {"KBvK.rtbz", 80},
    {"KBvKB.rtbw", 1232},   {"KBvKB.rtbz", 80},     {"KBvKN.rtbw", 2256},   {"KBvKN.rtbz", 80},
    {"KBvKP.rtbw", 107472}, {"KBvKP.rtbz", 5968},   {"KNNvK.rtbw", 1360},   {"KNNvK.rtbz", 80},
    {"KNPvK.rtbw", 93200},  {"KNPvK.rtbz", 111056}, {"KNvK.rtbw", 80},      {"KNvK.rtbz", 80},
    {"KNvKN.rtbw", 1168},   {"KNvKN.rtbz", 80},     {"KNvKP.rtbw", 148048}, {"KNvKP.rtbz", 10640},
    {"KPPvK.rtbw", 25104},  {"KPPvK.rtbz", 8656},   {"KPvK.rtbw", 7824},    {"KPvK.rtbz", 4176},
    {"KPvKP.rtbw", 245328}, {"KPvKP.rtbz", 54480},  {"KQBvK.rtbw", 4944},   {"KQBvK.rtbz", 139088},
    {"KQNvK.rtbw", 3600},   {"KQNvK.rtbz", 156432}, {"KQPvK.rtbw", 12496},  {"KQPvK.rtbz", 32208},
    {"KQQvK.rtbw", 7056},   {"KQQvK.rtbz", 25936},  {"KQRvK.rtbw", 4560},   {"KQRvK.rtbz", 44112},
    {"KQvK.rtbw", 272},     {"KQvK.rtbz", 5328},    {"KQvKB.rtbw", 6672},   {"KQvKB.rtbz", 195216},
    {"KQvKN.rtbw", 10064},  {"KQvKN.rtbz", 162640}, {"KQvKP.rtbw", 58064},  {"KQvKP.rtbz", 205776},
    {"KQvKQ.rtbw", 16528},  {"KQvKQ.rtbz", 6736},   {"KQvKR.rtbw", 20496},  {"KQvKR.rtbz", 309008},
    {"KRBvK.rtbw", 2832},   {"KRBvK.rtbz", 261776}, {"KRNvK.rtbw", 2320},   {"KRNvK.rtbz", 295632},
    {"KRPvK.rtbw", 5136},   {"KRPvK.rtbz", 12944},  {"KRRvK.rtbw", 1936},   {"KRRvK.rtbz", 53520},
    {"KRvK.rtbw", 208},     {"KRvK.rtbz", 8272},    {"KRvKB.rtbw", 32912},  {"KRvKB.rtbz", 9936},
    {"KRvKN.rtbw", 100048}, {"KRvKN.rtbz", 93200},  {"KRvKP.rtbw", 179408}, {"KRvKP.rtbz", 193424},
    {"KRvKR.rtbw", 12944},  {"KRvKR.rtbz", 3408},
};

// A linear scan with an exact, case-sensitive strcmp, so the name must be the bare file name with
// its extension: a path, other letter case or a 5-piece name such as "KQRvKR.rtbw" finds nothing.
int64_t SyzygyKnownSize(const char* fileName) {
  for (const SyzygyKnownFile& known : KnownFiles)
    if (strcmp(known.name, fileName) == 0) return known.bytes;
  // Every listed size is positive, so -1 cannot be mistaken for a real size; callers treat it as
  // "no known size", not as a damaged file.
  return -1;
}
