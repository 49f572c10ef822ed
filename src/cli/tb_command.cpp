// `kestrane tb gen ...`, `kestrane tb probe ...` and `kestrane tb compress ...`.
#include "cli/commands.h"

#include <cstdio>
#include <cstring>

int TbCommand(int argc, char** argv) {
  // Each subcommand gets argv shifted by one, so it sees its own word as argv[0] and its options
  // from argv[1]; a missing or unknown word prints the usage and returns 2.
  if (argc >= 2 && strcmp(argv[1], "gen") == 0) return TbGenCommand(argc - 1, argv + 1);
  if (argc >= 2 && strcmp(argv[1], "probe") == 0) return TbProbeCommand(argc - 1, argv + 1);
  if (argc >= 2 && strcmp(argv[1], "compress") == 0) return TbCompressCommand(argc - 1, argv + 1);
  fprintf(stderr,
          "usage: kestrane tb gen [--out DIR] [--emd] [--work DIR] [--plan] NAME... | --all N\n"
          "       kestrane tb probe [--path DIRS | --syzygy DIRS] [FEN]\n"
          "       kestrane tb compress [--remove] DIR...\n");
  return 2;
}
