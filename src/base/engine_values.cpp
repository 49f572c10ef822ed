/*
 * Defines every tunable engine value, each starting from its default constant, so each holds a
 * usable setting from program start. Several defaults come in arrays, spread here over separate
 * values such as the three style switches and the three tablebase settings.
 */
#include "base/engine_values.h"

// Nineteen initialisers, all DefaultWeight; any slots past them up to OptionWeightCount start at
// zero.
int32_t OptionWeights[OptionWeightCount] = {DefaultWeight, DefaultWeight, DefaultWeight, DefaultWeight, DefaultWeight,
                                            DefaultWeight, DefaultWeight, DefaultWeight, DefaultWeight, DefaultWeight,
                                            DefaultWeight, DefaultWeight, DefaultWeight, DefaultWeight, DefaultWeight,
                                            DefaultWeight, DefaultWeight, DefaultWeight, DefaultWeight};
int32_t TimeUsage = DefaultTimeUsage;
int32_t KnowledgeOrSpeed = DefaultKnowledgeOrSpeed;
int32_t DrawScore = DefaultDrawScore;
int32_t Selectivity = DefaultSelectivity;
int32_t ForwardPruning = DefaultForwardPruning;
int32_t MoveOverhead = DefaultMoveOverhead;
int32_t MultiPV = DefaultMultiPV;
int32_t PonderEnabled = DefaultPonder;
int32_t KeepHashMain = DefaultKeepHash, KeepHashSecond = DefaultKeepHash;
int32_t PositionLearning = DefaultPositionLearning;
int32_t PreferOpenPositions = DefaultPreferOpenPositions;
int32_t Test1 = DefaultTest, Test2 = DefaultTest, Test3 = DefaultTest;
int32_t StyleLateMoveReductions = DefaultStyle[0], StyleHangingReduction = DefaultStyle[1],
        StyleMultiCut = DefaultStyle[2];
int32_t CombinationQuiesceChecks = DefaultCombinations[0], CombinationSingular = DefaultCombinations[1];
int32_t TablebasesEnabled = DefaultTablebases[0], TablebaseDepthCutStart = DefaultTablebases[1],
        TablebaseTimeShare = DefaultTablebases[2];
int32_t Chess960Notation = DefaultChess960Notation;
int32_t SyzygyProbeDepth = DefaultSyzygyProbeDepth, Syzygy50MoveRule = DefaultSyzygy50MoveRule,
        SyzygyProbeLimit = DefaultSyzygyProbeLimit;

// Static storage, so every one of the 16 by 65 entries starts at zero.
int32_t PieceSquareTable[16][65];
