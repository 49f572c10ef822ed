// Knight, bishop, rook and queen terms, the file interplay of rooks and minor pieces, the
// bishop terms by pawn colour, and centre control with knight and bishop mobility (the last,
// lazily skipped term, with the bishop-mobility cache). Each term is told for `us`; the
// result is added with us's sign.
#include "eval/pieces.h"
#include <cstdint>
#include <initializer_list>
#include "board/geometry.h"
#include "board/position.h"
#include "base/engine_values.h"
#include "board/piece_values.h"
#include "base/types.h"
#include "eval/eval_tables.h"
#include "eval/root_tables.h"
#include "eval/pawn_terms.h"
#include "eval/squares.h"

static const int KnightKingWing[9] = {8, 8, 8, 8, 5, 3, 1, 0, 0};
static const int BadBishop[17] = {44, 35, 27, 20, 14, 9, 5, 2, 0, -2, -5, -9, -14, -20, -27, -35, -44};

static int OwnPawnAt(const EvalNode* n, int us, int s) { return IsCode(n, s, OwnPiece(us, WPawn)); }
static int EnemyPawnAt(const EvalNode* n, int us, int s) { return IsCode(n, s, OwnPiece(us ^ 1, WPawn)); }
static int Occupied(const EvalNode* n, int s) { return s >= 1 && s <= 64 && n->board[s] != 0; }

// Some enemy slider attacks s and, beyond s on its line, stands a piece of s's colour
// worth more than that slider.
static int PinnedToMore(const EvalNode* n, int s, int enemy) {
  const AttackCell* cell = &n->pos->attacks[enemy].cell[s];
  if (cell->sliders == 0) return 0;
  int colour = PieceSide(n->board[s]);
  for (int i = 0; i < cell->count; i++) {
    int a = cell->from[i], code = n->board[a];
    if (!IsSlider(code)) continue;
    for (const uint8_t* beyond = BeyondList[s][a]; *beyond; beyond++) {
      int there = n->board[*beyond];
      if (!there) continue;
      if (PieceSide(there) == colour && PieceValue[there] > PieceValue[code]) return 1;
      break;
    }
  }
  return 0;
}

// Shared by knights, bishops (markFile set) and rooks: an unguarded piece pinned to more
// behind it loses 10; a pawn-guarded one on a file without pawns marks that file in minorFiles.
static inline int DefendedOrPinned(EvalNode* n, int us, int s, int markFile) {
  if (!(n->pe->pawnAttacks[us] & SquareMask[s])) {
    if (n->pos->attacks[us ^ 1].cell[s].sliders && PinnedToMore(n, s, us ^ 1)) return -10;
    return 0;
  }
  if (markFile && n->pe->pawnsOnFile[FileOf(s)] == 0) n->minorFiles[us] |= uint8_t(1 << (FileOf(s) - 1));
  return 0;
}

static int Knight(EvalNode* n, int us, int s) {
  const PawnEntry* e = n->pe;
  int them = us ^ 1, v = 0, fwd = Forward(us);
  if (e->flags & PawnClosedCentre) v += 5;
  if (RelRank(us, s) >= 5 && OwnPawnAt(n, us, s - fwd)) v -= 10;
  int pawnGuarded = (e->pawnAttacks[us] & SquareMask[s]) != 0;
  if (!(CentreMask[us] & SquareMask[s])) {
    if (s == SideSquare(us, sq::C3) && NamedHas(n, us, us, WPawn, sq::C2) && NamedHas(n, us, us, WPawn, sq::D4) &&
        NamedHas(n, us, them, WPawn, sq::D5) && FileOf(n->king[us]) >= 5 && !n->endgame)
      v -= 20;
  } else {
    if (e->outposts[us] & SquareMask[s]) {
      int sameColourBishops = SquareColour[s] ? n->darkBishops[them] : n->lightBishops[them];
      v += (pawnGuarded && n->knights[them] == 0 && sameColourBishops == 0) ? 15 : 5;
    }
    if (pawnGuarded) v += 14;
    else if (RelRank(us, s) <= 6 && EnemyPawnAt(n, us, s + fwd)) v += 5;
  }
  if (n->queens[us] && WingOf(FileOf(s)) == WingOf(FileOf(n->king[them])))
    v += KnightKingWing[Abs(RankOf(s) - RankOf(n->king[them]))];
  return v + DefendedOrPinned(n, us, s, 1);
}

static int Bishop(EvalNode* n, int us, int s) {
  const PawnEntry* e = n->pe;
  PrefetchBishopMobility(n, us, s);
  int them = us ^ 1, v = 0, fwd = Forward(us);
  if (e->flags & PawnOpenCentre) v += 6;
  v -= 3 * e->blockedColour[us][SquareColour[s]];
  if (RelRank(us, s) >= 5 && OwnPawnAt(n, us, s - fwd)) v -= 10;
  if (!n->endgame) {
    if (OnDiagonal(s, n->king[them])) v += 5;
    if (n->queen[them] && OnDiagonal(s, n->queen[them])) v += 3;
  } else {
    v += 3;
  }
  // Trapped and hemmed bishops, squares named from us's side; all of them on the a- or h-file.
  int file = FileOf(s);
  if (file == 1 || file == 8) {
    int x = SideSquare(us, s);
    auto enemyPawn = [&](int named) { return NamedHas(n, us, them, WPawn, named); };
    auto enemyPawnGuards = [&](int named) { return (e->pawnAttacks[them] & SquareMask[SideSquare(us, named)]) != 0; };
    if (x == sq::A7 && enemyPawn(sq::B6)) {
      v -= enemyPawn(sq::C7) ? 120 : 60;
    } else if (x == sq::H7 && enemyPawn(sq::G6)) {
      v -= enemyPawn(sq::F7) ? 120 : 60;
    } else if (x == sq::A2 && enemyPawn(sq::C4)) {
      v -= enemyPawnGuards(sq::C4) ? 24 : 14;
    } else if (x == sq::H2 && enemyPawn(sq::F4)) {
      v -= enemyPawnGuards(sq::F4) ? 24 : 14;
    } else if (x == sq::A1 && enemyPawn(sq::C3)) {
      v -= (enemyPawn(sq::B4) || enemyPawn(sq::D4)) ? 65 : 15;
    } else if (x == sq::H1 && enemyPawn(sq::F3)) {
      v -= (enemyPawn(sq::G4) || enemyPawn(sq::E4)) ? 65 : 15;
    } else if (file == 1 && RelRank(us, s) >= 3 && OwnPawnAt(n, us, s - fwd + 1)) {
      v -= 12;
    } else if (file == 8 && RelRank(us, s) >= 3 && OwnPawnAt(n, us, s - fwd - 1)) {
      v -= 12;
    }
  }
  return v + DefendedOrPinned(n, us, s, 1);
}

// The queen term for rooks: the own queen on the enemy king's wing.
static int QueenOnKingWing(const EvalNode* n, int us) {
  int q = n->queen[us], k = n->king[us ^ 1];
  if (!q || WingOf(FileOf(q)) != WingOf(FileOf(k))) return 0;
  return 20 - 2 * Abs(RankOf(q) - RankOf(k));
}

// A rook shut in between neighbours on its rank, and a rook on the seventh against a king
// on the seventh or eighth (with the own queen there too).
static int RookOnRank(EvalNode* n, int us, int s, int r) {
  const ClassConstants* c = &PieceConstants;
  int them = us ^ 1, v = 0, f = FileOf(s);
  int left = f > 1 ? n->board[s - 1] : 1, right = f < 8 ? n->board[s + 1] : 1;
  if (left && right) {
    v -= 8;
    int x = SideSquare(us, s);
    if (x == sq::A2 && NamedHas(n, us, us, WPawn, sq::B2)) v -= NamedHas(n, us, us, WPawn, sq::A3) ? 20 : 12;
    if (x == sq::H2 && NamedHas(n, us, us, WPawn, sq::G2)) v -= NamedHas(n, us, us, WPawn, sq::H3) ? 20 : 12;
  }
  int enemyKingRank = RelRank(us, n->king[them]);
  if (r == 7 && (enemyKingRank == 7 || enemyKingRank == 8)) {
    if (enemyKingRank == 7) {
      v += c->rookSeventhKingSeventh;
    } else {
      v += c->rookSeventhKingEighth;
      if (n->pe->flags & (us ? PawnBlackPasserFar : PawnWhitePasserFar)) v += 20;
    }
    if (n->queen[us] && RelRank(us, n->queen[us]) == 7) n->acc[GroupPieces] += Sign(us) * 18;
  }
  return v;
}

// The nearest own rook that sees this one: along the rank on the first or seventh, or along
// a file without own pawns.
static int RooksConnected(const EvalNode* n, int us, int s, int r, int f) {
  const ClassConstants* c = &PieceConstants;
  const PawnEntry* e = n->pe;
  const AttackCell* own = &n->pos->attacks[us].cell[s];
  if (n->rooks[us] < 2 || !own->sliders) return 0;
  for (int i = own->count - 1; i >= 0; i--) {
    int a = own->from[i];
    if (n->board[a] != OwnPiece(us, WRook)) continue;
    if (RankOf(a) == RankOf(s)) {
      if (r == 1) return c->rooksConnectedFirst;
      if (r >= 7) return c->rooksConnectedSeventh;
      return 0;
    }
    if (e->sidePawnsOnFile[us][f] == 0) return e->sidePawnsOnFile[us ^ 1][f] ? c->rooksHalfOpenFile : c->rooksOpenFile;
    return 0;
  }
  return 0;
}

// A rook ahead of its own pawns: an enemy pawn in front of it, an own pawn right behind.
static int RookAheadOfPawns(const EvalNode* n, int us, int s, int r, int f) {
  int v = 0, fwd = Forward(us);
  if (r < EnemyRearRank(n->pe, us, f)) v -= 8;
  if (OwnPawnAt(n, us, s - fwd)) v -= Occupied(n, s + fwd) ? 42 : 12;
  return v;
}

// The rook's file before the endgame: open and half-open files, near the enemy king or on
// its wing; *attack receives the part that counts as attack.
static int RookFileMiddlegame(EvalNode* n, int us, int s, int r, int f, int* attack) {
  const PawnEntry* e = n->pe;
  int them = us ^ 1, v = 0;
  int ownPawns = e->sidePawnsOnFile[us][f], enemyPawns = e->sidePawnsOnFile[them][f];
  int kingFile = FileOf(n->king[them]), dk = Abs(f - kingFile);
  if (ownPawns == 0 && enemyPawns == 0) {
    n->rookOpenFiles[us] |= uint8_t(1 << (f - 1));
    if (n->queen[them] && FileOf(n->queen[them]) == f) v += 12;
    if (FlankOf(f) == WingOf(kingFile) && n->queen[us] && WingOf(FileOf(n->queen[us])) == WingOf(kingFile))
      *attack += QueenOnKingWing(n, us);
    else if (n->queen[us] && FileOf(n->queen[us]) == f && RelRank(us, n->queen[us]) < r) *attack += 8;
    v += 20 - e->openFiles;
    if (dk <= 2) v += 2 * n->phase[us] - 4 * dk + (FlankOf(f) ? 26 : 7);
  } else if (ownPawns == 0) {
    int rear = SquareOf(f, e->rearmost[them][f]);
    v += (e->pawnAttacks[them] & SquareMask[rear]) ? 4 : 10;
    if (dk <= 2) {
      v += n->phase[us] - 2 * dk;
      if (FlankOf(f)) {
        v += 15;
        if (FlankOf(f) == WingOf(kingFile)) *attack += QueenOnKingWing(n, us);
      } else {
        v += 4;
      }
    }
  } else if (r > OwnRearRank(e, us, f)) {
    if (FlankOf(f) == WingOf(kingFile)) {
      v += enemyPawns ? 5 : 10;
      *attack += QueenOnKingWing(n, us);
    } else {
      v += RookAheadOfPawns(n, us, s, r, f);
    }
  } else if (EnemyRearRank(e, us, f) == OwnRearRank(e, us, f) + 1) {
    v -= 7;
  }
  return v;
}

// The rook's file in the endgame: open files, and the rook behind or ahead of its pawns.
static int RookFileEndgame(EvalNode* n, int us, int s, int r, int f) {
  const PawnEntry* e = n->pe;
  int them = us ^ 1, v = 3, fwd = Forward(us);
  int ownPawns = e->sidePawnsOnFile[us][f], enemyPawns = e->sidePawnsOnFile[them][f];
  if (ownPawns == 0 && enemyPawns == 0) {
    v += 16 - e->openFiles;
    n->rookOpenFiles[us] |= uint8_t(1 << (f - 1));
    if (n->queen[them] && FileOf(n->queen[them]) == f) v += 10;
  } else if (ownPawns == 0) {
    if (5 - e->openFiles > 0) v += 5 - e->openFiles;
  } else {
    int p = SquareOf(f, e->rearmost[us][f]), pr = RelRank(us, p);
    if (r < pr) {
      if (!(e->passed[us] & SquareMask[p])) v -= 4 * ((8 - pr) + (EnemyPawnAt(n, us, p + fwd) ? 2 : 0));
    } else {
      v += RookAheadOfPawns(n, us, s, r, f);
    }
  }
  return v;
}

static int Rook(EvalNode* n, int us, int s) {
  int f = FileOf(s), r = RelRank(us, s), attack = 0;
  int v = RookOnRank(n, us, s, r) + RooksConnected(n, us, s, r, f);
  if (!(PhaseCode & PhaseEndgame) && !n->afterCaptures) v += RookFileMiddlegame(n, us, s, r, f, &attack);
  else v += RookFileEndgame(n, us, s, r, f);
  n->acc[GroupPieces] += Sign(us) * attack;
  return v + DefendedOrPinned(n, us, s, 0);
}

static int Queen(EvalNode* n, int us, int s) {
  const PawnEntry* e = n->pe;
  int them = us ^ 1, v = 0, fwd = Forward(us), f = FileOf(s), k = n->king[them];
  if (!SameWingFlag && WingOf(f) == WingOf(FileOf(k))) v += 18 - 2 * Abs(RankOf(s) - RankOf(k));
  if (Distance(s, k) <= 2) v += 13;
  if (e->sidePawnsOnFile[us][f] == 0) {
    if (e->sidePawnsOnFile[them][f] == 0) {
      if (n->rooks[them] == 0) v += 16 - 2 * e->openFiles;
    } else {
      v += 5;
    }
  }
  if (RelRank(us, s) != 1) {
    int below = s - fwd, side = f == 1 ? 1 : -1;
    int count =
        (f == 1 || f == 8) ? OwnPawnAt(n, us, below) + OwnPawnAt(n, us, below + side) + OwnPawnAt(n, us, s + side) : 0;
    if (count >= 2) v -= 10;
    else if (RelRank(us, s) >= 4 && OwnPawnAt(n, us, below)) v -= 8;
  }
  return v;
}

int PieceTerm(EvalNode* n, int us, int s) {
  switch (PieceKind(n->board[s])) {
    case WKnight: return Knight(n, us, s);
    case WBishop: return Bishop(n, us, s);
    case WRook: return Rook(n, us, s);
    case WQueen: return Queen(n, us, s);
    default: return 0;
  }
}

// The terms add up in any order: pawns are read from the pawn entry's set and the
// pieces kind by kind from their slots, which keeps each loop's branches predictable.
template <int (*Term)(EvalNode*, int, int)>
static int SlotTerms(EvalNode* n, int us, int kind) {
  const uint8_t* list = n->pos->pieceList[us];
  const PieceSlots* slots = &n->pos->slots[OwnPiece(us, kind)];
  int v = 0;
  for (int i = 0; i < slots->count; i++) {
    int s = list[slots->entry[i]];
    if (s && s != CapturedMark) v += Term(n, us, s);
  }
  return v;
}

void EvaluatePieces(EvalNode* n) {
  for (int us = White; us <= Black; us++) {
    for (uint64_t m = n->pe->pawns[us]; m; m &= m - 1) PawnTerms(n, us, __builtin_ctzll(m) + 1);
    int v = SlotTerms<Knight>(n, us, WKnight) + SlotTerms<Bishop>(n, us, WBishop) + SlotTerms<Rook>(n, us, WRook) +
            SlotTerms<Queen>(n, us, WQueen);
    n->acc[GroupPieces] += Sign(us) * v;
  }
}

void EvaluatePieceCorrections(EvalNode* n) {
  const PawnEntry* e = n->pe;
  for (int us = White; us <= Black; us++) {
    if (!n->rooks[us]) continue;
    n->pawnAcc[GroupPawnStructure] += e->rookCorrection[us];
    // Counted bit by bit: the set is nearly always empty.
    int blocked = 0;
    for (unsigned files = n->rookOpenFiles[us] & n->minorFiles[us ^ 1]; files; files &= files - 1) blocked++;
    n->acc[GroupPieces] -= Sign(us) * 8 * blocked;
  }
  if (n->afterCaptures) n->pawnAcc[GroupPawnStructure] += e->endgameCorrection;
}

void EvaluateBishopColours(EvalNode* n) {
  const PawnEntry* e = n->pe;
  for (int us = White; us <= Black; us++) {
    int them = us ^ 1;
    if (n->bishops[us] == 1) {
      int c = n->darkBishops[us] ? 1 : 0;
      int d = e->colourCount[us][c] - e->colourCount[us][c ^ 1];
      int v = BadBishop[(d < -8 ? -8 : d > 8 ? 8 : d) + 8];
      if (n->knights[us] == 0 && n->bishops[them] == 0)
        v += (e->nonPassedColour[them][c] - e->nonPassedColour[them][c ^ 1]) * (n->phase[us] == 1 ? 4 : 2);
      n->acc[GroupPieces] += Sign(us) * v;
    } else if (n->bishops[us] >= 2) {
      n->pawnAcc[GroupPawnStructure] += e->bishopPairCorrection[us];
    }
  }
}

// Centre control and knight and bishop mobility.
static const int8_t KnightSafeSquare[65] = {
    0, 0, 1, 1, 1, 1, 1, 1, 0,  //
    1, 2, 2, 2, 2, 2, 2, 1,     //
    1, 2, 3, 3, 3, 3, 2, 1,     //
    1, 2, 3, 4, 4, 3, 2, 1,     //
    1, 2, 3, 4, 4, 3, 2, 1,     //
    1, 2, 3, 3, 3, 3, 2, 1,     //
    1, 2, 2, 2, 2, 2, 2, 1,     //
    0, 1, 1, 1, 1, 1, 1, 0,
};
static const int BishopPawnMobility[18] = {-20, -13, -5, 2, 4, 6, 8, 10, 11, 11, 12, 12, 13, 13, 14, 14, 14, 14};
static const int Diagonals[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};

void ClearMobilityCache(EvalTables* tables) {
  for (int i = 0; i < MobilityCacheSize; i++) tables->mobility[i] = MobilityEntry{};
}

static int CentrePart(const EvalNode* n) {
  const AttackCell* w = n->pos->attacks[White].cell;
  const AttackCell* b = n->pos->attacks[Black].cell;
  auto W = [&](int s) { return w[s].count; };
  auto B = [&](int s) { return b[s].count; };
  using namespace sq;
  int v = 0;
  for (int s : {C3, C4, C5, C6, F3, F4, F5, F6}) v += W(s) - B(s);
  v += 3 * (W(D5) + W(E5) - B(D4) - B(E4));
  v += 2 * (W(D4) + W(E4) + W(D6) + W(E6) - B(D5) - B(E5) - B(D3) - B(E3));
  v += W(D3) + W(E3) + W(C7) + W(D7) + W(E7) + W(F7) - B(D6) - B(E6) - B(C2) - B(D2) - B(E2) - B(F2);
  return 2 * v;
}

static int KnightMobility(const EvalNode* n, int us, int s) {
  int them = us ^ 1, v = 0, safe = 0;
  for (const uint8_t* jump = KnightTargets[s]; *jump; jump++) {
    int t = *jump, code = n->board[t];
    if (n->pe->pawnAttacks[them] & SquareMask[t]) {
      v -= 3;
    } else if ((!code || PieceSide(code) == them) && AttackCount(n, us, t) > AttackCount(n, them, t)) {
      v += KnightSafeSquare[t];
      safe = 1;
    } else {
      v += 1;
    }
  }
  return safe ? v : v + PieceConstants.knightNoSafeSquare;
}

// Squares on the bishop's diagonals not covered by enemy pawns, with pawns as the only
// obstacles: own pawns end a diagonal, an enemy pawn ends it after counting.
static int BishopPawnMobilityCount(const EvalNode* n, int us, int s) {
  int them = us ^ 1, count = 0;
  for (const auto& d : Diagonals) {
    for (int t = StepFrom(s, d[0], d[1]); t; t = StepFrom(t, d[0], d[1])) {
      int code = n->board[t];
      if (code == OwnPiece(us, WPawn)) break;
      if (!(n->pe->pawnAttacks[them] & SquareMask[t])) count++;
      if (code == OwnPiece(them, WPawn)) break;
    }
  }
  return count;
}

static inline uint32_t BishopKey1(const EvalNode* n, int us, int s) {
  return n->ps->pawnKey1 ^ ZobristKey1[OwnPiece(us, WBishop)][s];
}

void PrefetchBishopMobility(const EvalNode* n, int us, int s) {
  __builtin_prefetch(&TablesOf(n->pos)->mobility[BishopKey1(n, us, s) & (MobilityCacheSize - 1)]);
}

static int BishopMobility(const EvalNode* n, int us, int s) {
  uint32_t key1 = BishopKey1(n, us, s);
  uint32_t key2 = n->ps->pawnKey2 ^ ZobristKey2[OwnPiece(us, WBishop)][s];
  MobilityEntry* e = &TablesOf(n->pos)->mobility[key1 & (MobilityCacheSize - 1)];
  if ((e->word0 >> 8) == (key1 >> 8) && e->word1 == key2) return int8_t(e->word0 & 0xFF);
  int count = BishopPawnMobilityCount(n, us, s);
  int v = BishopPawnMobility[count > 17 ? 17 : count];
  e->word0 = (key1 & 0xFFFFFF00u) | (uint32_t(v) & 0xFF);
  e->word1 = key2;
  return v;
}

int MobilityTerm(EvalNode* n, int us, int s) {
  int kind = PieceKind(n->board[s]);
  return kind == WKnight ? KnightMobility(n, us, s) : kind == WBishop ? BishopMobility(n, us, s) : 0;
}

int CentreAndMobility(EvalNode* n) {
  int t = 0;
  if (!n->endgame) {
    int centre = CentrePart(n);
    if (OptionWeights[WeightCenterControl] != 100) centre = centre * OptionWeights[WeightCenterControl] / 100;
    t += centre;
  }
  // Only knights and bishops have a term: their slots are read instead of the whole list.
  const Position* pos = n->pos;
  for (int us = White; us <= Black; us++) {
    const uint8_t* list = pos->pieceList[us];
    const PieceSlots* knights = &pos->slots[OwnPiece(us, WKnight)];
    const PieceSlots* bishops = &pos->slots[OwnPiece(us, WBishop)];
    int v = 0;
    for (int i = 0; i < knights->count; i++) {
      int s = list[knights->entry[i]];
      if (s && s != CapturedMark) v += KnightMobility(n, us, s);
    }
    for (int i = 0; i < bishops->count; i++) {
      int s = list[bishops->entry[i]];
      if (s && s != CapturedMark) v += BishopMobility(n, us, s);
    }
    t += Sign(us) * v;
  }
  return t;
}
