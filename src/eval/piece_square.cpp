// The piece-square tables built at every root: from the base tables and the root's counts,
// bent by the root patterns, with the blend tables the terms move towards.
#include "eval/piece_square.h"
#include <initializer_list>
#include "base/engine_values.h"
#include "board/piece_values.h"
#include "base/types.h"
#include "eval/root_tables.h"
#include "eval/squares.h"

// Maps the White-frame square into side's frame with SideSquare and indexes the table by the piece
// code kind | side << 3, so one call names the same relative square for either colour.
void AddSideSquare(int side, int kind, int whiteFrameSquare, int v) {
  PieceSquareTable[kind | side << 3][SideSquare(side, whiteFrameSquare)] += v;
}

// Fills only squares 1 to 64, converting each through BaseValue for the side. Square 0 keeps
// whatever BuildPieceSquareTables zeroed there.
static void CopyBase(int side, int kind, const int16_t* base) {
  int32_t* table = PieceSquareTable[kind | side << 3];
  for (int s = 1; s <= 64; s++) table[s] = BaseValue(base, side, s);
}

// Both tables of a kind from one base table.
static void CopyBoth(int kind, const int16_t* base) {
  CopyBase(White, kind, base);
  CopyBase(Black, kind, base);
}

// The bare king's table against bishop and knight: its lowest corners are of the
// bishop's square colour, whichever side the bare king is.
static void CopyBareBishopKnight(int side, int bishopDark) {
  // The side only picks which king table is written. With a dark bishop the 0-based base is read
  // as it stands; otherwise each square goes through SideSquare(Black, s), so the same base puts
  // the low corners on the other colour.
  int32_t* table = PieceSquareTable[WKing | side << 3];
  for (int s = 1; s <= 64; s++) table[s] = KingBareBishopKnightBase[(bishopDark ? s : SideSquare(Black, s)) - 1];
}

// The phase-class bits are tested in order: opening, then middlegame, then endgame, and any other
// class is treated as a bare king. If several bits are set, the first one in that order decides.
static void BuildKingAndPawnTables(const RootCounts* rc) {
  int cls = rc->phaseClass;
  if (cls & PhaseOpening) {
    CopyBoth(WKing, KingShelterBase);
    CopyBoth(WPawn, PawnOpeningBase);
    for (int side = White; side <= Black; side++) {
      uint32_t kingSide = side ? BlackKingSide : WhiteKingSide;
      uint32_t queenSide = side ? BlackQueenSide : WhiteQueenSide;
      // A kept castling right lifts the king's target square: g1 by 8 for king side, c1 by 6 for
      // queen side, in each side's own frame.
      if (rc->castling & kingSide) AddSideSquare(side, WKing, sq::G1, 8);
      if (rc->castling & queenSide) AddSideSquare(side, WKing, sq::C1, 6);
    }
  } else if (cls & PhaseMiddlegame) {
    CopyBoth(WPawn, PawnOpeningBase);
    for (int side = White; side <= Black; side++) {
      int opp = side ^ 1;
      // An opponent with no queen and at most five minor pieces and rooks makes the king central,
      // and the shelter bonuses below are skipped. For example, two rooks, two bishops and a
      // knight (5) qualifies; add another knight (6) and it does not.
      if (rc->queens[opp] == 0 && rc->knights[opp] + rc->bishops[opp] + rc->rooks[opp] <= 5) {
        CopyBase(side, WKing, KingCentralBase);
        continue;
      }
      CopyBase(side, WKing, KingShelterBase);
      if (RootHas(rc, side, WKing, sq::G1) && RootHas(rc, side, WPawn, sq::F2) &&
          (RootHas(rc, side, WPawn, sq::G2) || RootHas(rc, side, WPawn, sq::G3))) {
        AddSideSquare(side, WKing, sq::G1, 6);
        AddSideSquare(side, WKing, sq::H1, -6);
        AddSideSquare(side, WKing, sq::H2, -6);
      }
      if (RootHas(rc, side, WKing, sq::B1) && RootHas(rc, side, WPawn, sq::C2) &&
          (RootHas(rc, side, WPawn, sq::B2) || RootHas(rc, side, WPawn, sq::B3))) {
        AddSideSquare(side, WKing, sq::B1, 6);
        AddSideSquare(side, WKing, sq::A1, -6);
        AddSideSquare(side, WKing, sq::A2, -6);
      }
    }
  } else if (cls & PhaseEndgame) {
    CopyBoth(WKing, KingEndgameBase);
    CopyBoth(WPawn, PawnEndgameBase);
  } else {
    // A bare king (class 0x20 for White, 0x40 for Black) against more than a pawn.
    int bare = (cls & PhaseWhiteBare) ? White : Black, strong = bare ^ 1;
    CopyBoth(WPawn, PawnEndgameBase);
    CopyBase(strong, WKing, KingEndgameBase);
    // Rooks and queens of both sides count here, while knights and bishops only of the strong
    // side. The bishop-and-knight king table needs no major piece on the board and exactly one
    // knight and one bishop for the strong side.
    int majors = rc->rooks[0] + rc->rooks[1] + rc->queens[0] + rc->queens[1];
    if (majors == 0 && rc->knights[strong] == 1 && rc->bishops[strong] == 1)
      CopyBareBishopKnight(bare, rc->lastBishopDark[strong]);
    else CopyBase(bare, WKing, KingBareBase);
  }
}

static void BuildQueenTables(const RootCounts* rc, int endgameLike) {
  CopyBoth(WQueen, endgameLike ? QueenEndgameBase : QueenOpeningBase);
  for (int side = White; side <= Black; side++) {
    // The D1 bonus for a developed queen applies only in the opening class. The b2-plus-c4 pawn
    // pattern costs the queen 10 on b3 in every phase.
    if ((rc->phaseClass & PhaseOpening) && rc->development[side]) AddSideSquare(side, WQueen, sq::D1, 15);
    if (RootHas(rc, side, WPawn, sq::B2) && RootHas(rc, side, WPawn, sq::C4)) AddSideSquare(side, WQueen, sq::B3, -10);
  }
}

static void BuildBishopTables(const RootCounts* rc, int endgameLike) {
  CopyBoth(WBishop, BishopBase);
  for (int side = White; side <= Black; side++) {
    if (rc->phaseClass & PhaseOpening) {
      AddSideSquare(side, WBishop, sq::C1, -15);
      AddSideSquare(side, WBishop, sq::F1, -15);
    } else if (rc->phaseClass & PhaseMiddlegame) {
      int kingLeft = !RootHas(rc, side, WKing, sq::E1);
      if (kingLeft && RootHas(rc, side, WBishop, sq::C1)) AddSideSquare(side, WBishop, sq::C1, -15);
      if (kingLeft && RootHas(rc, side, WBishop, sq::F1)) AddSideSquare(side, WBishop, sq::F1, -15);
    }
  }
  // A uniform +4 on every square of both bishop tables, given after the home-square penalties and
  // before the diagonal terms.
  for (int code : {int(WBishop), int(BBishop)})
    for (int s = 1; s <= 64; s++) PieceSquareTable[code][s] += 4;
  if (!endgameLike) {
    for (int side = White; side <= Black; side++) {
      int kingFile = FileOf(rc->king[side]);
      // Skipped while the g2 pawn is still at the root or the king stands on files a to d.
      if (RootHas(rc, side, WPawn, sq::G2) || kingFile < 5) continue;
      // Without the g-pawn the long light diagonal (dark for Black) is open.
      int onF1 = RootHas(rc, side, WBishop, sq::F1);
      int32_t* table = PieceSquareTable[WBishop | side << 3];
      // Squares whose SquareColour equals the side index gain 4 if the bishop still sits on f1,
      // else 8. g2 then gains 20 or 4, so a bishop still at home is drawn to the fianchetto
      // square.
      for (int s = 1; s <= 64; s++)
        if (SquareColour[s] == side) table[s] += onF1 ? 4 : 8;
      AddSideSquare(side, WBishop, sq::G2, onF1 ? 20 : 4);
    }
  }
  for (int side = White; side <= Black; side++) {
    int opp = side ^ 1;
    if (RootHas(rc, side, WPawn, sq::C3) && RootHasAt(rc, opp, WPawn, SideSquare(side, sq::C4)))
      AddSideSquare(side, WBishop, sq::B2, -12);
    if (RootHas(rc, side, WPawn, sq::F3) && RootHasAt(rc, opp, WPawn, SideSquare(side, sq::F4)))
      AddSideSquare(side, WBishop, sq::G2, -10);
  }
}

static void BuildKnightTables(const RootCounts* rc) {
  CopyBoth(WKnight, KnightBase);
  // Outside the opening class the knight tables stay exactly the base.
  if (!(rc->phaseClass & PhaseOpening)) return;
  for (int side = White; side <= Black; side++) {
    AddSideSquare(side, WKnight, sq::B1, -18);
    AddSideSquare(side, WKnight, sq::G1, -18);
    if (rc->development[side]) {
      AddSideSquare(side, WKnight, sq::B5, -10);
      AddSideSquare(side, WKnight, sq::G5, -10);
    }
  }
}

static void BuildRookTables(const RootCounts* rc, int endgameLike) {
  if (endgameLike) {
    CopyBoth(WRook, RookEndgameBase);
    // Rooks lose half their square values when the opponent has few pawns to attack.
    for (int side = White; side <= Black; side++) {
      // The halving applies only when the opponent has fewer than four pawns. Integer division
      // truncates toward zero, so -7 becomes -3 and 7 becomes 3.
      if (rc->pawns[side ^ 1] >= 4) continue;
      int32_t* table = PieceSquareTable[WRook | side << 3];
      for (int s = 1; s <= 64; s++) table[s] /= 2;
    }
    return;
  }
  CopyBoth(WRook, RookOpeningBase);
  for (int side = White; side <= Black; side++) {
    if (RootHas(rc, side, WKing, sq::G1) || RootHas(rc, side, WKing, sq::F1)) {
      AddSideSquare(side, WRook, sq::H1, -20);
      AddSideSquare(side, WRook, sq::G1, -20);
      AddSideSquare(side, WRook, sq::H2, -8);
    }
    if (RootHas(rc, side, WKing, sq::B1) || RootHas(rc, side, WKing, sq::C1)) {
      AddSideSquare(side, WRook, sq::A1, -20);
      AddSideSquare(side, WRook, sq::B1, -20);
      AddSideSquare(side, WRook, sq::A2, -8);
    }
  }
}

// The d4/d5 structure makes the c-pawn's advance to c5 (c4 for Black) pointless.
static void ApplyQueenPawnTweak(const RootCounts* rc) {
  // The board is read in absolute squares, not through SideSquare. It requires a White pawn on d4
  // and a Black pawn on d5.
  if (!(rc->board[sq::D4] == WPawn && rc->board[sq::D5] == BPawn)) return;
  if (rc->board[sq::C4] == WPawn && (rc->board[sq::C7] == BPawn || rc->board[sq::C6] == BPawn))
    PieceSquareTable[WPawn][sq::C5] -= 25;
  if (rc->board[sq::C5] == BPawn && (rc->board[sq::C2] == WPawn || rc->board[sq::C3] == WPawn))
    PieceSquareTable[BPawn][sq::C4] -= 25;
}

// Every table of all 16 codes is zeroed, square 0 included, so codes and squares no builder writes
// stay 0. The queen-pawn tweak must follow the king-and-pawn builder, because CopyBoth would
// overwrite the pawn tables it lowers.
void BuildPieceSquareTables(const RootCounts* rc) {
  int endgameLike = IsEndgameLike(rc->phaseClass);
  for (int code = 0; code < 16; code++)
    for (int s = 0; s <= 64; s++) PieceSquareTable[code][s] = 0;
  BuildKingAndPawnTables(rc);
  if (rc->phaseClass & (PhaseOpening | PhaseMiddlegame)) ApplyQueenPawnTweak(rc);
  BuildQueenTables(rc, endgameLike);
  BuildBishopTables(rc, endgameLike);
  BuildKnightTables(rc);
  BuildRookTables(rc, endgameLike);
}

// Weights are percentages read from OptionWeights in pawn, knight, bishop, rook, queen order. In
// endgame-like classes the block starts at WeightPawnEnd. Each square gains (p - 100) * value /
// 100, so a weight of 110 on a value of 300 adds 30 everywhere. A weight of 100 is skipped.
void ApplyOptionScaling(const RootCounts* rc) {
  static const int kinds[5] = {WPawn, WKnight, WBishop, WRook, WQueen};
  int first = IsEndgameLike(rc->phaseClass) ? WeightPawnEnd : 0;
  for (int i = 0; i < 5; i++) {
    int p = OptionWeights[first + i];
    if (p == 100) continue;
    int add = (p - 100) * PieceValue[kinds[i]] / 100;
    for (int side = White; side <= Black; side++)
      for (int s = 1; s <= 64; s++) PieceSquareTable[kinds[i] | side << 3][s] += add;
  }
}

// The blend tables and the root pattern flags with the table changes they bring.
void BuildBlendTables(const RootCounts* rc) {
  // Each blend entry is the target base value minus the current table value, so adding it moves a
  // square onto the target table. Square 0 stays 0. In endgame-like classes the central and
  // second-shelter blends are all 0.
  int endgameLike = IsEndgameLike(rc->phaseClass);
  for (int side = White; side <= Black; side++) {
    const int32_t* king = PieceSquareTable[WKing | side << 3];
    const int32_t* pawn = PieceSquareTable[WPawn | side << 3];
    for (int s = 0; s <= 64; s++) {
      if (s == 0) {
        KingCentralBlend[side][s] = KingSecondShelterBlend[side][s] = 0;
        KingEndgameBlend[side][s] = PawnEndgameBlend[side][s] = 0;
        continue;
      }
      KingCentralBlend[side][s] = endgameLike ? 0 : BaseValue(KingCentralBase, side, s) - king[s];
      KingSecondShelterBlend[side][s] = endgameLike ? 0 : BaseValue(KingSecondShelterBase, side, s) - king[s];
      KingEndgameBlend[side][s] = BaseValue(KingEndgameBase, side, s) - king[s];
      PawnEndgameBlend[side][s] = BaseValue(PawnEndgameBase, side, s) - pawn[s];
    }
  }
}

// Whether `pieceSide` has a piece of `kind` on the square x named from `own`'s view.
static int OwnView(const RootCounts* rc, int own, int pieceSide, int kind, int x) {
  // The square is converted into own's frame, but the piece is matched by pieceSide, so this can
  // ask about either side's pieces.
  return rc->board[SideSquare(own, x)] == (kind | pieceSide << 3);
}

static int MinorOn(const RootCounts* rc, int own, int pieceSide, int x) {
  return OwnView(rc, own, pieceSide, WKnight, x) || OwnView(rc, own, pieceSide, WBishop, x);
}

// Flags seen from the side to move at the root ("own"); squares named from own's view.
static void FindPatterns(const RootCounts* rc) {
  // The stone wall needs at least five minor pieces on the board and at least four pawns of both
  // sides on files a to c. It also needs the listed pawns and the own king on file e or beyond.
  // The h-file test needs an enemy queen and rook, the a-file test does not. Because of the else,
  // at most one of the two flags is added per call.
  int own = rc->side, opp = own ^ 1;
  int ownKingFile = FileOf(rc->king[own]);
  int minors = rc->knights[0] + rc->knights[1] + rc->bishops[0] + rc->bishops[1];
  int queenWingPawns = 0;
  for (int f = 1; f <= 3; f++) queenWingPawns += rc->pawnsOnFile[0][f] + rc->pawnsOnFile[1][f];
  if (minors >= 5 && queenWingPawns >= 4 && OwnView(rc, own, opp, WPawn, sq::D5) &&
      OwnView(rc, own, opp, WPawn, sq::F5) && !OwnView(rc, own, opp, WPawn, sq::E4) &&
      OwnView(rc, own, own, WPawn, sq::D4) && OwnView(rc, own, own, WPawn, sq::E3) &&
      OwnView(rc, own, own, WPawn, sq::F2) && ownKingFile >= 5)
    RootPatternFlags |= PatternStonewall;
  if (rc->queens[opp] > 0 && rc->rooks[opp] > 0 && OwnView(rc, own, own, WPawn, sq::H3) &&
      OwnView(rc, own, opp, WPawn, sq::H5) && MinorOn(rc, own, opp, sq::G4) && ownKingFile >= 7)
    RootPatternFlags |= PatternHFile;
  else if (OwnView(rc, own, own, WPawn, sq::A3) && OwnView(rc, own, opp, WPawn, sq::A5) &&
           MinorOn(rc, own, opp, sq::B4) && ownKingFile <= 2)
    RootPatternFlags |= PatternAFile;
}

// The opponent's stone wall: the own c-pawn stays, the own king leaves the king side
// when it still can, and the bishops of the wall's colour matter.
static void ApplyStonewall(const RootCounts* rc) {
  int own = rc->side, opp = own ^ 1;
  // The own c5 pawn loses 50, named in own's frame.
  AddSideSquare(own, WPawn, sq::C5, -50);
  // With the own king on files a to e, the nine king-side squares from f1 to h3 each lose 65.
  if (FileOf(rc->king[own]) <= 5) {
    static const int kingSquares[9] = {sq::F1, sq::G1, sq::H1, sq::F2, sq::G2, sq::H2, sq::F3, sq::G3, sq::H3};
    for (int s : kingSquares) AddSideSquare(own, WKing, s, -65);
  }
  for (int s = 1; s <= 64; s++) {
    if (SquareColour[SideSquare(own, s)] == 0) continue;
    PieceSquareTable[WBishop | opp << 3][s] += 8;
    PieceSquareTable[WBishop | own << 3][s] -= 6;
  }
  AddSideSquare(opp, WBishop, SideSquare(Black, sq::D6), 6);
}

// The minority structure against `own`'s queen-side pawns: the b-pawn holds back, the heavy
// pieces stand behind it, the opponent's pawns and queen aim at it (squares from own's view).
static void ApplyMinority(const RootCounts* rc, int own) {
  int opp = own ^ 1;
  // Both sides' tables are changed at squares named from own's view, so an opponent term such as
  // c6 is c6 as own sees it.
  auto add = [&](int pieceSide, int kind, int x, int v) {
    PieceSquareTable[kind | pieceSide << 3][SideSquare(own, x)] += v;
  };
  // A b-pawn on b2 or b3 gets the full set of penalties. One on b4 gets only the b4 term. Any
  // other b-pawn position ends here.
  if (OwnView(rc, own, own, WPawn, sq::B2) || OwnView(rc, own, own, WPawn, sq::B3)) {
    add(own, WQueen, sq::B3, -25);
    add(own, WPawn, sq::A4, -12);
    add(own, WPawn, sq::B2, -13);
    add(own, WPawn, sq::B3, -13);
  } else if (OwnView(rc, own, own, WPawn, sq::B4)) {
    add(own, WPawn, sq::B4, -11);
  } else {
    return;  // the rest belongs to a b-pawn on its second, third or fourth rank
  }
  add(own, WRook, sq::C1, -5);
  add(own, WQueen, sq::A4, -9);
  add(opp, WQueen, sq::B6, -9);
  add(opp, WQueen, sq::A5, -9);
  add(own, WRook, sq::B1, 9);
  add(opp, WPawn, sq::C6, 14);
  add(opp, WPawn, sq::B7, 14);
}

void ApplyRootPatterns(const RootCounts* rc) {
  // Nothing is applied in endgame-like classes. FindPatterns adds only the stone-wall, h-file and
  // a-file flags. The minority flags are read as RootPatternFlags holds them, and White's is
  // tested before Black's.
  if (IsEndgameLike(rc->phaseClass)) return;
  FindPatterns(rc);
  if (RootPatternFlags & PatternStonewall) ApplyStonewall(rc);
  if (RootPatternFlags & PatternMinorityWhite) ApplyMinority(rc, White);
  else if (RootPatternFlags & PatternMinorityBlack) ApplyMinority(rc, Black);
}
