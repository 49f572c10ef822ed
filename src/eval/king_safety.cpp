// King safety: the danger to each king from the attack tables and the pawn shelter, the
// king-position terms around it and the root's king-attack patterns.
#include "eval/king_safety.h"
#include "board/geometry.h"
#include "board/piece_values.h"
#include "base/types.h"
#include <initializer_list>
#include "base/engine_values.h"
#include "eval/root_tables.h"
#include "eval/squares.h"

// Indexed by the number of distinct enemy pieces attacking the king zone, capped at 13 in
// ZoneDanger. The values fall as that number grows.
static const int AttackerCountValue[14] = {6, 2, -3, -9, -16, -24, -33, -43, -54, -66, -79, -93, -108, -124};
// Indexed by shelter points capped at 8. Four or more points give 0.
static const int ShelterValue[9] = {-50, -35, -25, -12, 0, 0, 0, 0, 0};
// Indexed by our own attack count on the contact square, capped at 8 here and at 11 in the
// supported table.
static const int LoneQueenContact[9] = {-5, -5, -4, -2, -2, -2, -2, -2, -2};
static const int SupportedQueenContact[12] = {-20, -20, -10, -5, -2, -2, -2, -2, -2, -2, -2, -2};

static int Min(int a, int b) { return a < b ? a : b; }
static int IsEdge(int s) { return FileOf(s) == 1 || FileOf(s) == 8 || RankOf(s) == 1 || RankOf(s) == 8; }
static int PawnsOn(const EvalNode* n, int side, int f) { return n->pe->sidePawnsOnFile[side][f]; }

// With neither an enemy queen nor a phase of 2 the result is 0. Without a queen, an edge king with
// sum 3, over 1 and p 4 gets -((18 + 20) * 4) / 10 = -15, and a king off the edge gets -((1 + 3) *
// 4) / 2 = -8.
static int EndgameKingSafety(const EvalNode* n, int us, int k) {
  int them = us ^ 1, p = n->phase[them];
  if (!n->queens[them] && p < 2) return 0;
  const uint8_t* t = KingTargets[k];
  int sum = 0, over = 0;
  // KingTargets lists are ended by a 0, since squares run from 1 to 64.
  for (int i = 0; t[i]; i++) {
    int c = AttackCount(n, them, t[i]);
    sum += c;
    // over counts neighbour squares where the enemy has more attackers than we do.
    over += c > AttackCount(n, us, t[i]);
  }
  if (!n->queens[them]) return IsEdge(k) ? -((6 * sum + 20 * over) * p) / 10 : -((over + sum) * p) / 2;
  int shelter = 0;
  for (int i = 0; t[i]; i++)
    if (IsCode(n, t[i], OwnPiece(us, WPawn)) && RelRank(us, t[i]) >= RelRank(us, k))
      shelter += RelRank(us, t[i]) > RelRank(us, k) ? 2 : 1;
  // Own pawns beside the king count 1 and pawns ahead count 2; pawns behind count nothing. For
  // example, shelter 2 gives -25, and with over 1, sum 3 and p 5 the result is (-25 - 21 - 18) * 5
  // / 10 = -32.
  return (ShelterValue[Min(shelter, 8)] - 21 * over - 6 * sum) * p / 10;
}

// The enemy queen on `q` next to the king with nothing behind it on its line through t.
static int QueenIsAlone(const EvalNode* n, int them, int q, int t) {
  // The queen's square's attack cell lists the enemy pieces that defend the queen. A slider among
  // them lying in the same direction from t as the queen backs it along that line.
  const AttackCell* cell = &n->pos->attacks[them].cell[q];
  const int8_t* steps = StepBetween[t];
  int step = steps[q];
  for (int i = 0; i < cell->count; i++) {
    int a = cell->from[i];
    if (IsSlider(n->board[a]) && steps[a] == step) return 0;
  }
  return 1;
}

// counted is a mask of attacker squares, so each attacking piece adds to distinct and weight once,
// however many zone squares it hits.
struct KingZone {
  int defence, attacks, distinct, weight, freeSquares, overpowered, shelter, queenTerms, queenContact;
  uint64_t counted;
};

static void CountAttackers(const EvalNode* n, int them, int t, KingZone* z) {
  const AttackCell* cell = &n->pos->attacks[them].cell[t];
  for (int i = 0; i < cell->count; i++) {
    int a = cell->from[i];
    if (z->counted & SquareMask[a]) continue;
    z->counted |= SquareMask[a];
    z->distinct++;
    // weight is the sum of the PhaseWeight of each distinct attacker's code.
    z->weight += PhaseWeight[n->board[a]];
  }
}

// The king's neighbour squares: own and enemy attacks on them, the distinct attackers, the
// enemy queen in contact and the pawn shelter.
static void ScanKingZone(EvalNode* n, int us, int k, KingZone* z) {
  int them = us ^ 1;
  int enemyQueen = OwnPiece(them, WQueen);
  for (const uint8_t* t = KingTargets[k]; *t; t++) {
    int s = *t, code = n->board[s];
    // A neighbour's square difference from the king, told forwards for us: 7 to 9 is the
    // rank in front, -1 and 1 the king's rank.
    int ahead = us ? k - s : s - k;
    // Only the rank in front counts as front. The shelter test further down also admits the king's
    // own rank through ahead >= -1.
    int front = ahead > 1;
    int own = AttackCount(n, us, s), enemy = AttackCount(n, them, s);
    // defence takes our attack count less one, plus one when an own piece other than a pawn stands
    // on the square.
    if (front) z->defence += own - 1 + (code && PieceSide(code) == us && PieceKind(code) != WPawn);
    if (enemy > 0) {
      // An attacked square in front adds one more when it holds no pawn of either colour.
      z->attacks += enemy + (front && !IsPawnCode(code));
      CountAttackers(n, them, s, z);
      const AttackCell* cell = &n->pos->attacks[them].cell[s];
      for (int j = 0; j < cell->count; j++) {
        int q = cell->from[j];
        if (n->board[q] != enemyQueen) continue;
        // A queen that is the only attacker and has no slider behind it uses the lone-contact
        // table. Otherwise the supported table applies, and contact is marked. With
        // CombinationQuiesceChecks set, the enemy to move and fewer than two of our defenders,
        // attackFlag is raised.
        if (enemy == 1 && QueenIsAlone(n, them, q, s)) {
          z->queenTerms += LoneQueenContact[Min(own, 8)];
        } else {
          z->queenTerms += SupportedQueenContact[Min(own, 11)];
          z->queenContact = 1;
          if (CombinationQuiesceChecks && n->side == them && own < 2) n->attackFlag = 1;
        }
      }
    } else if (!code || PieceSide(code) == them) {
      z->freeSquares++;
    }
    if (enemy > own) z->overpowered++;
    if (code == OwnPiece(us, WPawn) && ahead >= -1) z->shelter += front ? 2 : 1;
  }
}

// The danger the zone shows, with the attacks on the third and fourth ranks in front of a
// king castled on a wing.
static int ZoneDanger(EvalNode* n, int us, int k, KingZone* z) {
  int them = us ^ 1, p = n->phase[them];
  int q = z->queenTerms;
  // A king with no free neighbour square pays 27 more when a supported queen is in contact, else
  // 12.
  if (z->freeSquares == 0) q -= z->queenContact ? 27 : 12;
  int x3 = 0, x4 = 0;
  int file = FileOf(k);
  // Only a king on its first rank on files a-c or f-h scans the three files of its wing on ranks 3
  // and 4. The rank-3 attackers are added to the same counted mask, so a piece already seen in the
  // zone is not counted twice.
  if (RelRank(us, k) == 1 && (file <= 3 || file >= 6)) {
    int first = file <= 3 ? 1 : 6;
    for (int f = first; f < first + 3; f++) {
      int s3 = SquareOf(f, Rel(us, 3)), s4 = SquareOf(f, Rel(us, 4));
      CountAttackers(n, them, s3, z);
      x3 += AttackCount(n, them, s3);
      x4 += AttackCount(n, them, s4);
    }
  }
  int v = AttackerCountValue[Min(z->distinct, 13)] - z->weight;
  // The attacker value is taken whole with a closed centre, halved with an open one, else two
  // thirds. For example, v = -30 gives -30, -15 or -20.
  int attackPart = q + ((n->pe->flags & PawnClosedCentre) ? v : (n->pe->flags & PawnOpenCentre) ? v / 2 : 2 * v / 3);
  int h = ShelterValue[Min(z->shelter, 8)];
  int r = 2 * (z->defence - 3 * z->attacks - 2 * x3) - 4 - ((v + 10) * h) / 64 - 21 * z->overpowered - x4;
  // attackPart is independent of phase, while the defence, shelter and overpowered part is scaled
  // by the enemy's phase count over 10.
  return attackPart + ((r + h) * p) / 10;
}

// A king on the queen's wing (files a-d): its pawn cover and the files the enemy heavy
// pieces may use.
static int QueenWingCover(const EvalNode* n, int us, int k) {
  int them = us ^ 1, p = n->phase[them], score = 0;
  int enemyKingFile = FileOf(n->king[them]);
  auto own = [&](int x) { return NamedHas(n, us, us, WPawn, x); };
  // The pawn-cover bonuses apply only against an enemy queen with the king on files a-c within its
  // first two ranks. A d-file king, also sent here, gets only the later terms.
  if (n->queens[them] > 0 && FileOf(k) <= 3 && RelRank(us, k) <= 2) {
    if (enemyKingFile <= 5) {
      score += own(sq::A2) ? 20 : own(sq::A3) ? 8 : 0;
      if (own(sq::B2)) score += 14;
    } else {
      if (PawnsOn(n, us, 1)) score += 3;
      if (own(sq::A2)) score += 26;
      if (own(sq::B2)) score += 21;
    }
  }
  // A missing own b-pawn costs the enemy's phase count.
  if (!PawnsOn(n, us, 2)) score -= p;
  if (n->queens[them] > 0 && n->rooks[them] > 0) {
    if (SameWingFlag) {
      int eq = FileOf(n->queen[them]);
      // When SameWingFlag is set, -20 needs an a-file empty of pawns and the enemy queen on file a
      // or b. Otherwise the enemy's missing b- and a-pawns are charged.
      if (n->pe->pawnsOnFile[1] == 0 && n->queen[them] && eq <= 2) score -= 20;
    } else {
      if (!PawnsOn(n, them, 2)) score -= 15;
      if (!PawnsOn(n, them, 1)) score -= PawnsOn(n, us, 1) ? 15 : 30;
    }
  }
  return score;
}

// A king on the king's wing (files e-h): the same with the pawns of that wing.
static int KingWingCover(const EvalNode* n, int us, int k) {
  int them = us ^ 1, p = n->phase[them], score = 0;
  int enemyKingFile = FileOf(n->king[them]);
  auto own = [&](int x) { return NamedHas(n, us, us, WPawn, x); };
  if (n->queens[them] > 0 && FileOf(k) >= 6 && RelRank(us, k) <= 2) {
    // An enemy pawn on e4, seen from our side, or an enemy king on files a-c selects the first
    // branch of bonuses.
    if (NamedHas(n, us, them, WPawn, sq::E4) || enemyKingFile <= 3) {
      if (own(sq::G2)) score += 21;
      if (enemyKingFile <= 3) {
        if (PawnsOn(n, us, 8)) score += 3;
        if (own(sq::H2)) score += 26;
      } else {
        score += own(sq::H2) ? 20 : own(sq::H3) ? 8 : 0;
      }
    } else {
      if (own(sq::G2)) score += 14;
      score += own(sq::H2) ? 20 : own(sq::H3) ? 8 : 0;
    }
    // An enemy pawn on f3 facing our f2 pawn costs 6.
    if (NamedHas(n, us, them, WPawn, sq::F3) && own(sq::F2)) score -= 6;
  }
  if (!PawnsOn(n, us, 7)) score -= p;
  if (n->queens[them] > 0 && n->rooks[them] > 0) {
    if (SameWingFlag) {
      int eq = FileOf(n->queen[them]);
      if (n->pe->pawnsOnFile[8] == 0 && n->queen[them] && eq >= 7) score -= 20;
    } else {
      if (!PawnsOn(n, them, 7)) score -= 15;
      if (!PawnsOn(n, them, 8)) score -= PawnsOn(n, us, 8) ? 15 : 30;
    }
  }
  return score;
}

static int MiddlegameKingSafety(EvalNode* n, int us, int k) {
  KingZone z{};
  // ZoneDanger reads the counts filled by the scan and adds to its counted mask, so the scan must
  // come first.
  ScanKingZone(n, us, k, &z);
  int score = ZoneDanger(n, us, k, &z);
  // An enemy pawn on the square one step forward from the king adds 30. IsCode rejects squares
  // outside 1..64.
  if (IsCode(n, k + Forward(us), OwnPiece(us ^ 1, WPawn))) score += 30;
  return score + (FileOf(k) <= 4 ? QueenWingCover(n, us, k) : KingWingCover(n, us, k));
}

int KingSafety(EvalNode* n, int us) {
  int k = n->king[us], p = n->phase[us ^ 1];
  if ((PhaseCode & PhaseEndgame) || n->afterCaptures) {
    // In an endgame phase or after captures, the endgame form is used unless the enemy keeps a
    // queen and a phase of at least 9. For example, a queen with p = 10 falls through to the
    // middlegame form.
    if (!n->queens[us ^ 1] || p < 9) return EndgameKingSafety(n, us, k);
  }
  return MiddlegameKingSafety(n, us, k);
}

// Files beside the king's file that count for its open-file term.
static const uint8_t NeighbourFiles[9] = {0, 0x06, 0x05, 0x0B, 0x14, 0x28, 0xD0, 0xA0, 0x60};

static int OpenFilesAroundKing(const EvalNode* n, int k) {
  const int8_t* pawns = n->pe->pawnsOnFile;
  // The king's file costs 3 with no pawns and 2 with one pawn. Each file flagged in the table row
  // with fewer than two pawns costs 1 more. The caller multiplies the result by the enemy's phase.
  int file = FileOf(k), v = pawns[file] == 0 ? -3 : pawns[file] == 1 ? -2 : 0;
  for (int f = 1; f <= 8; f++)
    if ((NeighbourFiles[file] >> (f - 1) & 1) && pawns[f] < 2) v -= 1;
  return v;
}

// Two rooks with the king between them and no castling right left.
static int KingBetweenRooks(const EvalNode* n, int us) {
  // Exactly two rooks and no castling right are needed. The first two live rook files are
  // compared, and the king must lie strictly between them, so rooks on one file give 0.
  if (n->rooks[us] != 2) return 0;
  uint32_t rights = us ? (BlackKingSide | BlackQueenSide) : (WhiteKingSide | WhiteQueenSide);
  if (n->ps->flags & rights) return 0;
  const PieceSlots* slots = &n->pos->slots[OwnPiece(us, WRook)];
  int files[2], count = 0;
  for (int i = 0; i < slots->count && count < 2; i++) {
    int s = n->pos->pieceList[us][slots->entry[i]];
    if (s != CapturedMark && s) files[count++] = FileOf(s);
  }
  if (count < 2) return 0;
  int kf = FileOf(n->king[us]);
  return (kf > files[0] && kf < files[1]) || (kf > files[1] && kf < files[0]);
}

void EvaluateKingSafety(EvalNode* n) {
  const PawnEntry* e = n->pe;
  // kingAcc is White's safety minus Black's. It is later scaled by the King Safety option weight.
  int k = KingSafety(n, White) - KingSafety(n, Black);
  if (n->afterCaptures) {
    k += KingEndgameBlend[White][n->king[White]] - KingEndgameBlend[Black][n->king[Black]];
  } else if (!IsEndgameLike(PhaseCode)) {
    for (int us = White; us <= Black; us++) {
      int them = us ^ 1, ks = n->king[us], v = 0;
      // The central blend applies when the enemy has no queen and fewer than six knights, bishops
      // and rooks together. Otherwise the second-shelter blend applies unless the centre is
      // closed.
      if (!n->queens[them] && n->knights[them] + n->bishops[them] + n->rooks[them] < 6) v = KingCentralBlend[us][ks];
      else if (!(e->flags & PawnClosedCentre)) v = KingSecondShelterBlend[us][ks];
      k += Sign(us) * v;
    }
  }
  if (!IsEndgameLike(PhaseCode) && !n->afterCaptures) {
    for (int us = White; us <= Black; us++) {
      int them = us ^ 1;
      // For example, with an enemy phase of 10 and the enemy queen still on, the charge is 4 * 10
      // = 40.
      if (n->phase[them] > 7 && KingBetweenRooks(n, us)) k -= Sign(us) * (n->queens[them] ? 4 : 2) * n->phase[them];
    }
    int wf = FileOf(n->king[White]), bf = FileOf(n->king[Black]);
    if (((e->flags & PawnBlackKingWingFixed) && wf >= 7) || ((e->flags & PawnBlackQueenWingFixed) && wf <= 2)) k += 20;
    if (((e->flags & PawnWhiteKingWingFixed) && bf >= 7) || ((e->flags & PawnWhiteQueenWingFixed) && bf <= 2)) k -= 20;
    k += OpenFilesAroundKing(n, n->king[White]) * n->phase[Black];
    k -= OpenFilesAroundKing(n, n->king[Black]) * n->phase[White];
  }
  n->kingAcc = k;
}

// The root's patterns: an h-file attack against the engine's king behind a stone wall,
// the minority structures, and the opening of a locked rook file.
void EvaluateKingAttackPatterns(EvalNode* n) {
  // The patterns are flags fixed at the root, so a position with none set returns at once.
  int flags = RootPatternFlags;
  if (!flags) return;
  const PawnEntry* e = n->pe;
  if (flags & PatternStonewall) {
    int defender = EngineSide, attacker = defender ^ 1, sg = Sign(attacker), v = 0;
    int noHPawn = e->sidePawnsOnFile[defender][8] == 0;
    int wedge = NamedHas(n, attacker, attacker, WPawn, sq::G6);
    int unit = 10;
    if (noHPawn) {
      // Without the defender's h-pawn the base is 85 with the attacker's pawn on g6, else 50. Each
      // heavy piece on the h-file then counts 25 instead of 10.
      v += wedge ? 85 : 50;
      unit = 25;
    }
    // rear is the attacker's rearmost h-pawn rank counted from its own side, 0 without one. Queen
    // and rooks count only beyond it.
    int rear = e->sidePawnsOnFile[attacker][8] ? OwnRearRank(e, attacker, 8) : 0;
    int q = n->queen[attacker], queenTerm = 0, rookTerm = 0;
    if (q && FileOf(q) == 8 && RelRank(attacker, q) > rear) {
      v += unit;
      queenTerm = 1;
    }
    const PieceSlots* slots = &n->pos->slots[OwnPiece(attacker, WRook)];
    for (int i = 0; i < slots->count; i++) {
      int s = n->pos->pieceList[attacker][slots->entry[i]];
      if (s == CapturedMark || !s || FileOf(s) != 8 || RelRank(attacker, s) <= rear) continue;
      v += unit;
      rookTerm = 1;
    }
    // For example, no h-pawn, the wedge, a queen and one rook give 85 + 25 + 25 + 75 = 210 for the
    // attacker. This goes into pawnAcc, so the pawn-structure weight applies.
    if (noHPawn && queenTerm && (rookTerm || wedge)) {
      v += 75;
      if (n->side == attacker) n->attackFlag = 1;
    }
    n->pawnAcc[GroupKingSafety] += sg * v;
  }
  // The Black minority flag is tested first, so the White pattern counts only when the Black one
  // is clear.
  if (flags & PatternMinorityBlack) {
    if (!e->sidePawnsOnFile[White][2] || !e->sidePawnsOnFile[White][3]) n->pawnAcc[GroupKingSafety] -= 12;
  } else if (flags & PatternMinorityWhite) {
    if (!e->sidePawnsOnFile[Black][2] || !e->sidePawnsOnFile[Black][3]) n->pawnAcc[GroupKingSafety] += 12;
  }
  int file = (flags & PatternHFile) ? 8 : (flags & PatternAFile) ? 1 : 0;
  // h-file takes precedence over a-file. A pawnless pattern file counts 325 against the engine's
  // side, in acc without any option weight.
  if (file && e->pawnsOnFile[file] == 0) n->acc[GroupKingSafety] += EngineSide == Black ? 325 : -325;
}
