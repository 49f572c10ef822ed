// Writes src/tablebase/endgame_records.inc: every record's flags and index counts derived from
// the indexing rule (TbDerivedIndexCount) and the flag rule (TbDerivedFlags).
//   build/tb_index_table > src/tablebase/endgame_records.inc
#include <cstdio>
#include <cstring>

#include "tablebase/endgame_table.h"
#include "tbgen/index_count.h"

int main() {
  // Prints the header comment, then record 0 by hand: "kk" with no flags, no index routines and
  // zero counts.
  printf("%s",
         "// The records of the endgame table (endgame_table.cpp includes them into EndgameTable): flags,\n"
         "// index routines and index counts in file-family order. Written by tools/tb_index_table from\n"
         "// the indexing rule in index_layout.cpp and the flag rule in tbgen/index_count.cpp; a test\n"
         "// recomputes both.\n"
         "    {0, nullptr, nullptr, \"kk\", 0, 0},\n");
  // Record 0 is already written, so the loop starts at 1.
  for (int r = 1; r < EndgameRecordCount; r++) {
    // The two index counts, one for each value 0 and 1 of the second argument; the flag rule takes
    // both.
    uint64_t w = TbDerivedIndexCount(r, 0), b = TbDerivedIndexCount(r, 1);
    uint32_t flags = TbDerivedFlags(r, w, b);
    char black[48];
    // Symmetric records take the symmetric black index routine, the others the per-side one with
    // 1.
    if (flags & EndgameSymmetric) snprintf(black, sizeof black, "TbSymmetricBlackIndex<%d>", r);
    else snprintf(black, sizeof black, "TbRecordIndex<%d, 1>", r);
    // Counts are cast to match %llu, and the u suffix makes them unsigned literals in the
    // generated source, so a count of 1000 prints as 1000u.
    printf("    {%u, TbRecordIndex<%d, 0>, %s, \"%s\", %lluu, %lluu},\n", flags, r, black, EndgameTable[r].name,
           (unsigned long long)w, (unsigned long long)b);
  }
  return 0;
}
