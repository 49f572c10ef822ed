// The kestrane program: the UCI loop without arguments, a tool subcommand otherwise.
#include <cstdio>
#include <cstring>

#include "cli/commands.h"

// There is one entry per subcommand, and the table ends with an all-null entry that the loops stop
// on.
struct Subcommand {
  const char* name;
  int (*run)(int argc, char** argv);  // argv[0] is the subcommand's name
  const char* summary;
};

// This order is both the order of the help listing and the order of name matching.
static const Subcommand Subcommands[] = {
    {"analyse", AnalyseCommand,
     "[--fen FEN] [--depth D | --movetime MS | --nodes N]: search a position, print its lines"},
    {"bench", BenchCommand, "[DEPTH]: search the bench positions; the last line gives the node signature"},
    {"perft", PerftCommand, "DEPTH [FEN]: count the legal move paths of DEPTH plies"},
    {"eval", EvalCommand, "[FEN]: print the static evaluation term by term"},
    {"learn", LearnCommand, "list|stats [FILE]: list or count the records of a learning file"},
    {"tb", TbCommand, "gen | probe | compress ...: generate, probe and compress endgame tablebases"},
    {nullptr, nullptr, nullptr},
};

static void PrintUsage(FILE* out) {
  fprintf(out,
          "usage: kestrane [COMMAND [ARGUMENTS]]\n"
          "Without a command, kestrane speaks the UCI protocol on standard input and output, for\n"
          "chess GUIs and match tools.\n\ncommands:\n");
  // Names are padded to eight columns so that the summaries line up.
  for (const Subcommand* s = Subcommands; s->name; ++s) fprintf(out, "  %-8s %s\n", s->name, s->summary);
  fprintf(out, "  %-8s print this text\n", "help");
}

int main(int argc, char** argv) {
  // With no arguments the program enters the UCI loop.
  if (argc < 2) return UciMain();
  // Three spellings of help print the usage to stdout with status 0, whereas an unknown command
  // prints it to stderr with status 2.
  if (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "help") == 0) {
    PrintUsage(stdout);
    return 0;
  }
  for (const Subcommand* s = Subcommands; s->name; ++s)
    if (strcmp(argv[1], s->name) == 0) return s->run(argc - 1, argv + 1);
  fprintf(stderr, "kestrane: unknown command '%s'\n", argv[1]);
  PrintUsage(stderr);
  return 2;
}
