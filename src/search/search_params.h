// The search's tuning knowledge in one place: the margins, windows, depths and steps that
// decide what the searches extend, reduce, prune and re-search. Scores are in centipawns,
// depths and reductions in plies.
#pragma once
#include <cstdint>

// Futility at a node (the main search): a node whose optimistic score (lazy evaluation plus
// the largest positional term) stays below alpha even with the best threatened gain loses
// FutilityDepthCut plies, unless a threatened gain below a queen, an advanced passer and
// QueenGainMargin would still reach alpha. Its moves become prunable where the optimistic
// score plus FutilityMargin stays below alpha.
constexpr int FutilityMargin = 325;
constexpr int QueenGainMargin = 1055;
constexpr int FutilityDepthCut = 2;

// The opponent's last move left its piece hanging unless it was a capture that won at least
// the piece's value less this margin.
constexpr int HangingCaptureMargin = 216;

// The threat extension: a node with a mate threat whose lazy evaluation is within this
// margin of alpha gets one more ply, at most MaxThreatExtensions times on a line.
constexpr int ThreatExtensionMargin = 75;
constexpr int MaxThreatExtensions = 2;

// Check extensions: a check by a piece worth at least HeavyPieceValue extends at any ply; no
// extension when the material balance drifted more than MaxExtensionDrift from the root's.
constexpr int HeavyPieceValue = 541;
constexpr int MaxExtensionDrift = 541;

// Null move: the reduction, one ply more from nullReductionThreshold plies on or when the
// lazy evaluation with the smallest positional term beats beta by NullMoveDeepMargin; the
// null window drops below beta by one per ply, at most NullBetaDropLimit.
constexpr int NullMoveReduction = 3;
constexpr int NullMoveDeepMargin = 325;
constexpr int NullBetaDropLimit = 5;

// Multi-cut: the moves tried, the reduction (as for the null move, one more deep down).
constexpr int MultiCutMoves = 10;
constexpr int MultiCutReduction = 3;

// The searches beside a node's moves (hash-move search, hash disagreement, singular test) run
// from SideSearchMinDepth + 1 plies on, SideSearchReduction plies shallower than the node.
constexpr int SideSearchMinDepth = 3;
constexpr int SideSearchReduction = 3;
// The singular test: no other move comes within SingularMargin of the best move.
constexpr int SingularMargin = 100;

// Late-move reductions: from LateMoveMinDepth + 1 plies on, the LateMoveMinCount-th legal
// move and later, once more than 1/LateMoveShare of the node's moves are tried, are searched
// LateMoveReduction plies shallower first.
constexpr int LateMoveMinDepth = 2;
constexpr int LateMoveMinCount = 5;
constexpr int LateMoveShare = 4;
constexpr int LateMoveReduction = 2;

// A tablebase hit brings the next clock check this many nodes nearer (probes take time).
constexpr uint64_t TablebaseHitPollCredit = 250;

// Bound scores stored in the table stay inside the mate range by this clamp.
constexpr int BoundClamp = 29700;

// Quiescence: a stand-pat score this far below alpha (a queen and a pawn) ends the node; a
// capture whose gain plus this margin stays below alpha is not searched.
constexpr int StandPatMargin = 1155;
constexpr int QuiesceCaptureMargin = 100;

// Root aspiration: the first move's window around the last score, the step a fail widens it
// by, and the window that confirms a new best move.
constexpr int AspirationWindow = 25;
constexpr int AspirationStep = 50;
constexpr int NewBestWindow = 35;
// A first move that fails low moves the hard limit as if the score fell this much more.
constexpr int FailLowPenalty = 500;
// Multi-line mode: the window around a line's last score, and around the root score for a
// line not yet scored.
constexpr int LineWindow = 50;
constexpr int NewLineWindow = 100;

// Nodes with fewer plies to go are searched by one thread.
constexpr int SplitMinDepth = 2;

// The easy move: from EasyMoveMinDepth on and after EasyMoveMinMs, a first move that took at
// least this share (percent) of the nodes halves the target time; a recapture needs
// RecaptureShareDiscount points less.
constexpr int EasyMoveNodeShare = 72;
constexpr int EasyMoveNodeShareEndgame = 82;
constexpr int RecaptureShareDiscount = 10;
constexpr int EasyMoveMinDepth = 7;
constexpr int EasyMoveMinMs = 500;
// An iteration that ends past this share (percent) of the budget may stop the search.
constexpr int EarlyStopPercent = 70;
constexpr int EarlyStopPercentPondering = 75;
// From this depth on, a first move that fails twice is in trouble and a root score change
// moves the hard limit.
constexpr int TroubleMinDepth = 3;
// Iterations from this depth on may end a thinking clock search early.
constexpr int EarlyStopMinDepth = 4;
// A clock search with a single legal root move ends after this depth.
constexpr int SingleMoveDepth = 10;
