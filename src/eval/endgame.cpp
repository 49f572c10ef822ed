// Endgame knowledge: the special material configurations checked first in endgame roots,
// the material-table terms, the endgame pawn terms and the pawn-ending draw rules, and the
// exact king-and-pawn-against-king table.
// Rules are told for the stronger side `us`; the mirror applies with the signs reversed.
#include <initializer_list>
#include <cstdint>
#include "eval/endgame.h"
#include "base/types.h"
#include "eval/root_tables.h"
#include "eval/material.h"
#include "eval/squares.h"

// Indexed by king distance to a target square; only the difference between the two kings counts,
// so distance 1 against 3 gives -2 - (-16) = 14 for White.
static const int KingDistanceValue[8] = {1, -2, -7, -16, -28, -40, -55, -65};
// Indexed by a king's file gap from the pawns' average file, clamped to 7; pawn endings take the
// steeper third table.
static const int KingFileValue[8] = {0, 0, -6, -11, -25, -40, -50, -60};
static const int KingFilePawnEnding[8] = {0, 0, -6, -20, -40, -55, -70, -90};
// Indexed by the other side's isolated-pawn count, clamped to 8.
static const int PawnShortage[9] = {0, 0, -2, -4, -6, -8, -10, -12, -14};

static int Material(const EvalNode* n, int side) { return n->ps->material[side]; }
static int Pawns(const EvalNode* n, int side) { return n->pe->pawnCount[side]; }

// The squares of `side`'s pieces of one code, skipping captured entries.
static int PieceSquares(const EvalNode* n, int side, int kind, int* out, int max) {
  // Slot entries index the side's piece list, where 0 or CapturedMark means no piece; at most max
  // squares are written.
  const PieceSlots* slots = &n->pos->slots[OwnPiece(side, kind)];
  int count = 0;
  for (int i = 0; i < slots->count && count < max; i++) {
    int s = n->pos->pieceList[side][slots->entry[i]];
    if (s && s != CapturedMark) out[count++] = s;
  }
  return count;
}
static int FirstPiece(const EvalNode* n, int side, int kind) {
  int s = 0;
  return PieceSquares(n, side, kind, &s, 1) ? s : 0;
}
// The first pawn of `side` from its piece list, 0 when none.
static int FirstPawn(const EvalNode* n, int side) {
  for (int i = 1; n->pos->pieceList[side][i]; i++) {
    int s = n->pos->pieceList[side][i];
    if (s != CapturedMark && n->board[s] == OwnPiece(side, WPawn)) return s;
  }
  return 0;
}

// The defending king stands on the file of one of us's pawns, in front of it.
static int KingBlockades(const EvalNode* n, int us) {
  // Only whether some pawn of us lies below the defending king on its file, in us's terms,
  // matters; the mask is just tested for zero.
  int k = n->king[us ^ 1];
  uint64_t pawnsOnFile = 0;
  for (int r = 1; r <= 8; r++) {
    int s = SquareOf(FileOf(k), r);
    if (n->board[s] == OwnPiece(us, WPawn) && RelRank(us, s) < RelRank(us, k)) pawnsOnFile |= SquareMask[s];
  }
  return pawnsOnFile != 0;
}

static void DeadDraw(EvalNode* n) { n->drawFlag = 1; }
static void Fixed(EvalNode* n, int v) {
  n->fixedValue = v;
  n->hasFixedValue = 1;
}

// Returns 1 once the material matches, whether or not it sets a draw, which ends the rule loop.
static int QueenAgainstPawn(EvalNode* n, int us) {
  int them = us ^ 1, sg = Sign(us);
  if (Material(n, us) != QueenValue || n->ps->signature[them] != 1 || n->queens[us] != 1) return 0;
  int pawn = FirstPawn(n, them);
  if (!pawn) return 0;
  int promotion = SquareOf(FileOf(pawn), them ? 1 : 8);
  // One square more reach when the defending king already sits on the promotion square and us is
  // to move.
  int limit = (n->king[them] == promotion && n->side == us) ? 6 : 5;
  if (n->queen[us] == promotion) n->pawnAcc[GroupMaterialAndEndings] += sg * 60;
  int distance = Distance(n->king[us], promotion);
  int f = FileOf(pawn), x = SideSquare(them, pawn), k = SideSquare(them, n->king[them]);
  // Draw candidates: a pawn on files 1, 3, 6 or 8 of its seventh rank with the defending king on
  // or beside the promotion square, or the two corner patterns; all others only get the distance
  // bonus.
  int seventh =
      RelRank(them, pawn) == 7 && (f == 1 || f == 3 || f == 6 || f == 8) && Distance(n->king[them], promotion) <= 1;
  if (seventh || (x == sq::C7 && k == sq::A8) || (x == sq::F7 && k == sq::H8)) {
    int uf = FileOf(n->king[us]);
    // With the attacking king on files 7-8 (F7 case) or 1-2 (C7 case) the limit drops, e.g. from 5
    // to 4, so a distance of 4 already draws.
    if ((x == sq::F7 && uf >= 7) || (x == sq::C7 && uf <= 2)) limit--;
    if (distance >= limit) {
      DeadDraw(n);
      return 1;
    }
  }
  // Distance 2 adds 6 * 24 = 144 for us.
  n->pawnAcc[GroupMaterialAndEndings] += sg * (8 - distance) * 24;
  return 1;
}

static int MinorPawnAgainstMinor(EvalNode* n, int us) {
  int them = us ^ 1;
  if (Material(n, us) != MinorValue + PawnValue || Material(n, them) != MinorValue || Pawns(n, us) != 1) return 0;
  if (KingBlockades(n, us)) {
    // FirstPiece gives 0 when us's minor is a knight, so the bishop draw is skipped.
    int bishop = FirstPiece(n, us, WBishop);
    if (bishop && SquareColour[bishop] != SquareColour[n->king[them]]) {
      DeadDraw(n);
      return 1;
    }
    // Other blockades narrow to 10 with a defending bishop, 20 without; a pawn off files 1 and 8
    // without a blockade gets 50 or 70.
    NarrowDrawScale(n, n->bishops[them] ? 10 : 20);
  } else if (!n->pe->sidePawnsOnFile[us][1] && !n->pe->sidePawnsOnFile[us][8]) {
    NarrowDrawScale(n, n->bishops[them] ? 50 : 70);
  }
  return 1;
}

static int RookPawnAgainstRook(EvalNode* n, int us) {
  int them = us ^ 1;
  if (Material(n, us) != RookValue + PawnValue || Material(n, them) != RookValue) return 0;
  if (n->rooks[us] != 1 || n->rooks[them] != 1) return 0;
  // Without a blockade it still returns 1, so no later rule runs.
  if (!KingBlockades(n, us)) return 1;
  int pawn = FirstPawn(n, us), rook = FirstPiece(n, them, WRook), k = n->king[them];
  int kf = FileOf(k);
  // Dead draws: the pawn on us's sixth rank or beyond, the defending rook on us's sixth, or the
  // defending king on files 1-2 or 7-8 level with its rook.
  if ((pawn && RelRank(us, pawn) >= 6) || (rook && RelRank(us, rook) == 6) ||
      (rook && (kf <= 2 || kf >= 7) && RankOf(k) == RankOf(rook)))
    DeadDraw(n);
  else NarrowDrawScale(n, 30);
  return 1;
}

static int ExtraPawn(EvalNode* n, int us) {
  int them = us ^ 1;
  if (Material(n, us) != Material(n, them) + PawnValue || Pawns(n, them) != 0 || Pawns(n, us) == 0) return 0;
  // Set when the defender's material is one queen's worth, which selects the larger scale values.
  int queen = Material(n, them) == QueenValue;
  if (KingBlockades(n, us)) NarrowDrawScale(n, queen ? 40 : 20);
  else NarrowDrawScale(n, queen ? 60 : 30);
  return 1;
}

// Bishop and rook pawns of the wrong colour: the defender's king holds the corner.
static int WrongBishop(EvalNode* n, int us) {
  int them = us ^ 1;
  // Needs a phase total of 1 with us's single bishop, and at least one pawn.
  if (n->phase[us] + n->phase[them] != 1 || n->bishops[us] != 1 || Pawns(n, us) == 0) return 0;
  const PawnEntry* e = n->pe;
  int bishop = FirstPiece(n, us, WBishop);
  if (!bishop) return 0;
  // The corner the bishop cannot control, named from us's side.
  int file = 0;
  // A bishop not of this corner's colour with all pawns on file 8, or of that colour with all
  // pawns on file 1, misses the promotion corner.
  int cornerDark = SquareColour[SquareOf(8, Rel(us, 8))];
  if (SquareColour[bishop] != cornerDark && e->sidePawnsOnFile[us][8] == Pawns(n, us)) file = 8;
  if (SquareColour[bishop] == cornerDark && e->sidePawnsOnFile[us][1] == Pawns(n, us)) file = 1;
  // No wrong-corner case: nothing changes, but the rule still claims the position.
  if (!file) return 1;
  int corner = SquareOf(file, Rel(us, 8)), beside = file == 8 ? 7 : 2;
  int rearmost = OwnRearRank(e, us, file);
  int enemyBeside = 1;  // the enemy's pawns on the file beside are not above our rearmost pawn
  for (int r = 1; r <= 8; r++) {
    int s = SquareOf(beside, r);
    if (n->board[s] == OwnPiece(them, WPawn) && RelRank(us, s) > rearmost) enemyBeside = 0;
  }
  int enemyOnFile = e->sidePawnsOnFile[them][file] == Pawns(n, them);
  if (enemyBeside && Distance(n->king[them], corner) <= 1) {
    // Four or more enemy pawns spread off the file only narrow the scale to 40.
    if (enemyOnFile || Pawns(n, them) < 4) DeadDraw(n);
    else NarrowDrawScale(n, 40);
    return 1;
  }
  if (!enemyOnFile) return 1;
  // Distance 3 with us to move gives reach 4; if us's king or any pawn gets to the corner within
  // that, the position is left unchanged.
  int reach = Distance(n->king[them], corner) + (n->side == us ? 1 : 0);
  if (Distance(n->king[us], corner) <= reach) return 1;
  for (int i = 1; n->pos->pieceList[us][i]; i++) {
    int s = n->pos->pieceList[us][i];
    if (s == CapturedMark || n->board[s] != OwnPiece(us, WPawn)) continue;
    // A pawn on its second rank saves one step by the double push, so distance 5 counts as 4.
    int steps = Distance(s, corner) - (RelRank(us, s) == 2 ? 1 : 0);
    if (steps <= reach) return 1;
  }
  DeadDraw(n);
  return 1;
}

// Pawnless positions only; the first side facing a bare king (phase 0) decides and returns.
static int NoPawns(EvalNode* n) {
  if (Pawns(n, White) + Pawns(n, Black) != 0) return 0;
  for (int us = White; us <= Black; us++) {
    int them = us ^ 1;
    if (n->phase[them] != 0) continue;
    // The side `them` has a bare king.
    int p = n->phase[us];
    int onlyKnights = n->bishops[us] + n->rooks[us] + n->queens[us] == 0;
    int onlyBishops = n->knights[us] + n->rooks[us] + n->queens[us] == 0;
    if (p < 2 || (onlyKnights && n->knights[us] < 3) ||
        (onlyBishops && (n->lightBishops[us] == 0 || n->darkBishops[us] == 0))) {
      DeadDraw(n);
    } else if (onlyKnights) {
      Fixed(n, 0);
    } else if (n->knights[us] == 1 && n->bishops[us] == 1 && n->rooks[us] + n->queens[us] == 0) {
      // v grows with the bare king's distance from both pieces and from the other king, and counts
      // for the bare side: distances 2, 3 and 4 give 3 * 5 + 8 * 4 = 47.
      int k = n->king[them];
      int v = 3 * (Distance(k, FirstPiece(n, us, WKnight)) + Distance(k, FirstPiece(n, us, WBishop))) +
              8 * Distance(k, n->king[us]);
      Fixed(n, Sign(them) * v);
    }
    return 1;
  }
  // No bare king: equal material draws, and a gap of at most a minor narrows to 20 only with
  // WinningChancesFlag set.
  int difference = Abs(Material(n, White) - Material(n, Black));
  if (difference == 0) DeadDraw(n);
  else if (difference <= MinorValue && WinningChancesFlag) NarrowDrawScale(n, 20);
  return 1;
}

void EvaluateSpecialEndings(EvalNode* n) {
  // One pawn in total: a won table placement is fixed at 500 for the pawn's side, anything else
  // draws.
  if (Material(n, White) + Material(n, Black) == PawnValue) {
    int pawnSide = Pawns(n, White) ? White : Black;
    int pawn = FirstPawn(n, pawnSide);
    if (!pawn || !KpkWins(n->side, pawnSide, n->king[pawnSide], n->king[pawnSide ^ 1], pawn)) DeadDraw(n);
    else Fixed(n, Sign(pawnSide) * 500);
    return;
  }
  // White is tried before Black for each rule; the first rule returning 1 ends the loop, and
  // NoPawns runs only if none did.
  int (*const rules[])(EvalNode*, int) = {QueenAgainstPawn, MinorPawnAgainstMinor, RookPawnAgainstRook, ExtraPawn,
                                          WrongBishop};
  for (auto rule : rules)
    if (rule(n, White) || rule(n, Black)) return;
  NoPawns(n);
}

// At most one flag term is added, checked in this order, and the sum goes to acc, not pawnAcc.
void EvaluateMaterialEntry(EvalNode* n) {
  MaterialEntry scratch;
  const MaterialEntry* m = MaterialLookupCounted(n->pos, n->ps, n->counts, &scratch);
  if (m->scale) NarrowDrawScale(n, m->scale);
  int v = m->score;
  // With White the exchange up, 3 black isolated pawns give v -= -4, a gain of 4 for White.
  if (m->flags & MaterialPawnCountTerm) v += n->pe->pawnCountTerm;
  else if (m->flags & MaterialWhiteExchangeUp)
    v -= PawnShortage[n->pe->isolated[Black] > 8 ? 8 : n->pe->isolated[Black]];
  else if (m->flags & MaterialBlackExchangeUp)
    v += PawnShortage[n->pe->isolated[White] > 8 ? 8 : n->pe->isolated[White]];
  n->acc[GroupMaterialAndEndings] += v;
}

// Rook and two pawns against rook without an unstoppable passer.
static void RookTwoPawns(EvalNode* n, int us) {
  int them = us ^ 1, sg = Sign(us);
  if (Material(n, us) != RookValue + 2 * PawnValue || Material(n, them) != RookValue) return;
  if (n->rooks[us] != 1 || n->unstoppable[us]) return;
  const int8_t* files = n->pe->sidePawnsOnFile[us];
  int k = n->king[them], fwd = Forward(us);
  // Pawns on files 6 and 8 or 1 and 3: a penalty of 25 with the defending king on us's eighth
  // rank, 50 elsewhere.
  if ((files[6] && files[8]) || (files[1] && files[3])) {
    n->pawnAcc[GroupMaterialAndEndings] -= sg * (RelRank(us, k) == 8 ? 25 : 50);
    NarrowDrawScale(n, 80);
    return;
  }
  if (!((files[1] && files[2]) || (files[7] && files[8]))) return;
  // An us pawn one step below the defending king in us's direction, plus another on one of the two
  // StepFrom squares beside the king.
  int blockade = IsCode(n, k - fwd, OwnPiece(us, WPawn)) && (IsCode(n, StepFrom(k, -1, 0), OwnPiece(us, WPawn)) ||
                                                             IsCode(n, StepFrom(k, 1, 0), OwnPiece(us, WPawn)));
  int rook = FirstPiece(n, us, WRook);
  // Us's rook on a file holding us pawns, beyond the rearmost of them.
  int behind = rook && files[FileOf(rook)] && RelRank(us, rook) > OwnRearRank(n->pe, us, FileOf(rook));
  if (blockade || behind) {
    n->pawnAcc[GroupMaterialAndEndings] -= sg * 25;
    NarrowDrawScale(n, 80);
  }
}

void EvaluateEndgamePawnTerms(EvalNode* n) {
  RookTwoPawns(n, White);
  RookTwoPawns(n, Black);
  const PawnEntry* e = n->pe;
  int v = 0;
  if (e->centreSquare[White]) {
    // One rank above White's centre square and one below Black's; off-board results step back, so
    // square 60 stays 60.
    int white = e->centreSquare[White] + 8, black = e->centreSquare[Black] - 8;
    if (white > 64) white -= 8;
    if (black < 1) black += 8;
    v += KingDistanceValue[Distance(n->king[White], white)] - KingDistanceValue[Distance(n->king[Black], black)];
  }
  // Without pawns there is no average file to walk the kings to.
  if (n->pos->pieceCount[WPawn] + n->pos->pieceCount[BPawn] > 0) {
    const int* table = n->pawnEnding ? KingFilePawnEnding : KingFileValue;
    int wd = Abs(FileOf(n->king[White]) - e->averageFile), bd = Abs(FileOf(n->king[Black]) - e->averageFile);
    v += table[wd > 7 ? 7 : wd] - table[bd > 7 ? 7 : bd];
  }
  n->pawnAcc[GroupMaterialAndEndings] += v;
  for (int us = White; us <= Black; us++)
    if (n->unstoppable[us] >= 2 && n->phase[us ^ 1] == 1) n->pawnAcc[GroupPassedPawns] += Sign(us) * 50;
}

void EvaluatePawnEnding(EvalNode* n) {
  const PawnEntry* e = n->pe;
  n->pawnAcc[GroupPawnStructure] += e->endingScore;
  for (int us = White; us <= Black; us++) {
    int them = us ^ 1;
    if (Pawns(n, us) != 0 || Pawns(n, them) == 0) continue;
    for (int file : {1, 8}) {
      // The corner on us's first rank, where them's pawns promote.
      int corner = SquareOf(file, Rel(us, 1));
      if (e->sidePawnsOnFile[them][file] == Pawns(n, them) && Distance(n->king[us], corner) <= 1) DeadDraw(n);
    }
  }
}

namespace {

// Squares 0..63 inside this file (a1 = 0). Index: side to move (0 the pawn's side),
// pawn square on files a-d and ranks 2-7, strong king, weak king.
constexpr int PawnSlots = 24;
// One byte per entry, 196608 in all, filled once by Solve.
constexpr int TableSize = 2 * PawnSlots * 64 * 64;
enum : uint8_t { Unknown = 0, Win = 1, Draw = 2, Invalid = 3 };

uint8_t table[TableSize];
bool solved = false;

int FileOf0(int s) { return s & 7; }
int RankOf0(int s) { return s >> 3; }
int Dist(int a, int b) {
  int df = FileOf0(a) - FileOf0(b), dr = RankOf0(a) - RankOf0(b);
  if (df < 0) df = -df;
  if (dr < 0) dr = -dr;
  return df > dr ? df : dr;
}
// The pawn's rank 1-6 and file 0-3 give the slot: square 26 (rank 3, file 2) is slot 10.
int Index(int stm, int pawn, int strong, int weak) {
  int slot = (RankOf0(pawn) - 1) * 4 + FileOf0(pawn);
  return ((stm * PawnSlots + slot) * 64 + strong) * 64 + weak;
}
// Whether the pawn on p attacks square s.
bool PawnAttacks(int p, int s) {
  return RankOf0(s) == RankOf0(p) + 1 && (FileOf0(s) - FileOf0(p) == 1 || FileOf0(p) - FileOf0(s) == 1);
}

const int KingSteps[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
int Step(int s, int i) {
  int f = FileOf0(s) + KingSteps[i][0], r = RankOf0(s) + KingSteps[i][1];
  return (f < 0 || f > 7 || r < 0 || r > 7) ? -1 : r * 8 + f;
}

// After a promotion on q with the defender to move: a win unless the new piece is taken
// at once or the defender is stalemated. `rookLike`: rook instead of queen.
bool PromotionWins(int q, int strong, int weak, bool rookLike) {
  // The defender takes the new piece when beside it and the strong king does not guard it.
  if (Dist(weak, q) == 1 && Dist(strong, q) > 1) return false;
  auto attacked = [&](int s) {
    if (Dist(strong, s) <= 1) return true;
    int df = FileOf0(s) - FileOf0(q), dr = RankOf0(s) - RankOf0(q);
    bool line = df == 0 || dr == 0;
    bool diagonal = df == dr || df == -dr;
    // Ranks and files, plus diagonals for a queen; the piece's own square is not counted.
    if (!(line || (!rookLike && diagonal)) || s == q) return false;
    // The strong king may stand between the piece and s.
    int sf = df > 0 ? 1 : df < 0 ? -1 : 0, sr = dr > 0 ? 1 : dr < 0 ? -1 : 0;
    for (int t = q + sr * 8 + sf; t != s; t += sr * 8 + sf)
      if (t == strong) return false;
    return true;
  };
  bool inCheck = attacked(weak);
  for (int i = 0; i < 8; i++) {
    int t = Step(weak, i);
    // A free square means the piece survives; with none, check is mate and no check is stalemate.
    if (t >= 0 && t != strong && !attacked(t)) return true;  // the defender can move
  }
  return inCheck;
}

uint8_t Classify(int stm, int pawn, int strong, int weak) {
  if (strong == weak || strong == pawn || weak == pawn || Dist(strong, weak) <= 1) return Invalid;
  if (stm == 0) {
    // The defender, not to move, cannot already be in check from the pawn.
    if (PawnAttacks(pawn, weak)) return Invalid;
    // On rank 6 the pawn promotes this move; the rook is tried for placements where a queen would
    // stalemate.
    if (RankOf0(pawn) == 6) {
      int q = pawn + 8;
      if (q != strong && q != weak && (PromotionWins(q, strong, weak, false) || PromotionWins(q, strong, weak, true)))
        return Win;
    }
    return Unknown;
  }
  bool canMove = false;
  for (int i = 0; i < 8; i++) {
    int t = Step(weak, i);
    // Defender moves exclude squares beside the strong king or hit by the pawn, so any pawn
    // capture left is unguarded.
    if (t < 0 || Dist(t, strong) <= 1 || PawnAttacks(pawn, t)) continue;
    if (t == pawn) return Draw;  // the undefended pawn is taken
    canMove = true;
  }
  // No move: mate when the pawn gives check, stalemate otherwise.
  if (!canMove) return PawnAttacks(pawn, weak) ? Win : Draw;
  return Unknown;
}

// The pawn's side moves: a win when some move reaches a won position.
bool StrongMoveWins(int pawn, int strong, int weak) {
  // King moves may not land on the pawn or beside the defender; any move reaching a Win with the
  // defender to move wins.
  for (int i = 0; i < 8; i++) {
    int t = Step(strong, i);
    if (t < 0 || t == pawn || Dist(t, weak) <= 1) continue;
    if (table[Index(1, pawn, t, weak)] == Win) return true;
  }
  int ahead = pawn + 8;
  // Pushes from rank 6 are left out since promotions are already classified; the double push from
  // rank 1 also needs both squares free.
  if (RankOf0(pawn) < 6 && ahead != strong && ahead != weak) {
    if (table[Index(1, ahead, strong, weak)] == Win) return true;
    int twice = pawn + 16;
    if (RankOf0(pawn) == 1 && twice != strong && twice != weak && table[Index(1, twice, strong, weak)] == Win)
      return true;
  }
  return false;
}

// The defender moves: a loss only when every move reaches a won position.
bool WeakMovesLose(int pawn, int strong, int weak) {
  for (int i = 0; i < 8; i++) {
    int t = Step(weak, i);
    if (t < 0 || Dist(t, strong) <= 1 || PawnAttacks(pawn, t)) continue;
    // A capture reads an Invalid entry, not Win, so it always saves the defender.
    if (table[Index(0, pawn, strong, t)] != Win) return false;
  }
  return true;
}

// Classifies every entry, then repeats passes until none marks a new Win; whatever stays Unknown
// is never won.
void Solve() {
  for (int stm = 0; stm < 2; stm++)
    for (int slot = 0; slot < PawnSlots; slot++) {
      // Slot 10 gives (2 + 1) * 8 + 2 = 26.
      int pawn = (slot / 4 + 1) * 8 + slot % 4;
      for (int strong = 0; strong < 64; strong++)
        for (int weak = 0; weak < 64; weak++) table[Index(stm, pawn, strong, weak)] = Classify(stm, pawn, strong, weak);
    }
  for (bool changed = true; changed;) {
    changed = false;
    // Most advanced pawns first and defender-to-move before mover-to-move, so wins found in a pass
    // feed entries visited later in the same pass.
    for (int slot = PawnSlots - 1; slot >= 0; slot--) {
      int pawn = (slot / 4 + 1) * 8 + slot % 4;
      for (int stm = 1; stm >= 0; stm--)
        for (int strong = 0; strong < 64; strong++)
          for (int weak = 0; weak < 64; weak++) {
            uint8_t& v = table[Index(stm, pawn, strong, weak)];
            if (v != Unknown) continue;
            if (stm == 0 ? StrongMoveWins(pawn, strong, weak) : WeakMovesLose(pawn, strong, weak)) {
              v = Win;
              changed = true;
            }
          }
    }
  }
  solved = true;
}

}  // namespace

// Each KpkWins calls this, so the first lookup pays for solving.
void InitKpkTable() {
  if (!solved) Solve();
}

int KpkWins(int sideToMove, int pawnSide, int strongKing, int weakKing, int pawnSquare) {
  InitKpkTable();
  // Squares arrive numbered 1 to 64; anything outside gives 0.
  int p = pawnSquare - 1, s = strongKing - 1, w = weakKing - 1;
  if (p < 0 || p > 63 || s < 0 || s > 63 || w < 0 || w > 63) return 0;
  if (pawnSide) {  // mirror the ranks so that the pawn runs up the board
    // XOR 56 flips the rank and XOR 7 the file: 0-based 52 (rank 6, file 4) becomes 12, then 11
    // (rank 1, file 3).
    p ^= 56;
    s ^= 56;
    w ^= 56;
  }
  if (FileOf0(p) > 3) {  // and the files so that it stands on a-d
    p ^= 7;
    s ^= 7;
    w ^= 7;
  }
  // A pawn on its first or last rank has no slot.
  if (RankOf0(p) < 1 || RankOf0(p) > 6) return 0;
  return table[Index(sideToMove == pawnSide ? 0 : 1, p, s, w)] == Win ? 500 : 0;
}
