/*
 * Checks that SettingsSignature() changes with each option listed in Inputs and stays put for
 * options outside that list. Each test starts from SetOptionDefaults(), moves one global at a
 * time, compares the signature with a baseline taken first, and puts the value back. The globals
 * are shared state, so every case must restore its value before the next signature is read.
 */
#include <gtest/gtest.h>

#include "protocol/options.h"
#include "search/learning/learning_record.h"

// Every value that enters the signature, each with a second value to move it to.
struct SignatureInput {
  const char* name;
  int32_t* value;
  // The value to move to; the first test asserts it differs from the default before using it.
  int32_t other;
};

// Each entry is changed alone, so a signature that ignores one of these globals fails under that
// entry's name.
static const SignatureInput Inputs[] = {
    {"tablebases enabled", &TablebasesEnabled, 0},
    {"tablebase depth cut", &TablebaseDepthCutStart, -5},
    {"tablebase time share", &TablebaseTimeShare, 40},
    {"keep hash main", &KeepHashMain, 0},
    {"keep hash second", &KeepHashSecond, 0},
    {"queen", &OptionWeights[WeightQueen], 101},
    {"rook", &OptionWeights[WeightRook], 99},
    {"bishop", &OptionWeights[WeightBishop], 150},
    {"knight", &OptionWeights[WeightKnight], 25},
    {"pawn", &OptionWeights[WeightPawn], 400},
    {"queen endgame", &OptionWeights[WeightQueenEnd], 101},
    {"rook endgame", &OptionWeights[WeightRookEnd], 101},
    {"bishop endgame", &OptionWeights[WeightBishopEnd], 101},
    {"knight endgame", &OptionWeights[WeightKnightEnd], 101},
    {"pawn endgame", &OptionWeights[WeightPawnEnd], 101},
    {"king safety", &OptionWeights[WeightKingSafety], 101},
    {"passed pawns", &OptionWeights[WeightPassedPawns], 101},
    {"passed pawns endgame", &OptionWeights[WeightPassedPawnsEnd], 101},
    {"pawn structure", &OptionWeights[WeightPawnStructure], 101},
    {"pawn structure endgame", &OptionWeights[WeightPawnStructureEnd], 101},
    {"center control", &OptionWeights[WeightCenterControl], 101},
    {"bishop pair", &OptionWeights[WeightBishopPair], 101},
    {"bishop pair endgame", &OptionWeights[WeightBishopPairEnd], 101},
    {"fixed weight", &OptionWeights[WeightFixed], 101},
    {"draw score", &DrawScore, -1},
    {"selectivity", &Selectivity, -3},
    {"forward pruning", &ForwardPruning, 5},
    {"prefer open positions", &PreferOpenPositions, 1},
    {"style reductions", &StyleLateMoveReductions, 0},
    {"style hanging", &StyleHangingReduction, 0},
    {"style multi-cut", &StyleMultiCut, 0},
    {"quiescence checks", &CombinationQuiesceChecks, 0},
    {"singular", &CombinationSingular, 0},
    {"test1", &Test1, 1},
    {"test2", &Test2, 1},
    {"test3", &Test3, 1},
    {"knowledge or speed", &KnowledgeOrSpeed, 500},
};

class SettingsSignatureTest : public ::testing::Test {
 protected:
  // Resetting before each test keeps the baseline independent of what an earlier test left in the
  // globals.
  void SetUp() override { SetOptionDefaults(); }
};

TEST_F(SettingsSignatureTest, EveryPlayOptionChangesItAndRestoringBringsItBack) {
  uint32_t base = SettingsSignature();
  // With nothing changed, a second call must match, so the signature is repeatable.
  EXPECT_EQ(SettingsSignature(), base);
  for (const SignatureInput& input : Inputs) {
    int32_t saved = *input.value;
    ASSERT_NE(saved, input.other) << input.name;
    *input.value = input.other;
    EXPECT_NE(SettingsSignature(), base) << input.name;
    *input.value = saved;
    // Restoring must give the baseline back exactly, so nothing carries over from the changed
    // value.
    EXPECT_EQ(SettingsSignature(), base) << input.name;
  }
}

TEST_F(SettingsSignatureTest, OptionsOutsidePlayLeaveItAlone) {
  uint32_t base = SettingsSignature();
  // Each of these is moved by 3 and restored; an unchanged signature shows they are kept out of
  // it.
  int32_t* outside[] = {&MultiPV, &PonderEnabled, &PositionLearning, &TimeUsage};
  for (int32_t* value : outside) {
    int32_t saved = *value;
    *value = saved + 3;
    EXPECT_EQ(SettingsSignature(), base);
    *value = saved;
  }
}

TEST_F(SettingsSignatureTest, SwappedWeightsGiveAnotherSignature) {
  // The same 120 on the queen, then on the rook with the queen at 100, must differ, so the
  // signature tells which weight moved, not just their total.
  OptionWeights[WeightQueen] = 120;
  uint32_t queenUp = SettingsSignature();
  OptionWeights[WeightQueen] = 100;
  OptionWeights[WeightRook] = 120;
  EXPECT_NE(SettingsSignature(), queenUp);
  OptionWeights[WeightRook] = 100;
}
