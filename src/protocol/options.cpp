// The option table: each option's name, kind, default, range or choices and where its value
// is stored, read by "setoption", the start-up defaults and both option lists.
#include "protocol/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eval/eval_cache.h"
#include "kestrane.h"
#include "protocol/report.h"
#include "protocol/tablebase_options.h"
#include "protocol/words.h"
#include "search/learning/position_learning.h"
#include "search/learning/learning_file.h"
#include "search/threads/search_threads.h"
#include "search/hash_tables.h"
#include "search/trans_table.h"

// A text option's handler reads and stores the value itself; a spin text is a number read
// that way, listed with its default before its range.
enum OptionKind {
  OptionSpin,
  OptionCheck,
  OptionCombo,
  OptionHash,
  OptionThreads,
  OptionButton,
  OptionText,
  OptionSpinText
};

struct ComboChoice {
  const char* text;
  int32_t values[3];
};

constexpr int32_t NoProgramDefault = INT32_MIN;

// The defaults of the values the engine reads come from base/engine_values.h.
struct OptionEntry {
  const char* name;
  OptionKind kind;
  int32_t* targets[3] = {};                     // a check or spin stores into every non-null target
  int32_t min = 0, max = 0;                     // spin, hash and threads
  const ComboChoice* choices = nullptr;         // combo: ended by a null text
  int32_t defaultNumber = 0;                    // spin, check (1 for true), hash and threads
  const char* defaultText = "";                 // combo (the name of its default choice) and text
  int listing = 0;                              // OptionListing bits
  int keptOverRestart = 0;                      // a new start-up leaves the value as the host set it
  void (*press)() = nullptr;                    // button
  int32_t programDefault = NoProgramDefault;    // the kestrane program's default where it differs
  int (*setText)(const char* value) = nullptr;  // text and spin text: as ApplyOption returns
};

// Enabled, depth cut, time share.
static const ComboChoice TablebaseChoices[] = {
    {"Never", {0, 0, 30}},
    {"Late", {1, 5, 20}},
    {"Normal", {DefaultTablebases[0], DefaultTablebases[1], DefaultTablebases[2]}},
    {"Early", {1, -5, 40}},
    {nullptr, {}}};

// Late-move reductions, hanging-piece reduction, multi-cut.
static const ComboChoice StyleChoices[] = {{"Intelligent", {DefaultStyle[0], DefaultStyle[1], DefaultStyle[2]}},
                                           {"Aggressive", {0, 1, 1}},
                                           {"Active", {0, 0, 1}},
                                           {"Normal", {0, 1, 0}},
                                           {"Solid", {0, 0, 0}},
                                           {nullptr, {}}};

// Quiescence checks, singular extensions.
static const ComboChoice CombinationChoices[] = {{"All", {DefaultCombinations[0], DefaultCombinations[1], 0}},
                                                 {"Most", {0, 1, 0}},
                                                 {"Some", {1, 0, 0}},
                                                 {"None", {0, 0, 0}},
                                                 {nullptr, {}}};

static void ClearHashButton() { ClearHashTables(); }

static void ClearLearningButton() {
  DeleteLearningFile();
  ClearLearnedList();
}

static char ProgramLearningFile[LearningPathSize];

void SetProgramLearningFile(const char* path) { CopyBounded(ProgramLearningFile, sizeof ProgramLearningFile, path); }

// "<empty>" (or nothing) is the program's own file beside it. A file that cannot be opened for
// appending is named in an info string: learning goes on reading what it can.
static int SetLearningFileOption(const char* value) {
  const char* programFile = ProgramLearningFile[0] ? ProgramLearningFile : LearningFileName;
  const char* path = (value[0] == 0 || strcmp(value, "<empty>") == 0) ? programFile : value;
  if (strlen(path) >= size_t(LearningPathSize)) {
    SendInfoString("Learning File: a path of %d characters is too long (at most %d); nothing changed",
                   int(strlen(path)), LearningPathSize - 1);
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

constexpr int BothLists = ListedForHost | ListedForUci;

#define SPIN(label, target, low, high, start, lists, kept)                                                   \
  {                                                                                                          \
    .name = label, .kind = OptionSpin, .targets = {target}, .min = low, .max = high, .defaultNumber = start, \
    .listing = lists, .keptOverRestart = kept                                                                \
  }
#define WEIGHT(label, index) SPIN(label, &OptionWeights[index], 25, 400, DefaultWeight, BothLists, 1)
#define CHECK(label, start, lists, ...) \
  { .name = label, .kind = OptionCheck, .targets = {__VA_ARGS__}, .max = 1, .defaultNumber = start, .listing = lists }
#define COMBO(label, choiceList, start, ...)                                                                   \
  {                                                                                                            \
    .name = label, .kind = OptionCombo, .targets = {__VA_ARGS__}, .choices = choiceList, .defaultText = start, \
    .listing = BothLists                                                                                       \
  }
#define TEXT(label, handler)                                                                                    \
  {                                                                                                             \
    .name = label, .kind = OptionText, .defaultText = "<empty>", .listing = ListedForUci, .keptOverRestart = 1, \
    .setText = handler                                                                                          \
  }
#define BUTTON(label, button) \
  { .name = label, .kind = OptionButton, .listing = ListedForUci, .press = button }

// In the order of the lists. Hash takes megabytes: 1 or less is ignored, more than the
// maximum gives the maximum (which keeps megabytes x 1024 inside 32 bits); its start size
// comes from the start-up call, the default here is the kestrane program's. The kestrane
// program neither ponders nor learns until a GUI asks, and keeps 30 ms per move for the GUI.
static const OptionEntry OptionTable[] = {
    {.name = "Hash",
     .kind = OptionHash,
     .min = 2,
     .max = 4096,
     .defaultNumber = 32,
     .listing = ListedForUci,
     .keptOverRestart = 1},
    {.name = "Ponder",
     .kind = OptionCheck,
     .targets = {&PonderEnabled},
     .max = 1,
     .defaultNumber = DefaultPonder,
     .listing = ListedForUci,
     .programDefault = 0},
    SPIN("MultiPV", &MultiPV, 1, 20, DefaultMultiPV, ListedForUci, 1),
    CHECK("UCI_Chess960", DefaultChess960Notation, ListedForUci, &Chess960Notation),
    {.name = "Move Overhead",
     .kind = OptionSpin,
     .targets = {&MoveOverhead},
     .max = 5000,
     .defaultNumber = DefaultMoveOverhead,
     .listing = ListedForUci,
     .programDefault = 30},
    CHECK("Keep Hash Tables", DefaultKeepHash, BothLists, &KeepHashMain, &KeepHashSecond),
    {.name = "Position Learning",
     .kind = OptionCheck,
     .targets = {&PositionLearning},
     .max = 1,
     .defaultNumber = DefaultPositionLearning,
     .listing = BothLists,
     .programDefault = 0},
    TEXT("Learning File", SetLearningFileOption),
    // Search threads: the library searches on the host's thread alone unless the host sets it.
    {.name = "Threads",
     .kind = OptionThreads,
     .min = 1,
     .max = MaxSearchThreads,
     .defaultNumber = 1,
     .listing = ListedForUci,
     .keptOverRestart = 1},
    TEXT("SyzygyPath", SetSyzygyPathOption),
    SPIN("SyzygyProbeDepth", &SyzygyProbeDepth, 1, 100, DefaultSyzygyProbeDepth, ListedForUci, 0),
    CHECK("Syzygy50MoveRule", DefaultSyzygy50MoveRule, ListedForUci, &Syzygy50MoveRule),
    SPIN("SyzygyProbeLimit", &SyzygyProbeLimit, 0, 7, DefaultSyzygyProbeLimit, ListedForUci, 0),
    CHECK("Prefer Open Positions", DefaultPreferOpenPositions, BothLists, &PreferOpenPositions),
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
    SPIN("Forward Pruning", &ForwardPruning, 0, 5, DefaultForwardPruning, BothLists, 0),
    SPIN("Selectivity", &Selectivity, -3, 99, DefaultSelectivity, BothLists, 0),
    SPIN("Draw Score", &DrawScore, -300, 300, DefaultDrawScore, BothLists, 0),
    WEIGHT("King Safety", WeightKingSafety),
    WEIGHT("Center Control", WeightCenterControl),
    WEIGHT("Pawn Structure", WeightPawnStructure),
    WEIGHT("Pawn Structure (Endgame)", WeightPawnStructureEnd),
    WEIGHT("Passed Pawns", WeightPassedPawns),
    WEIGHT("Passed Pawns (Endgame)", WeightPassedPawnsEnd),
    WEIGHT("Bishop Pair", WeightBishopPair),
    WEIGHT("Bishop Pair (Endgame)", WeightBishopPairEnd),
    SPIN("Time Usage", &TimeUsage, 25, 400, DefaultTimeUsage, BothLists, 1),
    SPIN("Knowledge or Speed", &KnowledgeOrSpeed, -500, 500, DefaultKnowledgeOrSpeed, BothLists, 1),
    CHECK("test1", DefaultTest, 0, &Test1),
    CHECK("test2", DefaultTest, 0, &Test2),
    CHECK("test3", DefaultTest, 0, &Test3),
    BUTTON("Clear Hash", ClearHashButton),
    BUTTON("Clear PosLearning", ClearLearningButton),
    // The engine's own tablebase files, under the names GUIs and adapters pass on.
    TEXT("NalimovPath", SetNalimovPathOption),
    {.name = "NalimovCache",
     .kind = OptionSpinText,
     .min = NalimovCacheMinMb,
     .max = NalimovCacheMaxMb,
     .defaultNumber = NalimovCacheDefaultMb,
     .listing = ListedForUci,
     .setText = SetNalimovCacheOption},
};

#undef SPIN
#undef WEIGHT
#undef CHECK
#undef COMBO
#undef TEXT
#undef BUTTON

static const OptionEntry* FindOption(const char* name) {
  for (const OptionEntry& entry : OptionTable)
    if (EqualsNoCase(entry.name, name)) return &entry;
  return nullptr;
}

// A check or spin: every target takes the number.
static void StoreNumber(const OptionEntry& entry, int32_t number) {
  for (int32_t* target : entry.targets)
    if (target) *target = number;
}

// A combo's choice: each target takes its own value.
static void StoreChoice(const OptionEntry& entry, const ComboChoice& choice) {
  for (int i = 0; i < 3; ++i)
    if (entry.targets[i]) *entry.targets[i] = choice.values[i];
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
      else SendInfoString("Threads: %d search threads", running);
      return 1;
    }
    case OptionCheck:
      if (EqualsNoCase(value, "true")) number = 1;
      else if (EqualsNoCase(value, "false")) number = 0;
      else return 0;
      StoreNumber(entry, number);
      return 1;
    case OptionSpin:
      number = ParseDecimal(value);
      if (number < entry.min || number > entry.max) return 0;
      StoreNumber(entry, number);
      return 1;
    case OptionCombo:
      for (const ComboChoice* choice = entry.choices; choice->text; ++choice) {
        if (strcmp(choice->text, value) == 0) {
          StoreChoice(entry, *choice);
          return 1;
        }
      }
      return 0;
    case OptionText:
    case OptionSpinText: return entry.setText(value);
    case OptionButton: return 0;
  }
  return 0;
}

int ApplyOption(const char* name, const char* value) {
  const OptionEntry* entry = FindOption(name);
  if (!entry) return 0;
  if (entry->kind == OptionButton) {
    if (value[0]) return 0;
    entry->press();
    return 1;
  }
  // Only a text's handler knows what nothing means.
  if (value[0] == 0 && entry->kind != OptionText && entry->kind != OptionSpinText) return 0;
  return ApplyEntry(*entry, value);
}

int IsOptionName(const char* name) { return FindOption(name) != nullptr; }

int OptionTakesText(const char* name) {
  const OptionEntry* entry = FindOption(name);
  return entry && entry->kind == OptionText;
}

// Spins and checks store their default number, combos their default choice; the other kinds
// keep their values.
static void StoreDefault(const OptionEntry& entry) {
  if (entry.kind == OptionSpin || entry.kind == OptionCheck) StoreNumber(entry, entry.defaultNumber);
  if (entry.kind == OptionCombo) ApplyEntry(entry, entry.defaultText);
}

void SetOptionDefaults(int scope) {
  for (const OptionEntry& entry : OptionTable)
    if (scope == AllOptions || !entry.keptOverRestart) StoreDefault(entry);
}

void SetProgramOptionDefaults() {
  for (const OptionEntry& entry : OptionTable)
    if (entry.programDefault != NoProgramDefault) StoreNumber(entry, entry.programDefault);
}

static int32_t DefaultFor(const OptionEntry& entry, int audience) {
  return (audience & ListedForUci) && entry.programDefault != NoProgramDefault ? entry.programDefault
                                                                               : entry.defaultNumber;
}

int32_t OptionDefaultNumber(const char* name) {
  const OptionEntry* entry = FindOption(name);
  return entry ? entry->defaultNumber : 0;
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
      n += snprintf(text + n, room(), "spin min %d max %d default %d", int(entry.min), int(entry.max),
                    int(entry.defaultNumber));
      break;
    case OptionCheck:
      n += snprintf(text + n, room(), "check default %s", DefaultFor(entry, audience) ? "true" : "false");
      break;
    case OptionCombo:
      n += snprintf(text + n, room(), "combo default %s", entry.defaultText);
      for (const ComboChoice* choice = entry.choices; choice->text; ++choice)
        n += snprintf(text + n, room(), " var %s", choice->text);
      break;
    case OptionButton: n += snprintf(text + n, room(), "button"); break;
    case OptionText: n += snprintf(text + n, room(), "string default %s", entry.defaultText); break;
    case OptionSpinText:
      n += snprintf(text + n, room(), "spin default %d min %d max %d", int(entry.defaultNumber), int(entry.min),
                    int(entry.max));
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

char* ParamList[ParamListSize];

void ReleaseParamList() {
  for (char*& entry : ParamList) {
    free(entry);
    entry = nullptr;
  }
}

char** BuildParamList() {
  ReleaseParamList();
  char text[160];
  for (int i = 0; i < ParamListSize - 1; ++i) {
    if (!OptionLine(i, ListedForHost, text, sizeof text)) text[0] = 0;
    size_t length = strlen(text) + 1;
    ParamList[i] = static_cast<char*>(malloc(length));
    if (!ParamList[i]) break;  // short of memory: the list ends early
    memcpy(ParamList[i], text, length);
    if (length == 1) break;  // the empty line ends the list
  }
  return ParamList;
}

extern "C" KESTRANE_API char** KESTRANE_CDECL KestraneGetParamList() { return BuildParamList(); }
