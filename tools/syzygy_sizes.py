#!/usr/bin/env python3
"""Writes the sizes of the 3- and 4-piece Syzygy table files, taken from a complete set:

  tools/syzygy_sizes.py DIR [--out src/tablebase/syzygy_sizes.cpp]

Every copy of a Syzygy table is the same file, so a copy of another size is damaged: cut
short by whole 64-byte blocks (which the size rule of the format does not show) or padded.
"""
import argparse
import os
import re
import sys

HEAD = """// Sizes of the 3- and 4-piece Syzygy table files, written by tools/syzygy_sizes.py from a
// complete set. Every copy of a table is the same file, so a copy of another size is damaged.
#include <cstring>

#include "tablebase/syzygy_sizes.h"

struct SyzygyKnownFile {
  const char* name;
  int64_t bytes;
};

static const SyzygyKnownFile KnownFiles[] = {
"""

TAIL = """};

int64_t SyzygyKnownSize(const char* fileName) {
  for (const SyzygyKnownFile& known : KnownFiles)
    if (strcmp(known.name, fileName) == 0) return known.bytes;
  return -1;
}
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dir")
    parser.add_argument("--out", default="src/tablebase/syzygy_sizes.cpp")
    args = parser.parse_args()
    names = sorted(n for n in os.listdir(args.dir) if re.fullmatch(r"K[QRBNP]*vK[QRBNP]*\.rtb[wz]", n))
    if len(names) != 70:
        sys.exit(f"{args.dir}: {len(names)} table files, not the 70 of a complete 3- and 4-piece set")
    with open(args.out, "w") as out:
        out.write(HEAD)
        for name in names:
            out.write(f'    {{"{name}", {os.path.getsize(os.path.join(args.dir, name))}}},\n')
        out.write(TAIL)


if __name__ == "__main__":
    main()
