// AnalysePawns: the facts and scores of one pawn configuration. Each pawn is visited once per
// side (counts, passed, doubled and weak pawns); the terms of the structure as a whole follow
// in eval/pawn_terms.cpp. Then the pawn hash table of the entries.
#include <initializer_list>
#include <cstddef>
#include "eval/pawn_structure.h"
#include "base/engine_values.h"
#include "base/types.h"
#include "eval/pawn_terms.h"
#include "eval/root_tables.h"
#include "eval/squares.h"
#include "base/invariant.h"
#include "eval/eval_tables.h"

// Added once for every pawn on a file holding more than one pawn of its side, so a doubled pair
// costs 2 × -7 = -14 before DoubledPawn's other terms.
static const int DoubledPenalty = -7;
// Indexed by file 1 to 8, with zero padding at 0 and 9; a weak d- or e-pawn costs -10, a weak rook
// pawn -3.
static const int WeakByFile[10] = {0, -3, -6, -8, -10, -10, -8, -6, -3, 0};

// Counts own pawns diagonally behind t, 0 to 2; the file tests keep t ± 1 from wrapping onto the
// next rank at the board's edge.
static inline int OwnPawnDefenders(const int8_t* board, int t, int side) {
  int back = side ? 8 : -8, f = FileOf(t), n = 0;
  if (f > 1) n += IsPawn(board, t + back - 1, side);
  if (f < 8) n += IsPawn(board, t + back + 1, side);
  return n;
}

// Must run before ScanSide: it fills the pawn sets, per-file counts, colour counts and rearmost
// ranks that the per-pawn terms read, plus averageFile for PassedPawn and lowFile/highFile for
// CentreAndSpan.
static void CountPawns(PawnScan* ps) {
  PawnEntry* e = ps->e;
  int total = 0;
  // The pawn sets first, without a branch per square; then only the pawns are visited.
  uint64_t white = 0, black = 0;
  for (int s = 1; s <= 64; s++) {
    white |= uint64_t(ps->board[s] == WPawn) << (s - 1);
    black |= uint64_t(ps->board[s] == BPawn) << (s - 1);
  }
  e->pawns[White] = white;
  e->pawns[Black] = black;
  for (uint64_t m = white | black; m; m &= m - 1) {
    int s = __builtin_ctzll(m) + 1;
    // side is 1 for a black pawn and 0 for a white one.
    int side = (black >> (s - 1)) & 1, f = FileOf(s), r = RankOf(s), dark = SquareColour[s];
    int ahead = s + Forward(side);
    e->pawnCount[side]++;
    e->pawnsOnFile[f]++;
    e->sidePawnsOnFile[side][f]++;
    e->colourCount[side][dark]++;
    // Counts pawns with an enemy pawn directly in front, by the colour of the blocked pawn's
    // square.
    if (IsPawn(ps->board, ahead, side ^ 1)) e->blockedColour[side][dark]++;
    // White keeps its lowest rank on the file and Black its highest, starting from the sentinels 9
    // and 0.
    if (side == White ? r < e->rearmost[White][f] : r > e->rearmost[Black][f]) e->rearmost[side][f] = int8_t(r);
    ps->fileSum += f;
    total++;
    if (f < ps->lowFile) ps->lowFile = f;
    if (f > ps->highFile) ps->highFile = f;
  }
  // Every pawn starts as non-passed; PassedPawn takes each passer off its colour's count.
  for (int side = White; side <= Black; side++)
    for (int c = 0; c < 2; c++) e->nonPassedColour[side][c] = e->colourCount[side][c];
  // Truncating mean: pawns on files 1, 4 and 5 give 10 / 3 = 3; no pawns give 0.
  e->averageFile = int8_t(total ? ps->fileSum / total : 0);
  // AddCentreWeight reuses fileSum for the pawn centre, so it must restart from zero.
  ps->fileSum = 0;
}

// Adds `times` copies of the square to the sums CentreAndSpan divides by weight; the rank is taken
// relative to each side.
static void AddCentreWeight(PawnScan* ps, int s, int times) {
  ps->fileSum += times * FileOf(s);
  for (int side = White; side <= Black; side++) ps->rankSum[side] += times * Rel(side, RankOf(s));
  ps->weight += times;
}

// Connected passers, counted from the left pawn of each pair.
static void ConnectedPasser(PawnScan* ps, int side, int s, int f, int r, int sg) {
  const PawnEntry* e = ps->e;
  int fwd = Forward(side), middle = PhaseCode & PhaseMiddlegame;
  // Looks for an own pawn on file f + 1 level with the passer, one rank ahead, or one rank behind
  // (passer on relative rank 5 or higher); the staggered cases earn half, and the behind case
  // reads the row of rank r - 1.
  int rank = 0, half = 0;
  if (IsPawn(ps->board, s + 1, side) && EnemyRearRank(e, side, f + 2) <= r) {
    rank = r;
  } else if (IsPawn(ps->board, s + fwd + 1, side) && EnemyRearRank(e, side, f + 2) <= r + 1) {
    rank = r;
    half = 1;
  } else if (IsPawn(ps->board, s - fwd + 1, side) && r >= 5 && EnemyRearRank(e, side, f + 1) < r &&
             EnemyRearRank(e, side, f + 2) <= r - 1) {
    rank = r - 1;
    half = 1;
  }
  if (!rank) return;
  // Example: full 20 and mid 13 leave an endgame part of 7; halved, full is 10, mid 6 and the
  // endgame part 3, not 10 - 6 = 4.
  int full = PassedByRank(PassedConnected, rank), mid = PassedByRank(PassedConnectedMid, rank);
  int endgamePart = full - mid;
  if (half) {
    full /= 2;
    mid /= 2;
    endgamePart /= 2;  // halved as one difference, not as two rounded halves
  }
  // In the middlegame phase only the middlegame value enters score and the gap to the full value
  // goes to correction; otherwise the full value goes to score.
  if (middle) {
    ps->score += sg * mid;
    ps->correction += sg * endgamePart;
  } else {
    ps->score += sg * full;
  }
}

static void PassedPawn(PawnScan* ps, int side, int s, int f, int r, int sg) {
  PawnEntry* e = ps->e;
  e->passed[side] |= SquareMask[s];
  ps->passers[side]++;
  // Relative rank 6 or 7 sets the flag that PawnEntryHasAdvancedPasser reads.
  if (r >= 6) e->flags |= side ? PawnBlackPasserFar : PawnWhitePasserFar;
  // A passer weighs three times its square and once its promotion square in the pawn centre, on
  // top of ScanSide's single weight.
  AddCentreWeight(ps, s, 3);
  AddCentreWeight(ps, SquareOf(f, side ? 1 : 8), 1);
  e->nonPassedColour[side][SquareColour[s]]--;
  ps->bishopPair[side] += sg * 10;
  // Distance from the average file plus one, so a passer scores at least 1: average file 4 and a
  // passer on file 1 give 4. Only each side's largest is kept.
  int spread = (f > e->averageFile ? f - e->averageFile : e->averageFile - f) + 1;
  if (spread > ps->spread[side]) ps->spread[side] = spread;
  if (PhaseCode & PhaseMiddlegame) {
    ps->score += sg * PassedByRank(PassedGeneralMid, r);
    ps->correction += sg * (PassedByRank(PassedGeneral, r) - PassedByRank(PassedGeneralMid, r));
  } else {
    ps->score += sg * PassedByRank(PassedGeneral, r);
  }
  // A passer on relative rank 4 or beyond with a pawn diagonally behind adds 24 to ending, and 10
  // to score in the endgame phase or to correction otherwise.
  if (r >= 4 && OwnPawnDefenders(ps->board, s, side)) {
    ps->ending += sg * 24;
    if (PhaseCode & PhaseEndgame) ps->score += sg * 10;
    else ps->correction += sg * 10;
  }
  // Pairs are counted from their left pawn, so an h-file passer has no right neighbour to test.
  if (f < 8) ConnectedPasser(ps, side, s, f, r, sg);
}

// A rearmost doubled pawn that is not rammed yet counts as rammed when it can only walk
// into its own pawn. The walk starts on the pawn's own square: a capture from there frees it.
static int WalksIntoOwnPawn(const int8_t* board, int side, int s) {
  int fwd = Forward(side);
  for (int t = s; t >= 1 && t <= 64; t += fwd) {
    if (t != s && IsPawn(board, t, side)) return 1;
    if ((t != s && IsPawn(board, t, side ^ 1)) || EnemyPawnAttackers(board, t, side)) return 0;
  }
  return 0;
}

// Runs for each pawn of a file with two or more own pawns; it may set the caller's rammed flag but
// never clears it.
static void DoubledPawn(PawnScan* ps, int side, int s, int f, int r, int sg, int* rammed) {
  const PawnEntry* e = ps->e;
  int enemy = side ^ 1;
  ps->score += sg * DoubledPenalty;
  // With no enemy pawn on the file, score and the enemy's rookCorrection each drop by 2 in the
  // owner's sign; otherwise only the rearmost own pawn can be marked rammed.
  if (e->sidePawnsOnFile[enemy][f] == 0) {
    ps->rookCorrection[enemy] -= sg * 2;
    ps->score -= sg * 2;
  } else if (!*rammed && OwnRearRank(e, side, f) == r && WalksIntoOwnPawn(ps->board, side, s)) {
    *rammed = 1;
  }
  // The file arrays reach indices 0 and 9, so f ± 1 on an edge file reads an empty padding file.
  // An isolated doubled pawn loses 15, and 5 more when the enemy's pawn on the file is isolated
  // too.
  if (e->sidePawnsOnFile[side][f - 1] == 0 && e->sidePawnsOnFile[side][f + 1] == 0) {
    ps->score -= sg * 15;
    if (e->sidePawnsOnFile[enemy][f] > 0 && e->sidePawnsOnFile[enemy][f - 1] == 0 &&
        e->sidePawnsOnFile[enemy][f + 1] == 0)
      ps->score -= sg * 5;
  }
}

// Reached when no own pawn stands on a neighbouring file level with the pawn or one rank behind,
// as read through OwnRearRank.
static void WeakPawn(PawnScan* ps, int side, int s, int f, int r, int sg) {
  PawnEntry* e = ps->e;
  int enemy = side ^ 1, ahead = s + Forward(side);
  e->weak[side] |= SquareMask[s];
  if (r <= 3) e->flags |= side ? PawnBlackWeakLow : PawnWhiteWeakLow;
  AddCentreWeight(ps, s, 1);
  ps->score += sg * WeakByFile[f];
  // Enemy pawns on both neighbouring files have passed it (or the file is off the board).
  int covered = 1, bothBelow = 1;
  for (int nf : {f - 1, f + 1}) {
    // A missing neighbour file leaves covered set, so a rook-file pawn is judged by its one
    // neighbour.
    if (nf < 1 || nf > 8) continue;
    if (e->sidePawnsOnFile[enemy][nf] == 0 || EnemyRearRank(e, side, nf) > r) covered = 0;
    else if (EnemyRearRank(e, side, nf) == r) bothBelow = 0;
  }
  // -25 when no neighbour's EnemyRearRank equals r, -12 when one does.
  if (covered) ps->score -= sg * (bothBelow ? 25 : 12);
  int enemyOnFile = e->sidePawnsOnFile[enemy][f] > 0;
  // A pawn blocked by an enemy pawn costs only 2 and skips the attack terms; otherwise each enemy
  // pawn attacking the square ahead costs 10.
  if (IsPawn(ps->board, ahead, enemy)) {
    ps->score -= sg * 2;
  } else {
    int attackers = EnemyPawnAttackers(ps->board, ahead, side);
    ps->score -= sg * 10 * attackers;
    if (attackers && r <= 3) {
      ps->score -= sg * 4;
      // The early return skips the half-open terms below, so this pawn gets -5 rookCorrection
      // instead of -7 and no extra -2.
      if (!enemyOnFile) {
        ps->rookCorrection[enemy] -= sg * 5;
        return;
      }
    }
  }
  if (!enemyOnFile) {
    ps->score -= sg * 2;
    ps->rookCorrection[enemy] -= sg * 7;
  }
}

static void ScanSide(PawnScan* ps, int side) {
  PawnEntry* e = ps->e;
  const int8_t* board = ps->board;
  int sg = Sign(side), fwd = Forward(side);
  // The pawn set gives the squares in rising order, as a scan of the board would.
  for (uint64_t m = e->pawns[side]; m; m &= m - 1) {
    int s = __builtin_ctzll(m) + 1;
    int f = FileOf(s), r = Rel(side, RankOf(s)), ahead = s + fwd;
    AddCentreWeight(ps, s, 1);
    // An off-board square ahead reads as empty, so such a pawn is never rammed by this test.
    int aheadCode = (ahead >= 1 && ahead <= 64) ? board[ahead] : 0;
    // Rammed: blocked and nothing to capture (off-board capture squares count as free).
    int rammed = (aheadCode == WPawn || aheadCode == BPawn) && EnemyPawnAttackers(board, s, side) == 0;
    ps->correction += sg * PawnEndgameBlend[side][s];
    if (f > 1) e->pawnAttacks[side] |= SquareMask[ahead - 1];
    if (f < 8) e->pawnAttacks[side] |= SquareMask[ahead + 1];
    int single = e->sidePawnsOnFile[side][f] == 1;
    // No pawn is passed in the opening phase; on a file with several own pawns only one that is
    // not the rearmost can be.
    int passed = !(PhaseCode & PhaseOpening) && EnemyRearRank(e, side, f) < r && EnemyRearRank(e, side, f - 1) <= r &&
                 EnemyRearRank(e, side, f + 1) <= r && (single || OwnRearRank(e, side, f) != r);
    if (passed) PassedPawn(ps, side, s, f, r, sg);
    if (!single) DoubledPawn(ps, side, s, f, r, sg, &rammed);
    int left = OwnRearRank(e, side, f - 1), right = OwnRearRank(e, side, f + 1);
    if (left != r && left != r - 1 && right != r && right != r - 1) WeakPawn(ps, side, s, f, r, sg);
    // Any unrammed pawn clears allRammed; only an unrammed non-passer clears allNonPassedRammed.
    if (!rammed) {
      ps->allRammed = 0;
      if (!passed) ps->allNonPassedRammed = 0;
    }
  }
}

// Saturates the int sums into the entry's narrow fields: a rook correction of 140 is stored as
// 127.
static int8_t Clamp8(int v) { return int8_t(v < -128 ? -128 : v > 127 ? 127 : v); }
static int16_t Clamp16(int v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// The order is needed: CountPawns fills what ScanSide reads, both ScanSide calls feed passers,
// spreads and centre sums to FinishPawnEntry, and only then are the sums clamped into the entry.
void AnalysePawns(const Position* pos, PawnEntry* e) {
  *e = PawnEntry{};
  // LookupPawnEntry replaces this key with the check value after analysis.
  e->key = 1;
  // White's rearmost rank on an empty file is 9 and Black's 0, padding files 0 and 9 included.
  for (int f = 0; f <= 9; f++) {
    e->rearmost[White][f] = 9;
    e->rearmost[Black][f] = 0;
  }
  PawnScan ps{};
  ps.board = pos->board;
  ps.e = e;
  ps.allNonPassedRammed = ps.allRammed = 1;
  // lowFile starts above any file and highFile at 0, so the first pawn sets both.
  ps.lowFile = 9;
  CountPawns(&ps);
  ScanSide(&ps, White);
  ScanSide(&ps, Black);
  FinishPawnEntry(&ps);
  e->score = Clamp16(ps.score);
  e->endingScore = Clamp16(ps.ending);
  e->endgameCorrection = Clamp16(ps.correction);
  for (int side = White; side <= Black; side++) {
    e->rookCorrection[side] = Clamp8(ps.rookCorrection[side]);
    e->bishopPairCorrection[side] = Clamp8(ps.bishopPair[side]);
  }
}

// The pawn-structure table of the search context, its lookups and the entry checker.
static inline uint32_t EntryCheck(uint32_t pawnKey2) { return pawnKey2 ^ PawnStamp; }

const PawnEntry* FindPawnEntry(const Position* pos, uint32_t pawnKey1, uint32_t pawnKey2) {
  // PawnHashSize is a power of two, so the mask keeps key 1's low 14 bits; key 2 must then match
  // the stored check.
  const PawnEntry* e = &TablesOf(pos)->pawns[pawnKey1 & (PawnHashSize - 1)];
  uint32_t check = EntryCheck(pawnKey2);
  // A check of 0 never hits, so a zeroed slot cannot pass as an entry.
  if (check == 0 || e->key != check) return nullptr;
  KESTRANE_ASSERT(PawnEntryIsOk(e, pos->board));
  return e;
}

const PawnEntry* LookupPawnEntry(Position* pos, const PlyState* ps) {
  PawnEntry* e = &TablesOf(pos)->pawns[ps->pawnKey1 & (PawnHashSize - 1)];
  uint32_t check = EntryCheck(ps->pawnKey2);
  if (check != 0 && e->key == check) {
    KESTRANE_ASSERT(PawnEntryIsOk(e, pos->board));
    return e;
  }
  // A miss overwrites whatever the slot held; when the check is 0 the entry is rebuilt on every
  // call.
  AnalysePawns(pos, e);
  e->key = check;
  return e;
}

void PrefetchPawnEntry(const Position* pos, uint32_t pawnKey1) {
  const char* e = reinterpret_cast<const char*>(&TablesOf(pos)->pawns[pawnKey1 & (PawnHashSize - 1)]);
  // Steps through the entry 64 bytes at a time so each of its cache lines is requested; the
  // prefetch only hints and changes no state.
  for (size_t offset = 0; offset < sizeof(PawnEntry); offset += 64) __builtin_prefetch(e + offset);
}

int PawnEntryHasAdvancedPasser(const PawnEntry* entry, int side) {
  return (entry->flags & (side ? PawnBlackPasserFar : PawnWhitePasserFar)) != 0;
}

void ClearPawnHash(EvalTables* tables) {
  for (int i = 0; i < PawnHashSize; i++) tables->pawns[i] = PawnEntry{};
}

// Rebuilds counts, rearmost ranks and attack sets from the board and compares field by field,
// returning 0 at the first mismatch; scores and flags go unchecked.
int PawnEntryIsOk(const PawnEntry* e, const int8_t board[65]) {
  PawnEntry fresh{};
  for (int f = 0; f <= 9; f++) {
    fresh.rearmost[White][f] = 9;
    fresh.rearmost[Black][f] = 0;
  }
  uint64_t pawns[2] = {0, 0};
  for (int s = 1; s <= 64; s++) {
    int code = board[s];
    if (code != WPawn && code != BPawn) continue;
    int side = PieceSide(code), f = FileOf(s), r = RankOf(s);
    pawns[side] |= SquareMask[s];
    fresh.pawnCount[side]++;
    fresh.pawnsOnFile[f]++;
    fresh.sidePawnsOnFile[side][f]++;
    fresh.colourCount[side][SquareColour[s]]++;
    if (side == White ? r < fresh.rearmost[White][f] : r > fresh.rearmost[Black][f])
      fresh.rearmost[side][f] = int8_t(r);
    int ahead = s + Forward(side);
    if (f > 1) fresh.pawnAttacks[side] |= SquareMask[ahead - 1];
    if (f < 8) fresh.pawnAttacks[side] |= SquareMask[ahead + 1];
  }
  for (int side = White; side <= Black; side++) {
    if (e->pawnCount[side] != fresh.pawnCount[side] || e->pawnAttacks[side] != fresh.pawnAttacks[side]) return 0;
    // passed and weak are only checked to lie within the side's pawns.
    if (e->pawns[side] != pawns[side] || ((e->passed[side] | e->weak[side]) & ~pawns[side])) return 0;
    for (int c = 0; c < 2; c++) {
      if (e->colourCount[side][c] != fresh.colourCount[side][c]) return 0;
      if (e->nonPassedColour[side][c] < 0 || e->nonPassedColour[side][c] > e->colourCount[side][c]) return 0;
    }
    for (int f = 0; f <= 9; f++)
      if (e->sidePawnsOnFile[side][f] != fresh.sidePawnsOnFile[side][f] ||
          e->rearmost[side][f] != fresh.rearmost[side][f])
        return 0;
  }
  for (int f = 0; f <= 9; f++)
    if (e->pawnsOnFile[f] != fresh.pawnsOnFile[f]) return 0;
  return 1;
}
