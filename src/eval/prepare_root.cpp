// Root preparation: the root ply state with its repetition window, the phase class, the
// tables of the evaluation, the two table signatures and the search switches.
#include "eval/prepare_root.h"
#include <initializer_list>
#include "board/game.h"
#include "board/position.h"
#include "base/engine_values.h"
#include "board/piece_values.h"
#include "base/types.h"
#include "eval/eval_cache.h"
#include "eval/eval_tables.h"
#include "eval/endgame.h"
#include "eval/material.h"
#include "eval/pawn_table_steps.h"
#include "eval/piece_square.h"
#include "eval/root_tables.h"
#include "eval/squares.h"

// Counts SignatureAdd calls per signature; PrepareTables zeroes both with the signatures, so the
// same sequence of values always gives the same signatures.
static int32_t signatureCount[2];

// Pieces of both sides worth at most this (no pawns counted) make an endgame whatever they are.
constexpr int EndgameNonPawnLimit = 2976;

// The tests run in order: two or more queens together with four or more majors (queens count as
// majors) rule out an endgame before anything else. Example with non-pawn material above the
// limit: no queens, four rooks, four minors and twelve pawns give r = 8, and every later test
// fails, so the result is r <= 3, which is 0.
int IsEndgameMaterial(int queens, int majors, int minors, int nonPawn, int pawns) {
  if (queens >= 2 && majors >= 4) return 0;
  if (nonPawn <= EndgameNonPawnLimit) return 1;
  int r = majors + minors;
  if (r <= 5 && pawns <= 10) return 1;
  if (majors <= 2 && minors <= 4 && pawns <= 8) return 1;
  if (queens <= 1 && ((r <= 6 && majors <= 2) || (r <= 7 && pawns <= 10))) return 1;
  if (queens == 0 && (r <= 7 || (r <= 8 && pawns <= 10) || (majors <= 3 && minors <= 5))) return 1;
  return r <= 3;
}

// Adds value times a fixed pseudo-random word to signature `which` (0 search, 1 evaluation).
static void SignatureAdd(int which, int32_t value) {
  // A nonzero `which` selects the evaluation signature.
  uint32_t* signature = which ? &TableSignatureEval : &TableSignatureSearch;
  // The counter is incremented before use, so the first word taken is index 1; the absolute value
  // and the mask keep m in 0..1023. For example, n = 70 gives row 1 and column 7.
  int32_t n = ++signatureCount[which];
  int m = (n < 0 ? -n : n) & 1023;
  *signature += uint32_t(value) * ZobristKey1[m / 64][m % 64 + 1];
}

// Each signature advances its own counter, so both take the same word for the same call.
static void SignatureAddBoth(int32_t value) {
  SignatureAdd(0, value);
  SignatureAdd(1, value);
}

// Zeroes every count, then scans the squares and skips empty ones (code <= 0).
static void CountRoot(const Position* pos, const PlyState* root, RootCounts* rc) {
  *rc = RootCounts{};
  // Keeps a pointer to the position's board for RootHas, so it is only valid while pos is.
  rc->board = pos->board;
  rc->side = root->side;
  rc->castling = root->flags & AllCastling;
  for (int s = 1; s <= 64; s++) {
    int code = pos->board[s];
    if (code <= 0) continue;
    int side = PieceSide(code);
    switch (PieceKind(code)) {
      case WKing: rc->king[side] = s; break;
      case WPawn:
        rc->pawns[side]++;
        rc->pawnsOnFile[side][FileOf(s)]++;
        break;
      case WKnight: rc->knights[side]++; break;
      case WBishop:
        rc->bishops[side]++;
        // Each bishop overwrites this, so it ends with the colour of the side's bishop on the
        // highest-numbered square.
        rc->lastBishopDark[side] = SquareColour[s];
        break;
      case WRook: rc->rooks[side]++; break;
      case WQueen: rc->queens[side]++; break;
      default: break;
    }
    // Kings add nothing, so a material total of zero means a bare king.
    if (PieceKind(code) != WKing) rc->material[side] += PieceValue[code];
  }
  // Home squares from White's view; RootHas mirrors them for Black, so a side's count ranges from
  // 0 to 5.
  static const int homes[5] = {sq::B1, sq::G1, sq::C1, sq::F1, sq::E1};
  static const int kinds[5] = {WKnight, WKnight, WBishop, WBishop, WKing};
  for (int side = White; side <= Black; side++) {
    rc->nonPawn[side] = rc->material[side] - PawnValue * rc->pawns[side];
    for (int i = 0; i < 5; i++) rc->development[side] += RootHas(rc, side, kinds[i], homes[i]);
  }
}

// The number of stored keys minus 3, or 0 without a history; with fewer than three keys the result
// is negative, which still passes the opening test.
static int MovesPlayed() {
  if (!KeyHistory || !KeyHistoryTop) return 0;
  return int(KeyHistoryTop - KeyHistory) - 3;
}

static int ClassifyRoot(const RootCounts* rc) {
  int cls;
  int queens = rc->queens[0] + rc->queens[1];
  int majors = rc->rooks[0] + rc->rooks[1] + queens;
  int minors = rc->knights[0] + rc->knights[1] + rc->bishops[0] + rc->bishops[1];
  // Bare-king classes take precedence over the material test. White with nothing but the king
  // against more than a pawn's worth of material is PhaseWhiteBare.
  if (rc->material[White] == 0 && rc->material[Black] > PawnValue) cls = PhaseWhiteBare;
  else if (rc->material[Black] == 0 && rc->material[White] > PawnValue) cls = PhaseBlackBare;
  else if (IsEndgameMaterial(queens, majors, minors, rc->nonPawn[0] + rc->nonPawn[1], rc->pawns[0] + rc->pawns[1]))
    cls = PhaseEndgame;
  else if (rc->development[0] && rc->development[1] && rc->development[0] + rc->development[1] >= 3 && queens >= 2 &&
           MovesPlayed() < 30)
    cls = PhaseOpening;
  else cls = PhaseMiddlegame;
  // The pawns-only bit is added to the stage. For example, with kings and pawns only, nonPawn is
  // 0, which is within the endgame limit, so the class is PhaseEndgame | PhasePawnsOnly.
  if (rc->nonPawn[0] == 0 && rc->nonPawn[1] == 0) cls |= PhasePawnsOnly;
  return cls;
}

// For every set of captures (one piece per flagged side and kind), records whether the root's
// remaining material would be an endgame; pawn counts stay at their root values.
static void BuildEndgameAfterCaptures(const RootCounts* rc) {
  if (IsEndgameLike(rc->phaseClass)) {
    // In endgame-like classes every entry stays 0, so no set of captures signals a new endgame.
    for (int i = 0; i < 256; i++) EndgameAfterCaptures[i] = 0;
    return;
  }
  // Bit order of CapturedKinds: Black knight, White knight, Black bishop, White bishop,
  // Black rook, White rook, Black queen, White queen.
  static const int bitSide[8] = {Black, White, Black, White, Black, White, Black, White};
  static const int bitKind[8] = {WKnight, WKnight, WBishop, WBishop, WRook, WRook, WQueen, WQueen};
  for (int i = 0; i < 256; i++) {
    int count[2][8] = {};
    for (int side = White; side <= Black; side++) {
      count[side][WKnight] = rc->knights[side];
      count[side][WBishop] = rc->bishops[side];
      count[side][WRook] = rc->rooks[side];
      count[side][WQueen] = rc->queens[side];
    }
    int nonPawn = rc->nonPawn[0] + rc->nonPawn[1];
    for (int bit = 0; bit < 8; bit++)
      if ((i >> bit & 1) && count[bitSide[bit]][bitKind[bit]] > 0) {
        count[bitSide[bit]][bitKind[bit]]--;
        // The value of the White kind code is subtracted for either side's piece.
        nonPawn -= PieceValue[bitKind[bit]];
      }
    int queens = count[0][WQueen] + count[1][WQueen];
    int majors = queens + count[0][WRook] + count[1][WRook];
    int minors = count[0][WKnight] + count[1][WKnight] + count[0][WBishop] + count[1][WBishop];
    EndgameAfterCaptures[i] = uint8_t(IsEndgameMaterial(queens, majors, minors, nonPawn, rc->pawns[0] + rc->pawns[1]));
  }
}

static void SetRootScalars(const RootCounts* rc) {
  int endgameLike = IsEndgameLike(rc->phaseClass);
  CentreMask[0] = CentreMask[1] = 0;
  // Files c to f; the White mask covers ranks 4 to 6 and the Black mask ranks 3 to 5, with bit
  // square - 1.
  for (int f = 3; f <= 6; f++) {
    for (int r = 4; r <= 6; r++) CentreMask[0] |= uint64_t(1) << (SquareOf(f, r) - 1);
    for (int r = 3; r <= 5; r++) CentreMask[1] |= uint64_t(1) << (SquareOf(f, r) - 1);
  }
  WinningChancesFlag = 1;
  for (int side = White; side <= Black; side++) {
    int lead = rc->nonPawn[side] - rc->nonPawn[side ^ 1];
    // Cleared, for example, when a side is a bishop up with no pawns left while the opponent still
    // has pawns.
    if (lead > 0 && lead <= MinorValue && rc->pawns[side] == 0 && rc->pawns[side ^ 1] > 0) WinningChancesFlag = 0;
  }
  // Kings on files a to c or f to h; a king on d or e never counts.
  int wk = FileOf(rc->king[White]), bk = FileOf(rc->king[Black]);
  SameWingFlag = (wk <= 3 && bk <= 3) || (wk >= 6 && bk >= 6);
  int pawns = rc->pawns[0] + rc->pawns[1];
  MinorPiecesFlag = endgameLike && pawns <= 4 && rc->nonPawn[0] == MinorValue && rc->nonPawn[1] == MinorValue &&
                    (rc->bishops[0] + rc->bishops[1]) > 0;
  // Both sides need six or more pawns; otherwise both entries are -1.
  if (rc->pawns[0] > 5 && rc->pawns[1] > 5) {
    RootPawnCount[0] = rc->pawns[0];
    RootPawnCount[1] = rc->pawns[1];
  } else {
    RootPawnCount[0] = RootPawnCount[1] = -1;
  }
  EngineSide = rc->side;
}

static void SetOptionScalars(const RootCounts* rc) {
  int endgameLike = IsEndgameLike(rc->phaseClass);
  // For example, a weight of 150 gives 28 * 150 / 100 = 42.
  BishopPairBonus = 28 * OptionWeights[endgameLike ? WeightBishopPairEnd : WeightBishopPair] / 100;
  static const int base[PassedTableCount][8] = {
      {0, 15, 22, 32, 44, 69, 93, 117}, {0, 10, 14, 20, 28, 54, 77, 101}, {0, 0, 0, 30, 70, 125, 175, 0},
      {0, 0, 0, 21, 53, 100, 160, 0},   {0, 0, 0, 60, 90, 130, 190, 250}, {0, 0, 0, 60, 90, 130, 190, 250},
  };
  for (int t = 0; t < PassedTableCount; t++) {
    // The odd (Mid) tables scale by WeightPassedPawns, the even ones by WeightPassedPawnsEnd. For
    // example, a percent of 50 turns the general table's 93 into 46 under integer division.
    int percent = OptionWeights[(t & 1) ? WeightPassedPawns : WeightPassedPawnsEnd];
    for (int i = 0; i < 8; i++) PassedTable[t][i] = base[t][i] * percent / 100;
  }
  if (endgameLike) PieceConstants = ClassConstants{5, 24, -45, 0, 24, 7, 5};
  else PieceConstants = ClassConstants{12, 14, -30, 5, 28, 10, 7};
  LazyMargin = 40 + KnowledgeOrSpeed;
}

// The order matters: each value is multiplied by a word chosen by its call number, so adding or
// moving an entry changes both signatures.
static void AddOptionsToSignatures() {
  for (int i = 0; i < OptionWeightCount; i++) SignatureAddBoth(OptionWeights[i]);
  const int32_t flags[] = {KnowledgeOrSpeed,
                           PreferOpenPositions,
                           Test1,
                           Test2,
                           Test3,
                           StyleLateMoveReductions,
                           StyleHangingReduction,
                           StyleMultiCut,
                           CombinationQuiesceChecks,
                           CombinationSingular,
                           ForwardPruning,
                           Selectivity};
  for (int32_t v : flags) SignatureAddBoth(v);
}

static void SetSearchSwitches(const RootCounts* rc) {
  int cls = rc->phaseClass, endgameLike = IsEndgameLike(cls);
  int pieces[2], queens = rc->queens[0] + rc->queens[1];
  for (int side = White; side <= Black; side++)
    pieces[side] = rc->knights[side] + rc->bishops[side] + rc->rooks[side] + rc->queens[side];
  int majors = rc->rooks[0] + rc->rooks[1] + queens;
  int minors = rc->knights[0] + rc->knights[1] + rc->bishops[0] + rc->bishops[1];
  int pawns = rc->pawns[0] + rc->pawns[1];
  int phase[2];
  // Counts knights and bishops as 1, rooks as 3 and queens as 6.
  for (int side = White; side <= Black; side++)
    phase[side] = rc->knights[side] + rc->bishops[side] + 3 * rc->rooks[side] + 6 * rc->queens[side];

  NullMoveSwitch = 1;
  // Enabled with at most two minors and no majors, one major with at most one minor, or a
  // bare-king class.
  NullMaterialLimitEnabled = (majors == 0 && minors <= 2) || (majors == 1 && minors <= 1) || (cls & PhaseBareKing);
  if (!StyleMultiCut) MultiCutSwitch = 0;
  else if (!endgameLike) MultiCutSwitch = 1;
  else MultiCutSwitch = pieces[0] >= 2 && pieces[1] >= 2 && phase[0] >= 6 && phase[1] >= 6 && pawns >= 7;
  int bothActive = 1;
  for (int side = White; side <= Black; side++)
    if (pieces[side] < 2 && rc->rooks[side] + rc->queens[side] == 0) bothActive = 0;
  HangingReductionPlyLimit = StyleHangingReduction && bothActive ? 4 : 99;
  SingularSwitch = CombinationSingular && !endgameLike;
  // Only the PhaseEndgame bit is tested, so bare-king classes keep the value 99.
  CheckExtensionPlyLimit = (cls & PhaseEndgame) && queens == 0 && rc->rooks[0] + rc->rooks[1] <= 2 ? 4 : 99;
  if (ForwardPruning == 0) FutilitySwitch = 0;
  else
    FutilitySwitch = !endgameLike || (pieces[0] >= 3 && pieces[1] >= 3) ||
                     (rc->queens[0] > 0 && rc->queens[1] > 0 && pieces[0] > rc->queens[0] && pieces[1] > rc->queens[1]);
  // On when at most four pieces remain over both sides.
  PawnEndingExtensionSwitch = majors + minors <= 4;
}

// One FNV-1a step applied to a whole 32-bit word: xor, then multiply by the FNV prime; the hash
// below starts from the FNV offset basis.
static uint32_t Mix(uint32_t h, int32_t v) {
  h ^= uint32_t(v);
  return h * 16777619u;
}

static uint32_t MixTable(uint32_t h, const int32_t* t, int n) {
  for (int i = 0; i < n; i++) h = Mix(h, t[i]);
  return h;
}

// The pawn table's entries depend on the phase bits, the engine's side with the open-
// position option, the passed-pawn values and the pawn blend tables; the evaluation cache
// on everything the positional value reads from the root.
static void SetEvalStamps() {
  uint32_t h = 2166136261u;
  h = Mix(h, PhaseCode & PhaseStageBits);
  h = Mix(h, EngineSide);
  h = Mix(h, PreferOpenPositions);
  h = MixTable(h, &PassedTable[0][0], PassedTableCount * 8);
  h = MixTable(h, &PawnEndgameBlend[0][0], 2 * 65);
  // EvalSignature continues from this hash, so any change to the pawn inputs changes both stamps.
  PawnStamp = h;
  h = Mix(h, PhaseCode);
  h = Mix(h, int32_t(TableSignatureEval));
  h = Mix(h, DrawScore);
  h = MixTable(h, &PieceSquareTable[0][0], 16 * 65);
  h = MixTable(h, &KingCentralBlend[0][0], 2 * 65);
  h = MixTable(h, &KingSecondShelterBlend[0][0], 2 * 65);
  h = MixTable(h, &KingEndgameBlend[0][0], 2 * 65);
  const int32_t scalars[] = {WinningChancesFlag,
                             SameWingFlag,
                             BishopPairBonus,
                             MinorPiecesFlag,
                             RootPawnCount[0],
                             RootPawnCount[1],
                             RootPatternFlags,
                             WhiteSideTerm,
                             PieceConstants.rookSeventhKingSeventh,
                             PieceConstants.rookSeventhKingEighth,
                             PieceConstants.knightNoSafeSquare,
                             PieceConstants.rooksConnectedFirst,
                             PieceConstants.rooksConnectedSeventh,
                             PieceConstants.rooksOpenFile,
                             PieceConstants.rooksHalfOpenFile};
  h = MixTable(h, scalars, int(sizeof scalars / sizeof scalars[0]));
  for (int i = 0; i < 256; i++) h = Mix(h, EndgameAfterCaptures[i]);
  // A zero stamp would match cleared entries.
  if ((h & 0xFFFF) == 0) h |= 1;
  EvalSignature = h;
}

// The order matters: the signatures and their counters are zeroed before the first
// SignatureAddBoth, the phase class is set before the steps that read it, WhiteSideTerm measures
// the pawn-structure step alone, and SetEvalStamps comes after every table and scalar it hashes.
static void PrepareTables(Position* pos, PlyState* root) {
  RootCounts rc;
  CountRoot(pos, root, &rc);
  TableSignatureSearch = TableSignatureEval = 0;
  signatureCount[0] = signatureCount[1] = 0;
  RootPatternFlags = 0;
  rc.phaseClass = ClassifyRoot(&rc);
  PhaseCode = rc.phaseClass;
  BuildEndgameAfterCaptures(&rc);
  SetRootScalars(&rc);
  SignatureAddBoth(rc.phaseClass);
  BuildPieceSquareTables(&rc);
  int before = PawnTableBalance(pos->board);
  ApplyPawnStructureSteps(&rc);
  WhiteSideTerm = before - PawnTableBalance(pos->board);
  BuildBlendTables(&rc);
  ApplyRootPatterns(&rc);
  ApplyOptionScaling(&rc);
  SetOptionScalars(&rc);
  AddOptionsToSignatures();
  SetSearchSwitches(&rc);
  SetEvalStamps();
  PrepareMaterialHash(TablesOf(pos));
  // King and pawn against king can only arise from an endgame root.
  if (IsEndgameLike(rc.phaseClass)) InitKpkTable();
}

void SetDrawContempt(int engineSide) {
  // Integer division truncates toward zero, so a Draw Score of -50 gives -12 in endgame-like
  // classes; the opposite side gets the negated value.
  int contempt = IsEndgameLike(PhaseCode) ? DrawScore / 4 : DrawScore;
  DrawContempt[engineSide] = contempt;
  DrawContempt[engineSide ^ 1] = -contempt;
}

int RootPieceSquareSum(const Position* pos, int side) {
  int sum = 0;
  for (int s = 1; s <= 64; s++) {
    int code = pos->board[s];
    if (code <= 0) continue;
    // Every piece, kings included, adds its table value when it belongs to `side` and subtracts it
    // otherwise.
    sum += PieceSide(code) == side ? PieceSquareTable[code][s] : -PieceSquareTable[code][s];
  }
  return sum + (side == White ? WhiteSideTerm : -WhiteSideTerm);
}

static int IsReversibleMove(Move m) {
  // A reversible move is nonzero, is neither tactical, castling nor null, and moves no pawn.
  return m != 0 && (m & (MoveTacticalMask | MoveCastle | MoveNull)) == 0 && !IsPawnCode(MovePiece(m));
}

// The game's keys since its last irreversible move continue in the position's buffer.
static void SetRepetitionWindow(Position* pos, PlyState* root, const GameEntry* entry) {
  int n = 0;
  if (entry && GameHistory && KeyHistoryTop && entry >= GameHistory) {
    const GameEntry* e = entry;
    // Walks back over at most 100 reversible moves and stops at the game's first entry.
    while (n < 100 && e > GameHistory && IsReversibleMove(e->move)) {
      n++;
      e--;
    }
    // If the key history holds fewer than n keys before its top, nothing is copied.
    if (KeyHistoryTop - n < KeyHistory) n = 0;
  }
  if (n > 0 || (KeyHistoryTop && *KeyHistoryTop == root->key2)) {
    // Copies the n + 1 keys that end at the history top, so keyBuffer[n] holds the root's key.
    for (int i = 0; i <= n; i++) pos->keyBuffer[i] = KeyHistoryTop[i - n];
  } else {
    // Without a window, the buffer holds only the root key.
    pos->keyBuffer[0] = root->key2;
  }
  pos->keyPtr = &pos->keyBuffer[n];
  root->irreversible = &pos->keyBuffer[0];
}

PlyState* PrepareRoot(Position* pos, const GameEntry* entry) {
  // Without a game entry, the root defaults to White to move with no flags.
  int side = entry ? int(entry->side) : int(White);
  uint32_t flags = entry ? entry->flags : 0;
  PlyState* root = SetupRootPly(pos, side, flags);
  if (!pos->evalTables) pos->evalTables = &DefaultEvalTables;
  SetRepetitionWindow(pos, root, entry);
  // The tables and signatures are rebuilt only for context 0; the others keep what it set.
  if (pos->context == 0) PrepareTables(pos, root);
  // Computed after any rebuild, so it uses the current piece-square tables.
  root->pstSum = RootPieceSquareSum(pos, side);
  return root;
}
