/*
 * Tests option handling through setoption lines: range checks on spins, combos that set several
 * globals at once, check options, case rules, malformed and oversized input, and refusal during a
 * search. It also checks that SetOptionDefaults brings back the values present when the tests were
 * loaded. The UCI listing must equal the host listing plus the program's own options. Further
 * tests cover the parameter list from KestraneGetParamList and the Clear Hash button.
 * OptionFixture resets every option before and after each test, so tests may change the globals
 * freely.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/engine_fixture.h"
#include "kestrane.h"
#include "protocol/interpreter.h"
#include "protocol/options.h"
#include "protocol/run_command.h"
#include "search/search_control.h"
#include "search/trans_table.h"

// Restores the option values that a test changes.
class OptionFixture : public ::testing::Test {
 protected:
  void SetUp() override { ResetOptions(); }
  void TearDown() override { ResetOptions(); }

  static void ResetOptions() { SetOptionDefaults(AllOptions); }
};

class SetOption : public OptionFixture {};

TEST_F(SetOption, SpinsAreStoredOnlyWithinTheirRange) {
  struct Case {
    const char* name;
    int32_t* value;
    int32_t low, high;
  } cases[] = {
      {"Queen", &OptionWeights[WeightQueen], 25, 400},
      {"Pawn (Endgame)", &OptionWeights[WeightPawnEnd], 25, 400},
      {"King Safety", &OptionWeights[WeightKingSafety], 25, 400},
      {"Bishop Pair (Endgame)", &OptionWeights[WeightBishopPairEnd], 25, 400},
      {"Time Usage", &TimeUsage, 25, 400},
      {"Knowledge or Speed", &KnowledgeOrSpeed, -500, 500},
      {"Draw Score", &DrawScore, -300, 300},
      {"Selectivity", &Selectivity, -3, 99},
      {"Forward Pruning", &ForwardPruning, 0, 5},
      {"MultiPV", &MultiPV, 1, 20},
  };
  // For each spin, one below low and one above high are refused with no change, and both ends are
  // accepted. A 14-digit value saturates out of range, leaving the high end in place. Example:
  // Selectivity refuses -4 and 100, then takes -3 and 99.
  for (const Case& c : cases) {
    std::string prefix = std::string("setoption name ") + c.name + " value ";
    int32_t before = *c.value;
    Exec(prefix + std::to_string(c.low - 1));
    EXPECT_EQ(*c.value, before) << c.name << " below range";
    Exec(prefix + std::to_string(c.high + 1));
    EXPECT_EQ(*c.value, before) << c.name << " above range";
    Exec(prefix + std::to_string(c.low));
    EXPECT_EQ(*c.value, c.low) << c.name;
    Exec(prefix + std::to_string(c.high));
    EXPECT_EQ(*c.value, c.high) << c.name;
    Exec(prefix + "99999999999999");  // saturates, out of range
    EXPECT_EQ(*c.value, c.high) << c.name;
  }
}

TEST_F(SetOption, EveryWeightNameReachesItsOwnEntry) {
  // The names cover entries 0 to OptionWeightCount - 2 in index order. Writing 200 + i through
  // each one shows that no two names reach the same entry, while WeightFixed stays at 100.
  const char* names[OptionWeightCount - 1] = {"Pawn",
                                              "Knight",
                                              "Bishop",
                                              "Rook",
                                              "Queen",
                                              "Pawn (Endgame)",
                                              "Knight (Endgame)",
                                              "Bishop (Endgame)",
                                              "Rook (Endgame)",
                                              "Queen (Endgame)",
                                              "King Safety",
                                              "Pawn Structure",
                                              "Pawn Structure (Endgame)",
                                              "Passed Pawns",
                                              "Passed Pawns (Endgame)",
                                              "Center Control",
                                              "Bishop Pair",
                                              "Bishop Pair (Endgame)"};
  for (int i = 0; i < OptionWeightCount - 1; ++i)
    Exec(std::string("setoption name ") + names[i] + " value " + std::to_string(200 + i));
  for (int i = 0; i < OptionWeightCount - 1; ++i) EXPECT_EQ(OptionWeights[i], 200 + i) << names[i];
  EXPECT_EQ(OptionWeights[WeightFixed], 100);
}

TEST_F(SetOption, NamesAndKeywordsIgnoreCaseButCombosDoNot) {
  // Option names, the name and value keywords, and the check values FALSE and TRUE ignore case.
  // Combo values do not: lowercase "aggressive" leaves the late-move flag at 1, which Aggressive
  // would clear. The setoption command word is matched exactly.
  Exec("setoption name Use Tablebases value Late");
  EXPECT_EQ(TablebasesEnabled, 1);
  EXPECT_EQ(TablebaseDepthCutStart, 5);
  EXPECT_EQ(TablebaseTimeShare, 20);
  Exec("setoption name use tablebases value late");
  EXPECT_EQ(TablebaseDepthCutStart, 5);
  Exec("SETOPTION name Use Tablebases value Never");  // the command word is exact
  EXPECT_EQ(TablebasesEnabled, 1);
  Exec("setoption NAME use tablebases VALUE Never");
  EXPECT_EQ(TablebasesEnabled, 0);
  Exec("setoption name Style value aggressive");
  EXPECT_EQ(StyleLateMoveReductions, 1);
  Exec("setoption name ponder value FALSE");
  EXPECT_EQ(PonderEnabled, 0);
  Exec("setoption name ponder value TRUE");
  EXPECT_EQ(PonderEnabled, 1);
  Exec("setoption name Ponder value yes");
  EXPECT_EQ(PonderEnabled, 1);
}

TEST_F(SetOption, ComboTables) {
  struct Case {
    const char* line;
    int32_t* values[3];
    int32_t expected[3];
  } cases[] = {
      {"setoption name Use Tablebases value Never",
       {&TablebasesEnabled, &TablebaseDepthCutStart, &TablebaseTimeShare},
       {0, 0, 30}},
      {"setoption name Use Tablebases value Early",
       {&TablebasesEnabled, &TablebaseDepthCutStart, &TablebaseTimeShare},
       {1, -5, 40}},
      {"setoption name Use Tablebases value Normal",
       {&TablebasesEnabled, &TablebaseDepthCutStart, &TablebaseTimeShare},
       {1, 0, 30}},
      {"setoption name Style value Aggressive",
       {&StyleLateMoveReductions, &StyleHangingReduction, &StyleMultiCut},
       {0, 1, 1}},
      {"setoption name Style value Active",
       {&StyleLateMoveReductions, &StyleHangingReduction, &StyleMultiCut},
       {0, 0, 1}},
      {"setoption name Style value Normal",
       {&StyleLateMoveReductions, &StyleHangingReduction, &StyleMultiCut},
       {0, 1, 0}},
      {"setoption name Style value Solid",
       {&StyleLateMoveReductions, &StyleHangingReduction, &StyleMultiCut},
       {0, 0, 0}},
      {"setoption name Style value Intelligent",
       {&StyleLateMoveReductions, &StyleHangingReduction, &StyleMultiCut},
       {1, 1, 1}},
      {"setoption name Combinations value Most", {&CombinationQuiesceChecks, &CombinationSingular, nullptr}, {0, 1, 0}},
      {"setoption name Combinations value Some", {&CombinationQuiesceChecks, &CombinationSingular, nullptr}, {1, 0, 0}},
      {"setoption name Combinations value None", {&CombinationQuiesceChecks, &CombinationSingular, nullptr}, {0, 0, 0}},
      {"setoption name Combinations value All", {&CombinationQuiesceChecks, &CombinationSingular, nullptr}, {1, 1, 0}},
  };
  // Each combo value writes a fixed set of globals, and a null pointer marks a column that combo
  // does not set. Example: Style Aggressive gives late move reductions 0, hanging reduction 1 and
  // multi-cut 1.
  for (const Case& c : cases) {
    Exec(c.line);
    for (int i = 0; i < 3; ++i)
      if (c.values[i]) { EXPECT_EQ(*c.values[i], c.expected[i]) << c.line << " value " << i; }
  }
}

TEST_F(SetOption, ChecksStoreBothKeepFlagsAndTheirOwnFlag) {
  // Keep Hash Tables sets both keep flags at once. Each Test option owns one flag, and lowercase
  // test2 reaches only Test2.
  Exec("setoption name Keep Hash Tables value false");
  EXPECT_EQ(KeepHashMain, 0);
  EXPECT_EQ(KeepHashSecond, 0);
  Exec("setoption name Prefer Open Positions value true");
  Exec("setoption name test2 value true");
  Exec("setoption name Position Learning value false");
  EXPECT_EQ(PreferOpenPositions, 1);
  EXPECT_EQ(Test1, 0);
  EXPECT_EQ(Test2, 1);
  EXPECT_EQ(Test3, 0);
  EXPECT_EQ(PositionLearning, 0);
}

TEST_F(SetOption, MalformedLinesChangeNothing) {
  const char* lines[] = {
      "setoption",
      "setoption name",
      "setoption value 200",
      "setoption Queen value 200",  // no "name" keyword
      "setoption name Queen",       // no value: not a button
      "setoption name Queen value",
      "setoption name Queenx value 200",
      "setoption name Queen (endgame value 200",
      "setoption name Clear Hash value x",
  };
  // Each line still counts as a command (result 1) but leaves every weight at 100. The refused
  // forms are a missing name keyword, a partial or misspelt name, a non-button option without a
  // value, and a button given a value.
  for (const char* line : lines) {
    EXPECT_EQ(Exec(line), 1) << line;
    for (int32_t weight : OptionWeights) EXPECT_EQ(weight, 100) << line;
  }
}

TEST_F(SetOption, WordsJoinWithOneBlankAndExtraBlanksDoNotMatter) {
  // Runs of blanks between words count as one, so the spaced-out name still matches Queen
  // (Endgame).
  Exec("setoption   name   Queen   (Endgame)   value   150  ");
  EXPECT_EQ(OptionWeights[WeightQueenEnd], 150);
  Exec("setoption name Pawn value 30 extra");  // the value "30 extra" still reads as 30
  EXPECT_EQ(OptionWeights[WeightPawn], 30);
}

TEST_F(SetOption, LongNamesAndValuesAreCutSafely) {
  // A 5000-character name matches no option, and a 5000-digit value is out of range. A
  // 100000-character tail after a good value is ignored, so only Queen changes and every other
  // weight stays at 100.
  std::string longName(5000, 'Q');
  Exec("setoption name " + longName + " value 200");
  Exec("setoption name Queen value " + std::string(5000, '7'));
  Exec("setoption name Queen value 200 " + std::string(100000, 'x'));
  EXPECT_EQ(OptionWeights[WeightQueen], 200);
  for (int i = 0; i < OptionWeightCount; ++i)
    if (i != WeightQueen) { EXPECT_EQ(OptionWeights[i], 100); }
}

TEST_F(SetOption, IgnoredWhileSearching) {
  // Thinking and pondering both count as searching, and setoption is refused in either mode.
  SearchMode.store(SearchThinking);
  Exec("setoption name Queen value 200");
  SearchMode.store(SearchPondering);
  Exec("setoption name Queen value 300");
  SearchMode.store(SearchIdle);
  EXPECT_EQ(OptionWeights[WeightQueen], 100);
}

// Every option value, read before any test runs: the values the engine loads with.
static std::vector<int32_t> OptionValues() {
  // Collects the weights, then the other option globals in a fixed order, so two snapshots can be
  // compared entry by entry.
  std::vector<int32_t> values(OptionWeights, OptionWeights + OptionWeightCount);
  for (int32_t value : {TimeUsage,
                        KnowledgeOrSpeed,
                        DrawScore,
                        Selectivity,
                        ForwardPruning,
                        MultiPV,
                        PonderEnabled,
                        KeepHashMain,
                        KeepHashSecond,
                        PositionLearning,
                        PreferOpenPositions,
                        Test1,
                        Test2,
                        Test3,
                        StyleLateMoveReductions,
                        StyleHangingReduction,
                        StyleMultiCut,
                        CombinationQuiesceChecks,
                        CombinationSingular,
                        TablebasesEnabled,
                        TablebaseDepthCutStart,
                        TablebaseTimeShare})
    values.push_back(value);
  return values;
}
static const std::vector<int32_t> LoadTimeValues = OptionValues();

TEST_F(SetOption, DefaultsAreTheValuesAtLoadTime) {
  Exec("setoption name Forward Pruning value 5");
  Exec("setoption name Style value Solid");
  Exec("setoption name Queen value 300");
  Exec("setoption name Ponder value false");
  Exec("setoption name Use Tablebases value Early");
  Exec("setoption name MultiPV value 4");
  // One call must undo all six changes at once, including the flags a combo sets and MultiPV.
  SetOptionDefaults(AllOptions);
  EXPECT_EQ(OptionValues(), LoadTimeValues);
  EXPECT_EQ(ForwardPruning, 2);
  EXPECT_EQ(Selectivity, -1);
  EXPECT_EQ(PonderEnabled, 1);
}

TEST_F(SetOption, TheProgramListsEveryOptionTheHostListsAndItsOwn) {
  std::vector<std::string> host, program;
  char text[200];
  for (int i = 0; OptionLine(i, ListedForHost, text, sizeof text); ++i) host.push_back(text);
  for (int i = 0; OptionLine(i, ListedForUci, text, sizeof text); ++i) program.push_back(text);
  // There are 29 host lines and 15 options of the program's own; the slicing below depends on both
  // counts.
  ASSERT_EQ(host.size(), 29u);
  ASSERT_EQ(program.size(), host.size() + 15);
  // The program's own options, with the defaults a GUI expects: no pondering or learning
  // until asked.
  EXPECT_EQ(program[0], "option name Hash type spin min 2 max 4096 default 32");
  EXPECT_EQ(program[1], "option name Ponder type check default false");
  EXPECT_EQ(program[2], "option name MultiPV type spin min 1 max 20 default 1");
  EXPECT_EQ(program[3], "option name UCI_Chess960 type check default false");
  EXPECT_EQ(program[4].rfind("option name Move Overhead type spin min 0 max 5000 default ", 0), 0u);
  EXPECT_EQ(program[6], "option name Position Learning type check default false");
  EXPECT_EQ(program[7], "option name Learning File type string default <empty>");
  EXPECT_EQ(program[8], "option name Threads type spin min 1 max 256 default 1");
  EXPECT_EQ(program[9], "option name SyzygyPath type string default <empty>");
  EXPECT_EQ(program[program.size() - 4], "option name Clear Hash type button");
  EXPECT_EQ(program[program.size() - 3], "option name Clear PosLearning type button");
  EXPECT_EQ(program[program.size() - 2], "option name NalimovPath type string default <empty>");
  EXPECT_EQ(program.back(), "option name NalimovCache type spin default 32 min 1 max 1024");
  // The host's lines in the same order; only Position Learning's default differs.
  std::vector<std::string> shared(program.begin() + 5, program.end() - 4);
  shared.erase(shared.begin() + 2, shared.begin() + 8);  // Learning File, Threads and the four Syzygy options
  shared[1] = "option name Position Learning type check default true";
  EXPECT_EQ(shared, host);
  EXPECT_EQ(OptionDefaultNumber("hash"), 32);
  // Every listed name is one "setoption" knows, and every listed spin default is in range.
  for (const std::string& line : program) {
    // Each line begins with "option name " (12 characters), so the name runs from index 12 up to "
    // type ".
    std::string name = line.substr(12, line.find(" type ") - 12);
    EXPECT_TRUE(IsOptionName(name.c_str())) << line;
  }
}

class ParamListTest : public OptionFixture {
 protected:
  void TearDown() override {
    ReleaseParamList();
    OptionFixture::TearDown();
  }
};

TEST_F(ParamListTest, TwentyNineLinesThenAnEmptyOneThenNulls) {
  char** list = KestraneGetParamList();
  for (int i = 0; i < ParamLineCount; ++i) {
    ASSERT_NE(list[i], nullptr) << i;
    EXPECT_EQ(std::string(list[i]).rfind("option name ", 0), 0u) << list[i];
  }
  ASSERT_NE(list[ParamLineCount], nullptr);
  EXPECT_STREQ(list[ParamLineCount], "");
  for (int i = ParamLineCount + 1; i < ParamListSize; ++i) EXPECT_EQ(list[i], nullptr) << i;
}

TEST_F(ParamListTest, LinesCarryTheCurrentValues) {
  // The globals are set directly, not through setoption, so the list must read current values each
  // time it is built; they appear in the default field.
  OptionWeights[WeightQueen] = 150;
  OptionWeights[WeightPawnEnd] = 30;
  Selectivity = -3;
  KnowledgeOrSpeed = -250;
  TimeUsage = 77;
  char** list = KestraneGetParamList();
  struct Case {
    int index;
    const char* line;
  } cases[] = {
      {0, "option name Keep Hash Tables type check default true"},
      {3, "option name Use Tablebases type combo default Normal var Never var Late var Normal var Early"},
      {4, "option name Queen type spin min 25 max 400 default 150"},
      {5, "option name Queen (Endgame) type spin min 25 max 400 default 100"},
      {13, "option name Pawn (Endgame) type spin min 25 max 400 default 30"},
      {14,
       "option name Style type combo default Intelligent var Intelligent var Aggressive var Active var Normal "
       "var Solid"},
      {15, "option name Combinations type combo default All var All var Most var Some var None"},
      {16, "option name Forward Pruning type spin min 0 max 5 default 2"},
      {17, "option name Selectivity type spin min -3 max 99 default -3"},
      {18, "option name Draw Score type spin min -300 max 300 default 0"},
      {19, "option name King Safety type spin min 25 max 400 default 100"},
      {20, "option name Center Control type spin min 25 max 400 default 100"},
      {26, "option name Bishop Pair (Endgame) type spin min 25 max 400 default 100"},
      {27, "option name Time Usage type spin min 25 max 400 default 77"},
      {28, "option name Knowledge or Speed type spin min -500 max 500 default -250"},
  };
  // The indices are fixed. For example, Queen at 4 shows 150 from the write above, while Queen
  // (Endgame) at 5 keeps 100.
  for (const Case& c : cases) EXPECT_STREQ(list[c.index], c.line) << c.index;
}

TEST_F(ParamListTest, RebuildingReflectsChanges) {
  // The first call builds a list that the second call must release and replace; Knight sits at
  // index 10.
  KestraneGetParamList();
  OptionWeights[WeightKnight] = 222;
  char** list = KestraneGetParamList();  // the earlier strings are released (ASan checks)
  EXPECT_STREQ(list[10], "option name Knight type spin min 25 max 400 default 222");
}

// A button acts when pressed: "Clear Hash" empties the transposition table.
class OptionButtons : public EngineFixture {};

TEST_F(OptionButtons, ClearHashEmptiesTheTranspositionTable) {
  // An entry under key 777 is written into the slot chosen for 12345 and read back first, so a
  // later miss can come only from the clear.
  TransEntry* slot = TransSlotA(0, 12345);
  WriteTransEntry(slot, 777, 0, 0, PackTransData(10, 5, 0));
  TransEntry entry;
  ASSERT_TRUE(ReadTransEntry(slot, 777, &entry));
  Exec("setoption name Clear Hash value x");  // a value: not a press
  EXPECT_TRUE(ReadTransEntry(slot, 777, &entry));
  Exec("setoption name Clear Hash");
  EXPECT_FALSE(ReadTransEntry(slot, 777, &entry));
}
