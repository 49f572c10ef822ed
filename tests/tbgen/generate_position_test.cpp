// Values of single positions: mates and stalemates on the board, short mates, promotions
// and en passant.
#include <cstring>
#include <gtest/gtest.h>

#include "tablebase/endgame_table.h"
#include "tablebase/generated_tables.h"
#include "tbgen/generate_position.h"
#include "tbgen/generate_tables.h"
#include "tbgen/generate_verify.h"

namespace {

struct ValueCase {
  const char* fen;
  int moves;     // +n mate in n, -n mated in n, 0 draw
  bool mateNow;  // the side to move is checkmated
};

void ExpectValues(const ValueCase* cases, int count) {
  for (int i = 0; i < count; i++) {
    uint16_t value = GeneratedValueOfFen(cases[i].fen);
    ASSERT_NE(value, GenBroken) << cases[i].fen << " " << GeneratedTablesError();
    bool mateNow;
    int moves = GenValueMoves(value, &mateNow);
    EXPECT_EQ(moves, cases[i].moves) << cases[i].fen;
    EXPECT_EQ(mateNow, cases[i].mateNow) << cases[i].fen;
  }
}

TEST(TbGeneratePositions, MatesAndStalemates) {
  static const ValueCase cases[] = {
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 0, true},    // queen mate
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0, false},   // stalemate
      {"R6k/8/6K1/8/8/8/8/8 b - - 0 1", 0, true},     // rook mate on the edge
      {"k7/P7/1K6/8/8/8/8/8 b - - 0 1", 0, false},    // pawn stalemate in the corner
      {"k7/P7/K7/8/8/8/8/8 w - - 0 1", 0, false},     // blocked rook pawn: a draw
      {"7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", 1, false},   // Qb8 mates
      {"7k/8/6K1/8/8/8/8/1Q6 b - - 0 1", -1, false},  // Kg8 forced, Qb8 mates
      {"8/8/8/8/8/8/1k6/1Q1K4 b - - 0 1", 0, false},  // Kxb1: a draw
  };
  ExpectValues(cases, sizeof cases / sizeof cases[0]);
}

// A pawn on the seventh rank: promoting is at most one move beyond the queen's mate.
TEST(TbGeneratePositions, PromotionsReachOtherTables) {
  uint16_t pawn = GeneratedValueOfFen("8/4P3/8/8/8/8/k7/4K3 w - - 0 1");
  uint16_t queen = GeneratedValueOfFen("4Q3/8/8/8/8/8/k7/4K3 b - - 0 1");
  ASSERT_NE(pawn, GenBroken);
  ASSERT_NE(queen, GenBroken);
  bool mateNow;
  int afterPromotion = GenValueMoves(queen, &mateNow);
  ASSERT_LT(afterPromotion, 0);
  EXPECT_LE(GenValueMoves(pawn, &mateNow), -afterPromotion + 1);
  EXPECT_GT(GenValueMoves(pawn, &mateNow), 0);
}

// Black's d4 pawn may take e3 en passant only right after e2-e4: with the right the position
// is worth the best of its moves and the capture, and the capture here saves Black.
TEST(SlowTbGeneratePositions, EnPassantRight) {
  const char* withRight = "8/8/8/8/3pP3/8/8/k1K5 b - e3 0 1";
  const char* without = "8/8/8/8/3pP3/8/8/k1K5 b - - 0 1";
  const char* afterCapture = "8/8/8/8/8/4p3/8/k1K5 w - - 0 1";
  uint16_t a = GeneratedValueOfFen(withRight), b = GeneratedValueOfFen(without), c = GeneratedValueOfFen(afterCapture);
  ASSERT_NE(a, GenBroken) << GeneratedTablesError();
  ASSERT_NE(b, GenBroken);
  ASSERT_NE(c, GenBroken);
  uint16_t capture = GenMoverValue(c);
  uint16_t best = GenPreference(capture) > GenPreference(b) ? capture : b;
  EXPECT_EQ(a, best);
}

}  // namespace

// The generator's names of materials against the table of records.
namespace {

// Every record up to five pieces is a name the generator takes as it stands, and the
// colour-swapped material of a position is named as the record names it.
TEST(TbGenerateMaterial, NamesFollowTheRecordTable) {
  for (int record = 1; record < FirstSixPieceRecord; record++) {
    const char* name = EndgameTable[record].name;
    GenMaterial mat;
    ASSERT_EQ(ParseMaterialName(name, &mat), 1) << name;
    GenPos pos{};
    pos.men = int8_t(mat.men);
    for (int i = 0; i < mat.men; i++)
      pos.sq[i] = int8_t(i), pos.kind[i] = mat.kind[i], pos.color[i] = int8_t(1 - mat.color[i]);
    GenMaterial named;
    int swapped;
    MaterialOfPosition(&pos, &named, &swapped);
    EXPECT_STREQ(named.name, name);
    bool symmetric = (EndgameTable[record].flags & EndgameSymmetric) != 0;
    EXPECT_EQ(swapped, symmetric ? 0 : 1) << name;
  }
}

TEST(TbGenerateMaterial, BadNames) {
  GenMaterial mat;
  for (const char* name : {"", "k", "kk", "kqk7", "qkk", "kqkrk", "kqqqkrr", "kqkx"})
    EXPECT_EQ(ParseMaterialName(name, &mat), 0) << name;
}

}  // namespace

// The forward check on single positions whose legal moves pins and checks decide: it agrees
// with the generated value and reports the value changed by two plies.
namespace {

// The generator position of a FEN with the men in the table's order; false when the FEN is
// not a position of the table's material.
bool PositionOfFen(const GenTable* table, const char* fen, GenPos* out) {
  GenPos pos;
  return GenPositionOfFen(fen, &pos) && ArrangeForMaterial(&table->mat, &pos, 0, out) == 1;
}

// Runs the forward check on the position's number with its stored value moved by `plies`;
// the value is put back afterwards. Returns the disagreements found, -1 on a bad case.
int64_t CheckWithShift(const char* name, const char* fen, int plies) {
  GenTable* table = const_cast<GenTable*>(GeneratedTable(name));
  if (!table) return -1;
  GenJob* job = new GenJob();
  job->table = table;
  GenMaterial exitMaterials[GenMaxExits];
  job->exitCount = GenExitMaterials(&table->mat, exitMaterials, job->exits);
  for (int k = 0; k < job->exitCount; k++)
    if (exitMaterials[k].men > 2) job->exits[k].table = GeneratedTable(exitMaterials[k].name);
  GenPos pos;
  uint64_t numbers[2];
  int64_t result = -1;
  if (PositionOfFen(table, fen, &pos) && GenIndexOf(&table->mat, &pos, numbers) > 0) {
    uint8_t* slot = &table->value[pos.side][numbers[0]];
    uint8_t kept = *slot;
    *slot = uint8_t(kept + plies);
    uint64_t n = numbers[0] + uint64_t(pos.side) * table->sideSize;
    GenVerifyRange(job, n, n + 1);
    *slot = kept;
    result = int64_t(job->mismatches.load());
  }
  delete job;
  return result;
}

TEST(SlowTbGenerateVerify, PinsAndChecks) {
  static const char* const fens[] = {
      "k7/8/8/4r3/8/8/4Q3/4K3 w - - 0 1",   // queen pinned on a file: only moves along it, Qxe5
      "8/8/8/8/8/2k5/3r4/4Q2K b - - 0 1",   // rook pinned on a diagonal: no rook move at all
      "r3k3/8/8/8/7Q/8/8/K7 w - - 0 1",     // check on the a-file: Qa4 blocks, the king steps aside
      "4k3/8/8/8/8/8/8/r2K3Q w - - 0 1",    // check on the first rank: e1 stays on the line
      "4k3/8/8/8/1r6/8/8/1Q2K3 b - - 0 1",  // rook in front of the queen on the b-file, not pinned
  };
  for (const char* fen : fens) {
    EXPECT_EQ(CheckWithShift("kqkr", fen, 0), 0) << fen << " " << GeneratedTablesError();
    EXPECT_EQ(CheckWithShift("kqkr", fen, 2), 1) << fen;
  }
}

}  // namespace
