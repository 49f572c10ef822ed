// The option table: each option's name, kind, default, range or choices and where its value
// is stored, read by "setoption", the start-up defaults and both option lists.
#include <cstdio>
#include <cstring>

#include "eval/eval_cache.h"
#include "protocol/interpreter.h"
#include "protocol/options.h"
#include "protocol/words.h"
#include "search/learning/position_learning.h"
#include "search/learning/learning_file.h"
#include "search/threads/search_threads.h"
#include "search/hash_tables.h"
#include "search/trans_table.h"
#include "tablebase/syzygy.h"

enum OptionKind { OptionSpin, OptionCheck, OptionCombo, OptionHash, OptionThreads, OptionButton, OptionText };

struct ComboChoice {
  const char* text;
  int32_t values[3];
};

struct OptionEntry {
  const char* name;
  OptionKind kind;
  int32_t* targets[3];         // a check or spin stores into every non-null target
  int32_t min, max;            // spin and hash
  const ComboChoice* choices;  // combo: ended by a null text
  const char* defaultValue;    // in the form "setoption" takes
  int listing;                 // OptionListing bits
  int keptOverRestart;         // a new start-up leaves the value as the host set it
  void (*press)();             // button
  const char* programDefault;  // the kestrane program's default where it differs, else null
  int (*setText)(const char* value);  // text: stores the value; as ApplyOption returns
};

static const ComboChoice TablebaseChoices[] = {
    {"Never", {0, 0, 30}}, {"Late", {1, 5, 20}}, {"Normal", {1, 0, 30}}, {"Early", {1, -5, 40}}, {nullptr, {}}};

// Late-move reductions, hanging-piece reduction, multi-cut.
static const ComboChoice StyleChoices[] = {{"Intelligent", {1, 1, 1}}, {"Aggressive", {0, 1, 1}},
                                           {"Active", {0, 0, 1}},      {"Normal", {0, 1, 0}},
                                           {"Solid", {0, 0, 0}},       {nullptr, {}}};

// Quiescence checks, singular extensions.
static const ComboChoice CombinationChoices[] = {
    {"All", {1, 1, 0}}, {"Most", {0, 1, 0}}, {"Some", {1, 0, 0}}, {"None", {0, 0, 0}}, {nullptr, {}}};

static void ClearHashButton() { ClearHashTables(); }

static void ClearLearningButton() {
  DeleteLearningFile();
  ClearLearnedList();
}

static char ProgramLearningFile[LearningPathSize] = "kestrane.pl2";

void SetProgramLearningFile(const char* path) { CopyBounded(ProgramLearningFile, sizeof ProgramLearningFile, path); }

// "<empty>" (or nothing) is the program's own file beside it. A file that cannot be opened for
// appending is named in an info string: learning goes on reading what it can.
static int SetLearningFileOption(const char* value) {
  const char* path = (value[0] == 0 || strcmp(value, "<empty>") == 0) ? ProgramLearningFile : value;
  if (strlen(path) >= size_t(LearningPathSize)) {
    SendInfoString("Learning File: a path of %d characters is too long (at most %d); nothing changed", int(strlen(path)),
                   LearningPathSize - 1);
    return OptionRefusedAndSaid;
  }
  char problem[120];
  if (!CheckLearningFileWritable(path, problem, sizeof problem)) {
    SendInfoString("Learning File: '%.200s' cannot be written (%s); nothing changed", path, problem);
    return OptionRefusedAndSaid;
  }
  SetLearningFile(path);
  SendInfoString("Learning File: %.200s", path);
  return 1;
}

// Syzygy tables: "<empty>" (or nothing) uses none. Every accepted value frees the tables in
// use and looks for them again; what was left out and why is named.
static int SetSyzygyPathOption(const char* value) {
  const char* paths = (value[0] == 0 || strcmp(value, "<empty>") == 0) ? "" : value;
  if (!SyzygySupported()) {
    SendInfoString("SyzygyPath: this build has no Syzygy support (libfathom was missing); no tables are used");
    return 1;
  }
  SyzygyFileReport report;
  const int men = SyzygyUsePaths(paths, &report);
  if (report.problem[0])
    SendInfoString("SyzygyPath: %d entries or files left out, the first: %.200s", report.skippedEntries + report.rejected,
                   report.problem);
  if (men > 0) SendInfoString("Syzygy: tables of up to %d pieces found", men);
  else SendInfoString("Syzygy: no tables found");
  return 1;
}

constexpr int BothLists = ListedForHost | ListedForUci;

#define SPIN(label, target, low, high, start, listing, kept) \
  {label, OptionSpin, {target}, low, high, nullptr, start, listing, kept, nullptr, nullptr, nullptr}
#define WEIGHT(label, index) SPIN(label, &OptionWeights[index], 25, 400, "100", BothLists, 1)
#define CHECK(label, start, programStart, listing, ...) \
  {label, OptionCheck, {__VA_ARGS__}, 0, 1, nullptr, start, listing, 0, nullptr, programStart, nullptr}
#define COMBO(label, choices, start, ...) \
  {label, OptionCombo, {__VA_ARGS__}, 0, 0, choices, start, BothLists, 0, nullptr, nullptr, nullptr}
#define BUTTON(label, press) {label, OptionButton, {}, 0, 0, nullptr, "", ListedForUci, 0, press, nullptr, nullptr}

// In the order of the lists. Hash takes megabytes: 1 or less is ignored, more than the
// maximum gives the maximum (which keeps megabytes x 1024 inside 32 bits); its start size
// comes from the start-up call, the default here is the kestrane program's. The kestrane
// program neither ponders nor learns until a GUI asks, and keeps 30 ms per move for the GUI.
static const OptionEntry OptionTable[] = {
    {"Hash", OptionHash, {}, 2, 4096, nullptr, "32", ListedForUci, 1, nullptr, nullptr, nullptr},
    CHECK("Ponder", "true", "false", ListedForUci, &PonderEnabled),
    SPIN("MultiPV", &MultiPV, 1, 20, "1", ListedForUci, 1),
    CHECK("UCI_Chess960", "false", nullptr, ListedForUci, &Chess960Notation),
    {"Move Overhead", OptionSpin, {&MoveOverhead}, 0, 5000, nullptr, "0", ListedForUci, 0, nullptr, "30", nullptr},
    CHECK("Keep Hash Tables", "true", nullptr, BothLists, &KeepHashMain, &KeepHashSecond),
    CHECK("Position Learning", "true", "false", BothLists, &PositionLearning),
    {"Learning File", OptionText, {}, 0, 0, nullptr, "<empty>", ListedForUci, 1, nullptr, nullptr, SetLearningFileOption},
    // Search threads: the library searches on the host's thread alone unless the host sets it.
    {"Threads", OptionThreads, {}, 1, MaxSearchThreads, nullptr, "1", ListedForUci, 1, nullptr, nullptr, nullptr},
    {"SyzygyPath", OptionText, {}, 0, 0, nullptr, "<empty>", ListedForUci, 1, nullptr, nullptr, SetSyzygyPathOption},
    SPIN("SyzygyProbeDepth", &SyzygyProbeDepth, 1, 100, "1", ListedForUci, 0),
    CHECK("Syzygy50MoveRule", "true", nullptr, ListedForUci, &Syzygy50MoveRule),
    SPIN("SyzygyProbeLimit", &SyzygyProbeLimit, 0, 7, "7", ListedForUci, 0),
    CHECK("Prefer Open Positions", "false", nullptr, BothLists, &PreferOpenPositions),
    COMBO("Use Tablebases", TablebaseChoices, "Normal", &TablebasesEnabled, &TablebaseDepthCutStart,
          &TablebaseTimeShare),
    WEIGHT("Queen", WeightQueen),
    WEIGHT("Queen (Endgame)", WeightQueenEnd),
    WEIGHT("Rook", WeightRook),
    WEIGHT("Rook (Endgame)", WeightRookEnd),
    WEIGHT("Bishop", WeightBishop),
    WEIGHT("Bishop (Endgame)", WeightBishopEnd),
    WEIGHT("Knight", WeightKnight),
    WEIGHT("Knight (Endgame)", WeightKnightEnd),
    WEIGHT("Pawn", WeightPawn),
    WEIGHT("Pawn (Endgame)", WeightPawnEnd),
    COMBO("Style", StyleChoices, "Intelligent", &StyleLateMoveReductions, &StyleHangingReduction, &StyleMultiCut),
    COMBO("Combinations", CombinationChoices, "All", &CombinationQuiesceChecks, &CombinationSingular),
    SPIN("Forward Pruning", &ForwardPruning, 0, 5, "2", BothLists, 0),
    SPIN("Selectivity", &Selectivity, -3, 99, "-1", BothLists, 0),
    SPIN("Draw Score", &DrawScore, -300, 300, "0", BothLists, 0),
    WEIGHT("King Safety", WeightKingSafety),
    WEIGHT("Center Control", WeightCenterControl),
    WEIGHT("Pawn Structure", WeightPawnStructure),
    WEIGHT("Pawn Structure (Endgame)", WeightPawnStructureEnd),
    WEIGHT("Passed Pawns", WeightPassedPawns),
    WEIGHT("Passed Pawns (Endgame)", WeightPassedPawnsEnd),
    WEIGHT("Bishop Pair", WeightBishopPair),
    WEIGHT("Bishop Pair (Endgame)", WeightBishopPairEnd),
    SPIN("Time Usage", &TimeUsage, 25, 400, "100", BothLists, 1),
    SPIN("Knowledge or Speed", &KnowledgeOrSpeed, -500, 500, "0", BothLists, 1),
    CHECK("test1", "false", nullptr, 0, &Test1),
    CHECK("test2", "false", nullptr, 0, &Test2),
    CHECK("test3", "false", nullptr, 0, &Test3),
    BUTTON("Clear Hash", ClearHashButton),
    BUTTON("Clear PosLearning", ClearLearningButton),
};

#undef SPIN
#undef WEIGHT
#undef CHECK
#undef COMBO
#undef BUTTON

static const OptionEntry* FindOption(const char* name) {
  for (const OptionEntry& entry : OptionTable)
    if (EqualsNoCase(entry.name, name)) return &entry;
  return nullptr;
}

static void StoreAll(const OptionEntry& entry, const int32_t* values, int same) {
  for (int i = 0; i < 3; ++i)
    if (entry.targets[i]) *entry.targets[i] = same ? values[0] : values[i];
}

static int ApplyEntry(const OptionEntry& entry, const char* value) {
  int32_t number;
  switch (entry.kind) {
    case OptionHash:
      number = ParseDecimal(value);
      if (number < entry.min) return 0;
      ResizeHash(number < entry.max ? number : entry.max);
      // Short of memory either table falls back to a smaller size: say what is in force.
      SendInfoString("Hash: transposition table %d KB, evaluation cache %d KB", TransTableKb(), EvalCacheKilobytes());
      return 1;
    case OptionThreads: {
      number = ParseDecimal(value);
      if (number < entry.min || number > entry.max) return 0;
      const int running = SetSearchThreads(number);
      if (running == 0)
        SendInfoString("Threads: %d search threads from the next search on (a search is running)", int(number));
      else if (running < number)
        SendInfoString("Threads: %d of %d search threads (memory is short)", running, int(number));
      else
        SendInfoString("Threads: %d search threads", running);
      return 1;
    }
    case OptionCheck:
      if (EqualsNoCase(value, "true")) number = 1;
      else if (EqualsNoCase(value, "false")) number = 0;
      else return 0;
      StoreAll(entry, &number, 1);
      return 1;
    case OptionSpin:
      number = ParseDecimal(value);
      if (number < entry.min || number > entry.max) return 0;
      StoreAll(entry, &number, 1);
      return 1;
    case OptionCombo:
      for (const ComboChoice* choice = entry.choices; choice->text; ++choice) {
        if (strcmp(choice->text, value) == 0) {
          StoreAll(entry, choice->values, 0);
          return 1;
        }
      }
      return 0;
    case OptionText:
      return entry.setText(value);
    case OptionButton:
      return 0;
  }
  return 0;
}

int ApplyOption(const char* name, const char* value) {
  const OptionEntry* entry = FindOption(name);
  return entry ? ApplyEntry(*entry, value) : 0;
}

int IsOptionName(const char* name) { return FindOption(name) != nullptr; }

int OptionTakesText(const char* name) {
  const OptionEntry* entry = FindOption(name);
  return entry && entry->kind == OptionText;
}

int PressOptionButton(const char* name) {
  const OptionEntry* entry = FindOption(name);
  if (!entry || entry->kind != OptionButton) return 0;
  entry->press();
  return 1;
}

void SetOptionDefaults(int scope) {
  for (const OptionEntry& entry : OptionTable)
    if (entry.kind != OptionHash && entry.kind != OptionThreads && entry.kind != OptionText &&
        (scope == AllOptions || !entry.keptOverRestart))
      ApplyEntry(entry, entry.defaultValue);
}

void SetProgramOptionDefaults() {
  for (const OptionEntry& entry : OptionTable)
    if (entry.programDefault) ApplyEntry(entry, entry.programDefault);
}

static const char* DefaultFor(const OptionEntry& entry, int audience) {
  return (audience & ListedForUci) && entry.programDefault ? entry.programDefault : entry.defaultValue;
}

int32_t OptionDefaultNumber(const char* name) {
  const OptionEntry* entry = FindOption(name);
  return entry ? ParseDecimal(entry->defaultValue) : 0;
}

// Spins show their current value (Hash its default); checks and combos their default.
static int FormatOptionLine(const OptionEntry& entry, int audience, char* text, int size) {
  int n = snprintf(text, size_t(size), "option name %s type ", entry.name);
  auto room = [&] { return n < size ? size_t(size - n) : size_t(0); };
  switch (entry.kind) {
    case OptionSpin:
      n += snprintf(text + n, room(), "spin min %d max %d default %d", int(entry.min), int(entry.max),
                    int(*entry.targets[0]));
      break;
    case OptionHash:
    case OptionThreads:
      n += snprintf(text + n, room(), "spin min %d max %d default %s", int(entry.min), int(entry.max),
                    entry.defaultValue);
      break;
    case OptionCheck:
      n += snprintf(text + n, room(), "check default %s", DefaultFor(entry, audience));
      break;
    case OptionCombo:
      n += snprintf(text + n, room(), "combo default %s", entry.defaultValue);
      for (const ComboChoice* choice = entry.choices; choice->text; ++choice)
        n += snprintf(text + n, room(), " var %s", choice->text);
      break;
    case OptionButton:
      n += snprintf(text + n, room(), "button");
      break;
    case OptionText:
      n += snprintf(text + n, room(), "string default %s", entry.defaultValue);
      break;
  }
  return n < size;
}

int OptionLine(int index, int audience, char* text, int size) {
  for (const OptionEntry& entry : OptionTable) {
    if (!(entry.listing & audience)) continue;
    if (index-- == 0) return FormatOptionLine(entry, audience, text, size);
  }
  return 0;
}
