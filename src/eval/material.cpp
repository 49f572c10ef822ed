#include "eval/material.h"
#include <initializer_list>
#include "base/invariant.h"
#include "board/position.h"
#include "base/types.h"
#include "eval/eval_tables.h"
#include "eval/root_tables.h"

// Pieceless-side term by the pawns of the side with the pieces.
static int PiecelessTerm(int pawns) { return pawns == 0 ? -40 : pawns == 1 ? -20 : pawns == 2 ? -10 : 0; }

// Opposite-bishop scale by pawn-count difference and the side's PhaseCount; 0 none.
static int OppositeBishopScale(int difference, int phase) {
  static const int alone[5] = {45, 50, 60, 75, 85};
  static const int heavy[5] = {90, 92, 92, 95, 98};
  static const int medium[5] = {66, 72, 82, 90, 95};
  if (phase == 1) return alone[difference];
  if (phase == 2 || phase == 7 || phase == 10) return heavy[difference];
  if (phase == 4 || phase == 8) return medium[difference];
  return 0;
}

static int Colours(const MaterialCounts* c) { return (c->light > 0) + (c->dark > 0); }
static int Minors(const MaterialCounts* c) { return c->knights + c->bishops; }

// The rook-and-minor balance: unequal rook counts and the minor-piece majorities.
static int UnequalRooks(const MaterialCounts* w, const MaterialCounts* b, uint8_t* flags) {
  int score = 0, mW = Minors(w), mB = Minors(b);
  if (mW == 0 && mB == 0) {
    if (w->rooks == 2 && w->queens == 0 && b->queens == 1 && b->rooks == 0) score += 40;
    if (b->rooks == 2 && b->queens == 0 && w->queens == 1 && w->rooks == 0) score -= 40;
  }
  if (w->rooks + mW == b->rooks + mB) {
    if (w->rooks > b->rooks) {
      *flags |= MaterialWhiteExchangeUp;
      score += 30 + PiecelessTerm(w->pawns);
    } else {
      *flags |= MaterialBlackExchangeUp;
      score -= 30 + PiecelessTerm(b->pawns);
    }
  }
  if (mW > mB + 1) score += (Colours(w) == 2 ? 72 : 65) + PiecelessTerm(w->pawns);
  if (mB > mW + 1) score -= (Colours(b) == 2 ? 72 : 65) + PiecelessTerm(b->pawns);
  if (w->queens == 1 && w->rooks == 0 && mW == 0 && b->queens == 0 && b->rooks == 1 && mB == 1) score -= 30;
  if (b->queens == 1 && b->rooks == 0 && mB == 0 && w->queens == 0 && w->rooks == 1 && mW == 1) score += 30;
  return score;
}

// Minor-piece majority with equal rooks, told for `strong` (sign +1 White, -1 Black).
// Returns 1 when the lone extra minor without pawns ends the rook-and-minor balance.
static int MinorMajority(const MaterialCounts* s, const MaterialCounts* o, int sign, int* score, int* scale) {
  int mS = Minors(s), mO = Minors(o);
  int bonus = mS > mO + 2 ? 100 : 50;
  if (s->pawns == 0 && mS - mO == 1 && s->rooks == 0 && s->queens == 0) {
    if (s->knights == 0 && o->bishops == 0) {
      *score += sign * (bonus - 70);
    } else {
      *score += sign * (bonus - 140);
      *scale = 50;
    }
    return 1;
  }
  if (s->pawns == 0 && mS - mO == 1) bonus -= 50;
  *score += sign * (bonus + PiecelessTerm(s->pawns));
  return 0;
}

// One side's part of the balance: its counts, material and PhaseCount against the
// opponent's, and the sign its terms take in White's view.
struct BalanceSide {
  const MaterialCounts* own;
  const MaterialCounts* opp;
  int material, oppMaterial;
  int phase, oppPhase;
  int sign;  // +1 White, -1 Black
};

// The material difference, capped at a minor, counted for the side ahead.
static int MaterialLead(const BalanceSide& white) {
  int d = white.material - white.oppMaterial;
  if (d > MinorValue) d = MinorValue;
  if (d < -MinorValue) d = -MinorValue;
  int behindHasQueen = d > 0 ? white.opp->queens > 0 : white.own->queens > 0;
  int score = behindHasQueen ? -d / 10 : d / 10;
  score += (37 - white.oppPhase - white.phase) * d / 150;
  if (white.phase == 0 && white.oppPhase == 0) score += d / 2;
  return score;
}

// Opposite-coloured bishops: the drawishness they bring, 0 none. *pairs is cleared for a
// side with bishops of one colour only (where it decides the case).
static int OppositeBishops(const BalanceSide& white, int pairs[2], int* skipPieceless) {
  const MaterialCounts* w = white.own;
  const MaterialCounts* b = white.opp;
  int pW = white.phase, pB = white.oppPhase;
  if (!((w->knights + b->knights == 0 || pW == 2) && Colours(w) == 1)) return 0;
  pairs[White] = 0;
  if (Colours(b) != 1) return 0;
  pairs[Black] = 0;
  if ((w->dark > 0) == (b->dark > 0) || pW != pB || w->rooks != b->rooks) return 0;
  int diff = w->pawns > b->pawns ? w->pawns - b->pawns : b->pawns - w->pawns;
  if (pW == 1 && w->pawns <= 1 && b->pawns <= 1) {
    *skipPieceless = 1;
    return 5;
  }
  if (diff > 4) return 0;
  int column = (pW == 7 && (w->queens > 0 || b->queens > 0)) ? 8 : pW;
  *skipPieceless = 1;
  return OppositeBishopScale(diff, column);
}

static int BishopPair(const BalanceSide& s, int fewerPawns) {
  if (Colours(s.own) != 2) return 0;
  int v = BishopPairBonus;
  if (s.opp->knights == 0 && s.opp->bishops == 0) v += 10;
  if (fewerPawns) v += 5;
  return s.sign * v;
}

// With equal minors, one each: the minor that suits the side's heavy piece.
static int LoneMinorWithHeavy(const MaterialCounts* c, int sign) {
  int v = 0;
  if (c->knights == 1 && c->queens > 0 && c->rooks == 0) v += 5;
  if (c->bishops == 1 && c->rooks > 0 && c->queens == 0) v += 3;
  return sign * v;
}

// Endings where the side's extra material does not win as its value says: rook and minor
// against rook and pawns, a lone minor against a few pawns, two knights. Sets *scale when
// one applies (at most one does over both sides).
static int UnwinnableMaterial(const BalanceSide& s, int* scale) {
  static const int rookMinorScore[3] = {-250, -150, -100};
  static const int rookMinorScale[3] = {40, 45, 50};
  static const int lonePawnBase[4] = {0, 375, 350, 325};
  static const int lonePawnScale[4] = {0, 50, 75, 90};
  const MaterialCounts* c = s.own;
  const MaterialCounts* o = s.opp;
  if (s.material == RookValue + MinorValue && o->pawns > 0 && s.oppMaterial - PawnValue * o->pawns == RookValue) {
    int i = o->pawns >= 3 ? 2 : o->pawns - 1;
    *scale = rookMinorScale[i];
    return s.sign * rookMinorScore[i];
  }
  if (s.material == MinorValue && s.oppPhase == 0 && o->pawns >= 1 && o->pawns <= 3) {
    *scale = lonePawnScale[o->pawns];
    return s.sign * (s.oppMaterial - lonePawnBase[o->pawns]);
  }
  if (c->pawns == 0 && c->knights == 2 && c->bishops + c->rooks + c->queens == 0 && s.material > s.oppMaterial) {
    *scale = 20;
    return s.sign * (s.oppMaterial - s.material);
  }
  return 0;
}

void MaterialBalance(const PlyState* ps, const MaterialCounts counts[2], MaterialEntry* e) {
  const MaterialCounts* w = &counts[White];
  const MaterialCounts* b = &counts[Black];
  int pW = ps->phaseCount[White], pB = ps->phaseCount[Black];
  const BalanceSide sides[2] = {
      {w, b, ps->material[White], ps->material[Black], pW, pB, 1},
      {b, w, ps->material[Black], ps->material[White], pB, pW, -1},
  };
  int score = MaterialLead(sides[White]);
  uint8_t flags = 0;

  int pairs[2] = {1, 1}, skipPieceless = 0;
  int scale = OppositeBishops(sides[White], pairs, &skipPieceless);
  int fewerPawns = w->pawns < RootPawnCount[White] && b->pawns < RootPawnCount[Black];
  for (const BalanceSide& s : sides)
    if (pairs[s.sign > 0 ? White : Black]) score += BishopPair(s, fewerPawns);

  int bothWithPieces = pW > 0 && pB > 0;
  if (!skipPieceless && !bothWithPieces)
    for (const BalanceSide& s : sides)
      if (s.oppPhase == 0 && s.phase > 0) score += s.sign * (50 + PiecelessTerm(s.own->pawns));
  if (bothWithPieces) {
    int mW = Minors(w), mB = Minors(b);
    if (w->rooks == b->rooks) {
      if (mW > mB) MinorMajority(w, b, 1, &score, &scale);
      else if (mB > mW) MinorMajority(b, w, -1, &score, &scale);
      if (mW == mB) {
        flags |= MaterialPawnCountTerm;
        if (mW == 1) score += LoneMinorWithHeavy(w, 1) + LoneMinorWithHeavy(b, -1);
      }
    } else {
      score += UnequalRooks(w, b, &flags);
    }
  }

  for (const BalanceSide& s : sides) {
    // Fewer than two kinds of pieces (bishops counted by colour).
    if (s.own->queens + s.own->knights + Colours(s.own) + s.own->rooks < 2) score -= s.sign * 10;
  }
  for (const BalanceSide& s : sides) score += UnwinnableMaterial(s, &scale);
  if (w->pawns + b->pawns == 1 && pW == 2 && pB == 2) scale = 40;

  e->score = int16_t(score);
  e->scale = uint8_t(scale);
  e->flags = uint8_t(flags | MaterialFilled);
}

static uint32_t MaterialIndex(uint32_t ws, uint32_t bs) {
  return (ZobristKey1[WPawn][1 + (ws >> 6 & 63)] ^ ZobristKey1[WBishop][1 + (bs >> 6 & 63)] ^
          ZobristKey1[WKing][1 + (ws & 63)] ^ ZobristKey1[WKnight][1 + (bs & 63)]) &
         (MaterialHashSize - 1);
}

void PrefetchMaterialEntry(const Position* pos, const PlyState* ps) {
  __builtin_prefetch(&TablesOf(pos)->material[MaterialIndex(ps->signature[White], ps->signature[Black])]);
}

static int FitsSignature(const MaterialCounts* c) {
  return c->knights <= 3 && c->light <= 1 && c->dark <= 1 && c->rooks <= 3 && c->queens <= 3 && c->pawns <= 8;
}

const MaterialEntry* MaterialLookup(const Position* pos, const PlyState* ps, MaterialEntry* scratch) {
  MaterialCounts counts[2];
  CountMaterial(pos, ps, White, &counts[White]);
  CountMaterial(pos, ps, Black, &counts[Black]);
  return MaterialLookupCounted(pos, ps, counts, scratch);
}

const MaterialEntry* MaterialLookupCounted(const Position* pos, const PlyState* ps, const MaterialCounts counts[2],
                                           MaterialEntry* scratch) {
  uint32_t ws = ps->signature[White], bs = ps->signature[Black];
  if (!FitsSignature(&counts[White]) || !FitsSignature(&counts[Black])) {
    MaterialBalance(ps, counts, scratch);
    return scratch;
  }
  uint32_t key = ws << 16 | bs;
  MaterialEntry* e = &TablesOf(pos)->material[MaterialIndex(ws, bs)];
  if (e->key == key && (e->flags & MaterialFilled)) {
    KESTRANE_ASSERT(MaterialEntryIsOk(e, pos, ps));
    return e;
  }
  e->key = key;
  MaterialBalance(ps, counts, e);
  return e;
}

void ClearMaterialHash(EvalTables* tables) {
  for (int i = 0; i < MaterialHashSize; i++) tables->material[i] = MaterialEntry{};
  tables->materialFilledUnder.valid = false;
}

// An entry depends on the two signatures and, from the root, on the root pawn counts and
// the bishop-pair bonus only: while those stay, every entry stays right.
void PrepareMaterialHash(EvalTables* tables) {
  const MaterialFilledUnder& under = tables->materialFilledUnder;
  if (under.valid && under.rootPawns[White] == RootPawnCount[White] && under.rootPawns[Black] == RootPawnCount[Black] &&
      under.bishopPair == BishopPairBonus)
    return;
  ClearMaterialHash(tables);
  tables->materialFilledUnder = {true, {RootPawnCount[White], RootPawnCount[Black]}, BishopPairBonus};
}

int MaterialHashFilled(const EvalTables* tables) {
  int filled = 0;
  for (int i = 0; i < MaterialHashSize; i++) filled += (tables->material[i].flags & MaterialFilled) != 0;
  return filled;
}

int MaterialEntryIsOk(const MaterialEntry* e, const Position* pos, const PlyState* ps) {
  MaterialCounts counts[2];
  CountMaterial(pos, ps, White, &counts[White]);
  CountMaterial(pos, ps, Black, &counts[Black]);
  MaterialEntry fresh{};
  MaterialBalance(ps, counts, &fresh);
  uint32_t key = ps->signature[White] << 16 | ps->signature[Black];
  return e->key == key && e->score == fresh.score && e->scale == fresh.scale && e->flags == fresh.flags;
}
