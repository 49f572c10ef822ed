// Pawn scoring: the structure-wide terms of a pawn-table entry, and the per-node pawn terms
// (passed pawns against the pieces and kings, weak and hanging pawns), told for `us` with
// results going to the pawn-structure accumulator with us's sign.
#include "eval/pawn_terms.h"
#include "base/types.h"
#include <initializer_list>
#include "base/engine_values.h"
#include "eval/root_tables.h"
#include "eval/squares.h"

// Indexed by the side's isolated-pawn count clamped to 8; three isolated pawns cost -4.
static const int IsolatedByCount[9] = {0, 0, -2, -4, -8, -14, -20, -28, -34};
static const int BishopPairByIsolated[9] = {0, -2, -4, -6, -8, -10, -13, -16, -20};
// Indexed by White's pawn count minus Black's, clamped to ±8, plus 8: equal counts read index 8
// and give 0, a difference of +2 reads index 10 and gives -4.
static const int PawnCountDifference[17] = {49, 39, 30, 22, 15, 9, 4, 0, 0, 0, -4, -9, -15, -22, -30, -39, -49};

// c- to f-file centre: closed, half-open or open.
enum CentreKind { CentreOpen, CentreHalfOpen, CentreClosed };

// A file is blocked when a white pawn on ranks 2 to 6 has a black pawn directly above it.
static int FileBlocked(const int8_t* board, int f) {
  for (int r = 2; r <= 6; r++)
    if (board[SquareOf(f, r)] == WPawn && board[SquareOf(f, r + 1)] == BPawn) return 1;
  return 0;
}

// k counts blocked files from c to f and kde those on d and e; de, cde and def count both sides'
// pawns on d–e, c–e and d–f. Blocked d- and e-files plus one pawn each on c and f give k 2, cde 5
// and def 5: closed.
static int CentreType(const PawnEntry* e, const int8_t* board) {
  int k = 0, kde = 0;
  for (int f = 3; f <= 6; f++) {
    int blocked = FileBlocked(board, f);
    k += blocked;
    if (f == 4 || f == 5) kde += blocked;
  }
  const int8_t* n = e->pawnsOnFile;
  int de = n[4] + n[5], cde = n[3] + de, def = de + n[6];
  if (k >= 2 && cde >= 4 && def >= 4) return CentreClosed;
  if (de >= 3) {
    // Three d/e pawns with no blocked file make a half-open centre only when cde and def both
    // reach 5.
    if (de == 3 && k == 0) return cde <= 4 ? CentreOpen : (def >= 5 ? CentreHalfOpen : CentreOpen);
    if (cde >= 4 && def >= 4) {
      if (cde == 4 && k <= 1) {
        if (def > 4 && k == 1) return CentreHalfOpen;
        return kde == 0 ? CentreOpen : CentreHalfOpen;
      }
      if (def >= 5) return CentreClosed;
      if (k == 1) return CentreHalfOpen;
      return kde == 0 ? CentreOpen : CentreHalfOpen;
    }
    if (cde >= 4) return kde == 0 ? CentreOpen : CentreHalfOpen;
    return kde > 0 ? CentreHalfOpen : CentreOpen;
  }
  // Two d/e pawns give a half-open centre only with a blocked file and four pawns on each
  // three-file span; every other case is open.
  if (de == 2 && k >= 1 && cde >= 4 && def >= 4) return CentreHalfOpen;
  return CentreOpen;
}

// Fixed wing pawns: the side's pawns on the rook and knight files can no longer advance
// without being taken or blocked. `rook`/`knight` are the two files, `outer` the file
// beside the knight file.
static int WingFixed(const PawnEntry* e, const int8_t* board, int side, int rook, int knight, int outer) {
  // Needs the side's pawns on both files and an enemy pawn on one of them. Walking forward from
  // each rearmost pawn, an enemy pawn diagonally ahead towards the other file returns 0; the
  // knight pawn is also tested once towards the outer file from its start square.
  int enemy = side ^ 1, fwd = Forward(side);
  if (!e->sidePawnsOnFile[side][rook] || !e->sidePawnsOnFile[side][knight]) return 0;
  if (!e->sidePawnsOnFile[enemy][rook] && !e->sidePawnsOnFile[enemy][knight]) return 0;
  int toKnight = knight - rook;  // +1 or -1: the file step from the rook file to the knight file
  // The walk stops at the board's end or at an enemy pawn directly ahead.
  for (int s = SquareOf(rook, e->rearmost[side][rook]); s + fwd >= 1 && s + fwd <= 64; s += fwd) {
    if (IsPawn(board, s + fwd + toKnight, enemy)) return 0;
    if (IsPawn(board, s + fwd, enemy)) break;
  }
  int b = SquareOf(knight, e->rearmost[side][knight]);
  if (IsPawn(board, b + fwd + (outer - knight), enemy)) return 0;
  for (int s = b; s + fwd >= 1 && s + fwd <= 64; s += fwd) {
    if (IsPawn(board, s + fwd - toKnight, enemy)) return 0;
    if (IsPawn(board, s + fwd, enemy)) break;
  }
  return 1;
}

// Squares a king can reach from its first rank through `allowed`; the target is the far rank.
static uint64_t KingCrossing(uint64_t start, uint64_t allowed) {
  // Flood fill: each round adds every allowed square one king step from a reached square until
  // nothing changes; reached only grows, so the loop ends. The masks drop bits a one-bit shift
  // would carry across a rank's edge.
  uint64_t reached = start & allowed, previous = 0;
  const uint64_t notA = 0xFEFEFEFEFEFEFEFEull, notH = 0x7F7F7F7F7F7F7F7Full;
  while (reached != previous) {
    previous = reached;
    uint64_t sideways = reached | ((reached << 1) & notA) | ((reached >> 1) & notH);
    reached |= (sideways | (sideways << 8) | (sideways >> 8)) & allowed;
  }
  return reached;
}

// Counts all passers but keeps files and ranks of only the first two in bit order.
static int PassersClose(const PawnEntry* e, int side) {
  int files[2], ranks[2], n = 0;
  for (uint64_t m = e->passed[side]; m; m &= m - 1) {
    int s = __builtin_ctzll(m) + 1;
    if (n < 2) {
      files[n] = FileOf(s);
      ranks[n] = Rel(side, RankOf(s));
    }
    n++;
  }
  // Fewer than two passers always count as close, more than two never do.
  if (n < 2) return n <= 2;
  if (n > 2) return 0;
  int gap = files[0] > files[1] ? files[0] - files[1] : files[1] - files[0];
  // Passers on files 3 and 5 at relative ranks 4 and 5 are close; with one on rank 6 they are not.
  return gap <= 1 || (gap == 2 && ranks[0] <= 5 && ranks[1] <= 5);
}

static void LockedStructure(PawnScan* ps) {
  PawnEntry* e = ps->e;
  int passers = ps->passers[0] + ps->passers[1];
  int testA = ps->allNonPassedRammed && passers >= 1 && PassersClose(e, White) && PassersClose(e, Black);
  // Needs every pawn rammed, or every non-passer rammed with a passer and both sides' passers
  // close, and three pawns per side; otherwise kingReach stays zero from the reset.
  if (!(testA || ps->allRammed) || e->pawnCount[White] < 3 || e->pawnCount[Black] < 3) return;
  uint64_t whitePawns = 0, blackPawns = 0;
  for (int s = 1; s <= 64; s++) {
    if (ps->board[s] == WPawn) whitePawns |= SquareMask[s];
    if (ps->board[s] == BPawn) blackPawns |= SquareMask[s];
  }
  const uint64_t rank1 = 0xFFull, rank8 = 0xFFull << 56;
  // A king walks from its first rank only over squares not attacked by enemy pawns and not holding
  // its own pawns.
  e->kingReach[White] = KingCrossing(rank1, ~(e->pawnAttacks[Black] | whitePawns));
  e->kingReach[Black] = KingCrossing(rank8, ~(e->pawnAttacks[White] | blackPawns));
  // Locked when neither king can reach the opposite far rank.
  if (!(e->kingReach[White] & rank8) && !(e->kingReach[Black] & rank1)) e->flags |= PawnLocked;
}

static int PawnCountTerm(const PawnEntry* e) {
  int w = e->pawnCount[White], b = e->pawnCount[Black];
  int whitePasser = e->passed[White] != 0, blackPasser = e->passed[Black] != 0;
  // With White at four pawns or more the term is 0 whatever Black has; White 1 and Black 2 give 17
  // with a black passer, 34 without.
  if (w >= 4) return 0;
  if (w == 0 && b == 1) return 34;
  if (w == 1 && b == 0) return -34;
  if (w == 1 && b == 2) return blackPasser ? 17 : 34;
  if (w == 2 && b == 1) return whitePasser ? -17 : -34;
  if (w == 2 && b == 3) return blackPasser ? 7 : 17;
  if (w == 3 && b == 2) return whitePasser ? -7 : -17;
  return 0;
}

// Isolated pawns per side and the files without pawns.
static void CountFiles(PawnEntry* e) {
  for (int side = White; side <= Black; side++)
    for (int f = 1; f <= 8; f++)
      if (e->sidePawnsOnFile[side][f] && !e->sidePawnsOnFile[side][f - 1] && !e->sidePawnsOnFile[side][f + 1])
        e->isolated[side] = int8_t(e->isolated[side] + e->sidePawnsOnFile[side][f]);
  for (int f = 1; f <= 8; f++) e->openFiles = int8_t(e->openFiles + (e->pawnsOnFile[f] == 0));
}

// Rook pawns, the isolated pawns' count and the difference in pawns.
static void CountTerms(PawnScan* ps) {
  const PawnEntry* e = ps->e;
  // Each rook file holding a side's pawn moves 3 from score to ending against that side, once per
  // file however many pawns stand on it.
  for (int f : {1, 8}) {
    if (e->sidePawnsOnFile[White][f]) {
      ps->score -= 3;
      ps->ending += 3;
    }
    if (e->sidePawnsOnFile[Black][f]) {
      ps->score += 3;
      ps->ending -= 3;
    }
  }
  int isoW = e->isolated[White] > 8 ? 8 : e->isolated[White], isoB = e->isolated[Black] > 8 ? 8 : e->isolated[Black];
  ps->score += IsolatedByCount[isoW] - IsolatedByCount[isoB];
  // White's isolated count changes Black's bishop-pair sum and Black's count White's: two white
  // isolated pawns add -4 to Black's.
  ps->bishopPair[Black] += BishopPairByIsolated[isoW];
  ps->bishopPair[White] -= BishopPairByIsolated[isoB];
  int d = e->pawnCount[White] - e->pawnCount[Black];
  ps->score += PawnCountDifference[(d < -8 ? -8 : d > 8 ? 8 : d) + 8];
}

// The pawns' centre, rounded towards each side's own first rank, and the drawishness of
// equal pawns on a few neighbouring files.
static void CentreAndSpan(PawnScan* ps) {
  PawnEntry* e = ps->e;
  // With no pawns the weight is 0 and the centre squares keep their reset value.
  if (ps->weight) {
    int file = ps->fileSum / ps->weight;
    e->centreSquare[White] = uint8_t(SquareOf(file, ps->rankSum[White] / ps->weight));
    // Black's rank sum is relative, so 9 minus its mean turns it back into a board rank.
    e->centreSquare[Black] = uint8_t(SquareOf(file, 9 - ps->rankSum[Black] / ps->weight));
  }
  int d = e->pawnCount[White] - e->pawnCount[Black], total = e->pawnCount[White] + e->pawnCount[Black];
  // Needs pawn counts within one of each other, two pawns or more, and all pawns within four
  // files; files 5 to 7 and no passer give 78 - 5 = 73.
  if (total >= 2 && d >= -1 && d <= 1) {
    static const int spanScale[4] = {60, 70, 78, 85};
    int span = ps->highFile - ps->lowFile;
    if (span < 4) e->narrowScale = uint8_t(spanScale[span] - (ps->passers[0] + ps->passers[1] ? 0 : 5));
  }
}

// The side whose passers stand further from the pawns' average file.
static void PasserSpread(PawnScan* ps) {
  const PawnEntry* e = ps->e;
  if (e->pawnCount[White] < 2 || e->pawnCount[Black] < 2) return;
  int spread = ps->spread[White] - ps->spread[Black];
  // Only the side with the larger spread scores, and equal spreads skip the loop; the phase and
  // the other side's passers choose whether 12 goes to score, to correction, or splits into 4 and
  // 8.
  for (int side = White; side <= Black && spread; side++) {
    int sg = Sign(side);
    if (sg * spread <= 0) continue;
    if (PhaseCode & PhaseEndgame) {
      ps->score += sg * 12;
    } else if (ps->passers[side ^ 1] == 0) {
      ps->score += sg * 4;
      ps->correction += sg * 8;
    } else {
      ps->correction += sg * 12;
    }
    // spread keeps its sign, so with sg 1 and spreads 4 and 1 ending gains 4 × 3 + 45 = 57.
    ps->ending += 4 * spread + sg * 45;
  }
}

// Outposts, fixed wings and crowded wings.
static void WingTerms(PawnScan* ps) {
  PawnEntry* e = ps->e;
  for (int side = White; side <= Black; side++)
    for (int f = 3; f <= 6; f++)
      for (int r = 4; r <= 6; r++) {
        int s = SquareOf(f, Rel(side, r));
        // Outposts cover the c- to f-files on relative ranks 4 to 6 whose neighbouring files pass
        // the EnemyRearRank test.
        if (EnemyRearRank(e, side, f - 1) <= r && EnemyRearRank(e, side, f + 1) <= r)
          e->outposts[side] |= SquareMask[s];
      }
  if (WingFixed(e, ps->board, White, 1, 2, 3)) e->flags |= PawnWhiteQueenWingFixed;
  if (WingFixed(e, ps->board, Black, 1, 2, 3)) e->flags |= PawnBlackQueenWingFixed;
  if (WingFixed(e, ps->board, White, 8, 7, 6)) e->flags |= PawnWhiteKingWingFixed;
  if (WingFixed(e, ps->board, Black, 8, 7, 6)) e->flags |= PawnBlackKingWingFixed;
  for (int side = White; side <= Black; side++) {
    int sg = Sign(side);
    // Three or more own pawns on the a/b or g/h files cost 10 per wing.
    if (e->sidePawnsOnFile[side][1] + e->sidePawnsOnFile[side][2] > 2) ps->score -= sg * 10;
    if (e->sidePawnsOnFile[side][7] + e->sidePawnsOnFile[side][8] > 2) ps->score -= sg * 10;
  }
}

// The centre's kind: the engine's taste for open positions and the bishops' scope.
static void CentreTerms(PawnScan* ps) {
  PawnEntry* e = ps->e;
  // The open-position penalties count against the engine's own side, whichever colour it plays.
  int engineSign = EngineSide == White ? 1 : -1;
  switch (CentreType(e, ps->board)) {
    case CentreClosed:
      e->flags |= PawnClosedCentre;
      if (PreferOpenPositions) ps->score -= engineSign * 20;
      break;
    case CentreHalfOpen:
      if (PreferOpenPositions) ps->score -= engineSign * 7;
      // Half-open adds 6 to White's bishop-pair sum and takes 6 from Black's, open 11, closed
      // nothing.
      ps->bishopPair[White] += 6;
      ps->bishopPair[Black] -= 6;
      break;
    default:
      e->flags |= PawnOpenCentre;
      ps->bishopPair[White] += 11;
      ps->bishopPair[Black] -= 11;
      break;
  }
}

// CountFiles must fill isolated before CountTerms reads it, and it adds onto zeroed counts, so it
// runs once per entry; LockedStructure reads pawnAttacks and passer counts from ScanSide.
void FinishPawnEntry(PawnScan* ps) {
  CountFiles(ps->e);
  CountTerms(ps);
  CentreAndSpan(ps);
  PasserSpread(ps);
  ps->e->pawnCountTerm = int8_t(PawnCountTerm(ps->e));
  WingTerms(ps);
  CentreTerms(ps);
  LockedStructure(ps);
}

// Support from own pieces behind the pawn and the enemy's rooks on its file.
static int SliderSupport(const EvalNode* n, int us, int s, int* support) {
  int r = RelRank(us, s), f = FileOf(s), v = 0;
  // For us and then them, scans s's slider attackers from the last listed, stopping at the first
  // rook above the pawn, rook behind it on its file, or queen behind it: a rook above is -10 to
  // its owner, a rook behind +10 and one support, a queen behind support only. Other sliders are
  // skipped.
  for (int pass = 0; pass < 2; pass++) {
    int owner = pass == 0 ? us : us ^ 1;
    const AttackCell* cell = &n->pos->attacks[owner].cell[s];
    for (int i = cell->count - 1; i >= 0; i--) {
      int a = cell->from[i], code = n->board[a];
      if (!IsSlider(code)) continue;
      int behind = FileOf(a) == f && RelRank(us, a) < r;
      int above = RelRank(us, a) > r;
      if (code == OwnPiece(owner, WRook)) {
        if (above) {
          v += owner == us ? -10 : 10;
          break;
        }
        if (behind) {
          v += owner == us ? 10 : -10;
          *support += owner == us ? 1 : -1;
          break;
        }
      } else if (code == OwnPiece(owner, WQueen) && behind) {
        *support += owner == us ? 1 : -1;
        break;
      }
    }
  }
  return v;
}

static int PasserValue(const EvalNode* n, int us, int s) {
  int them = us ^ 1, fwd = Forward(us), r = RelRank(us, s), f = FileOf(s), v = 0;
  int enemyKing = n->king[them];
  // An enemy king on the pawn's or a neighbouring file, level with or ahead of it, costs 20 at any
  // rank.
  if (Abs(FileOf(enemyKing) - f) <= 1 && RelRank(us, enemyKing) >= r) v -= 20;
  // Below relative rank 4 only the king term applies.
  if (r < 4) return v;
  int front = s + fwd, blocker = n->board[front];
  if (blocker && PieceSide(blocker) == them) {
    static const int byKind[8] = {0, 0, 0, -10, 0, -5, 4, 6};
    v += byKind[PieceKind(blocker)];
  }
  int support = 0;
  v += SliderSupport(n, us, s, &support);
  // The middlegame tables apply only in the middlegame phase and not after captures.
  int middle = (PhaseCode & PhaseMiddlegame) && !n->afterCaptures;
  int general = middle ? PassedGeneralMid : PassedGeneral, freePath = middle ? PassedFreeMid : PassedFree;
  // The pawn can advance when the square ahead is empty and the enemy's attacks there do not
  // exceed ours plus support; it then gains a third of the table's rise to the next rank, 30
  // giving 10.
  int advance = !blocker && AttackCount(n, them, front) <= AttackCount(n, us, front) + support;
  if (advance) v += (PassedByRank(general, r + 1) - PassedByRank(general, r)) / 3;
  // Each empty path square needs our attacks plus support at least the enemy's, and an occupied
  // one must hold an enemy piece we attack more often than they do; any failure returns before the
  // free-path bonus.
  for (int t = front; t >= 1 && t <= 64; t += fwd) {
    int code = n->board[t];
    if (!code) {
      if (AttackCount(n, us, t) + support < AttackCount(n, them, t)) return v;
    } else if (PieceSide(code) == us || AttackCount(n, us, t) <= AttackCount(n, them, t)) {
      return v;
    }
  }
  v += PassedByRank(freePath, r);
  if (advance) v += (PassedByRank(freePath, r + 1) - PassedByRank(freePath, r)) / 3;
  return v;
}

void PassedPawnTerms(EvalNode* n, int us, int s) {
  int them = us ^ 1, r = RelRank(us, s), fwd = Forward(us);
  int v = PasserValue(n, us, s);
  // In the endgame phase or after captures, the own king within one step of the square ahead earns
  // 11, 35 or 60 on relative ranks 5, 6 or 7 and beyond.
  if (((PhaseCode & PhaseEndgame) || n->afterCaptures) && r >= 5 && Distance(n->king[us], s + fwd) <= 1)
    v += r == 5 ? 11 : r == 6 ? 35 : 60;
  int promotion = SquareOf(FileOf(s), us ? 1 : 8);
  // Pawn on relative rank 6 with us to move gives limit 2, so an enemy king three steps from the
  // promotion square makes the pawn unstoppable; the enemy to move widens the limit by 1.
  int limit = 8 - r + (n->side == them ? 1 : 0);
  if (Distance(n->king[them], promotion) > limit) {
    n->unstoppable[us]++;
    // 400 when the enemy's phase is 0, else 30.
    v += n->phase[them] == 0 ? 400 : 30;
  }
  n->pawnAcc[GroupPassedPawns] += Sign(us) * v;
}
