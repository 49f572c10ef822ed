// Values every layer reads and the layers above write: the engine option values (the option
// table sets them) and the piece-square table (the evaluation fills it before each search).
#pragma once
#include <cstdint>

// The engine option values, read directly by the evaluation, search and learning code; the
// option table of the command interpreter writes them.
// The defaults: the values at load time, which the option table lists and start-up sets again.
constexpr int32_t DefaultWeight = 100;  // every weight
constexpr int32_t DefaultTimeUsage = 100;
constexpr int32_t DefaultKnowledgeOrSpeed = 0;
constexpr int32_t DefaultDrawScore = 0;
constexpr int32_t DefaultSelectivity = -1;
constexpr int32_t DefaultForwardPruning = 2;
constexpr int32_t DefaultMoveOverhead = 0;
constexpr int32_t DefaultMultiPV = 1;
constexpr int32_t DefaultPonder = 1;
constexpr int32_t DefaultKeepHash = 1;
constexpr int32_t DefaultPositionLearning = 1;
constexpr int32_t DefaultPreferOpenPositions = 0;
constexpr int32_t DefaultTest = 0;  // test1, test2 and test3
constexpr int32_t DefaultChess960Notation = 0;
constexpr int32_t DefaultSyzygyProbeDepth = 1, DefaultSyzygy50MoveRule = 1, DefaultSyzygyProbeLimit = 7;
// The combos' default choices: Style "Intelligent", Combinations "All", Use Tablebases "Normal",
// each the values of its variables in the order declared below.
constexpr int32_t DefaultStyle[3] = {1, 1, 1};
constexpr int32_t DefaultCombinations[2] = {1, 1};
constexpr int32_t DefaultTablebases[3] = {1, 0, 30};

enum OptionWeightIndex {
  WeightPawn = 0,
  WeightKnight,
  WeightBishop,
  WeightRook,
  WeightQueen,
  WeightPawnEnd,
  WeightKnightEnd,
  WeightBishopEnd,
  WeightRookEnd,
  WeightQueenEnd,
  WeightKingSafety = 10,
  WeightPawnStructure,
  WeightPawnStructureEnd,
  WeightPassedPawns,
  WeightPassedPawnsEnd,
  WeightCenterControl,
  WeightBishopPair,
  WeightBishopPairEnd,
  WeightFixed = 18,
  OptionWeightCount = 19
};

extern int32_t OptionWeights[OptionWeightCount];  // percentages
extern int32_t TimeUsage;                         // percent
extern int32_t MoveOverhead;                      // ms a move costs beyond the search (GUI, network)
extern int32_t KnowledgeOrSpeed;
extern int32_t DrawScore;  // centipawns
extern int32_t Selectivity;
extern int32_t ForwardPruning;
extern int32_t MultiPV;
extern int32_t PonderEnabled;
extern int32_t KeepHashMain, KeepHashSecond;
extern int32_t PositionLearning;
extern int32_t PreferOpenPositions;
extern int32_t Test1, Test2, Test3;
extern int32_t StyleLateMoveReductions, StyleHangingReduction, StyleMultiCut;
extern int32_t CombinationQuiesceChecks, CombinationSingular;
extern int32_t TablebasesEnabled, TablebaseDepthCutStart, TablebaseTimeShare;
extern int32_t Chess960Notation;  // UCI_Chess960: castling written as the king taking its rook
// Syzygy tables: probed from this remaining depth on, in positions of at most SyzygyProbeLimit
// men; with Syzygy50MoveRule a win the fifty-move rule spoils counts as a draw.
extern int32_t SyzygyProbeDepth, Syzygy50MoveRule, SyzygyProbeLimit;

// The piece-square table whose sum make and unmake keep in every ply state; the evaluation
// rebuilds it before every search.
// [piece code][square], each value from its owner's view.
extern int32_t PieceSquareTable[16][65];
