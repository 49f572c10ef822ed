// `kestrane tb probe [--path DIRS] [FEN]`: the exact result of a position and of every
// legal move from it, read from the registered tablebase files; with `--syzygy DIRS` from
// Syzygy tables instead.
#include "cli/commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "board/notation.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/legality.h"
#include "board/game.h"
#include "board/legal_count.h"
#include "kestrane.h"
#include "tablebase/probe.h"

namespace {

Position ProbePosition;
PerftDivision LegalMoves[MaxListEntries * 2];
PerftDivision ReplyMoves[MaxListEntries * 2];
constexpr int LegalMovesCapacity = int(sizeof LegalMoves / sizeof LegalMoves[0]);

// What is known of a position, from its side to move's view.
enum OutcomeKind { Unknown, Checkmated, Mates, Mated, Draw };
struct Outcome {
  OutcomeKind kind;
  int moves;  // for Mates and Mated
};

// Orders outcomes for the side to move: shorter wins first, then draws, then longer losses.
int OutcomeRank(Outcome o) {
  switch (o.kind) {
    case Mates: return 200000 - o.moves;
    case Draw: return 0;
    case Mated: return -200000 + o.moves;
    case Checkmated: return -300000;
    default: return -400000;
  }
}

std::string OutcomeText(Outcome o) {
  switch (o.kind) {
    case Mates: return "mate in " + std::to_string(o.moves);
    case Mated: return "mated in " + std::to_string(o.moves);
    case Checkmated: return "checkmated";
    case Draw: return "draw";
    default: return "not in the tablebases";
  }
}

// The material of the board as an endgame name in the board's colours ("krkq").
std::string MaterialName(const int8_t board[65]) {
  std::string name;
  for (int color = 0; color < 2; ++color) {
    name += 'k';
    for (int code : {WQueen, WRook, WBishop, WKnight, WPawn})
      for (int sq = 1; sq <= 64; ++sq)
        if (board[sq] == code + color * BlackBit) name += LowerPieceLetter[code];
  }
  return name;
}

// Probes the board as it stands; Unknown when no registered table holds it.
Outcome ProbeBoard(Position* pos, PlyState* ps) {
  if (ps->menCount == 2) return {Draw, 0};  // bare kings
  int32_t result = 0;
  if (!ProbeTablebaseResult(pos, ps, &result)) return {Unknown, 0};
  if (result == CheckmatedResult) return {Checkmated, 0};
  if (result > 0) return {Mates, result};
  if (result < 0) return {Mated, -result};
  return {Draw, 0};
}

// The position's own outcome: mate and stalemate from the rules, the rest from the tables.
Outcome PositionOutcome(Position* pos, PlyState* ps) {
  if (PerftDivide(pos, ps, 1, ReplyMoves, LegalMovesCapacity) == 0)
    return (ps->flags & InCheckFlag) ? Outcome{Checkmated, 0} : Outcome{Draw, 0};
  return ProbeBoard(pos, ps);
}

// The outcome of a move for the side that plays it, from the outcome after it.
Outcome OutcomeForMover(Outcome after) {
  switch (after.kind) {
    case Checkmated: return {Mates, 1};
    case Mated: return {Mates, after.moves + 1};
    case Mates: return {Mated, after.moves};
    default: return after;
  }
}

struct MoveOutcome {
  char text[16];      // coordinates, as the protocol writes moves
  char longText[16];  // long algebraic, for the table a person reads
  Outcome outcome;
};

// Sets up a FEN; an error text when it is not a position the tables can answer.
const char* SetUpPosition(const std::string& fen, PlyState** root, bool* castlingDropped) {
  RootState state;
  Position* pos = &ProbePosition;
  if (!ParseFen(fen.c_str(), pos->board, &state) || !IsPlayablePosition(pos->board, &state))
    return "not a legal position";
  *castlingDropped = (state.flags & AllCastling) != 0;
  state.flags &= ~AllCastling;  // no table holds castling rights
  BuildPieceLists(pos);
  BuildAttackTables(pos);
  pos->keyPtr = nullptr;
  *root = SetupRootPly(pos, state.side, state.flags);
  return nullptr;
}

// Every legal move with its outcome for the side to move, best first.
int RankMoves(PlyState* root, MoveOutcome* out) {
  Position* pos = &ProbePosition;
  int count = PerftDivide(pos, root, 1, LegalMoves, LegalMovesCapacity);
  for (int i = 0; i < count; ++i) {
    char text[16];
    MoveToText(text, LegalMoves[i].move);
    std::snprintf(out[i].text, sizeof out[i].text, "%s", text + 1);
    MoveToLongText(out[i].longText, LegalMoves[i].move, 0);
    root->move = LegalMoves[i].move;
    PlyState* child = MakeMove(pos, root);
    out[i].outcome = child ? OutcomeForMover(PositionOutcome(pos, child)) : Outcome{Unknown, 0};
    if (child) UnmakeMove(pos, root);
  }
  std::stable_sort(out, out + count, [](const MoveOutcome& a, const MoveOutcome& b) {
    return OutcomeRank(a.outcome) > OutcomeRank(b.outcome);
  });
  return count;
}

MoveOutcome RankedMoves[MaxListEntries * 2];

int ProbeOneFen(const std::string& fen) {
  PlyState* root = nullptr;
  bool castlingDropped = false;
  if (const char* error = SetUpPosition(fen, &root, &castlingDropped)) {
    std::fprintf(stderr, "kestrane tb probe: %s: %s\n", error, fen.c_str());
    return 2;
  }
  Outcome own = PositionOutcome(&ProbePosition, root);
  const char* mover = root->side == White ? "White" : "Black";
  std::printf("%s to move: %s\n", mover, OutcomeText(own).c_str());
  if (castlingDropped) std::printf("(castling rights ignored: the tables hold none)\n");
  if (own.kind == Unknown) {
    std::printf("endgame %s (White's pieces first) is not registered\n", MaterialName(ProbePosition.board).c_str());
    return 1;
  }
  int count = RankMoves(root, RankedMoves);
  if (count > 0) std::printf("\n%-8s %-8s %s\n", "move", "", "result for the side moving");
  for (int i = 0; i < count; ++i)
    std::printf("%-8s %-8s %s\n", RankedMoves[i].text, RankedMoves[i].longText,
                OutcomeText(RankedMoves[i].outcome).c_str());
  return 0;
}

// The answer line to a FEN line: the result and the best move.
void AnswerFenLine(PlyState* root) {
  Outcome own = PositionOutcome(&ProbePosition, root);
  if (own.kind == Unknown) {
    std::printf("not registered: endgame %s\n", MaterialName(ProbePosition.board).c_str());
  } else if (RankMoves(root, RankedMoves) > 0) {
    std::printf("%s, best %s\n", OutcomeText(own).c_str(), RankedMoves[0].text);
  } else {
    std::printf("%s\n", OutcomeText(own).c_str());
  }
}

}  // namespace

int TbProbeCommand(int argc, char** argv) {
  const char* paths = nullptr;
  const char* syzygy = nullptr;
  std::string fen;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--syzygy") == 0) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "kestrane tb probe: --syzygy needs a list of directories\n");
        return 2;
      }
      syzygy = argv[++i];
    } else if (std::strcmp(argv[i], "--path") == 0) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "kestrane tb probe: --path needs a list of directories\n");
        return 2;
      }
      paths = argv[++i];
    } else {
      if (!fen.empty()) fen += ' ';
      fen += argv[i];
    }
  }
  if (syzygy) return TbSyzygyProbe(syzygy, fen.c_str());
  if (paths) TBInitExtern(paths, 0);
  else TBInit();
  if (TBMaxPiece() == 0) {
    std::fprintf(stderr, "kestrane tb probe: no tablebase files found in %s\n",
                 paths ? paths : "the Path of section [Tablebase] in Morvelin.ini");
    TBExit();
    return 1;
  }
  int status = 0;
  if (fen.empty()) AnswerFenLines(SetUpPosition, AnswerFenLine);
  else status = ProbeOneFen(fen);
  TBExit();
  return status;
}
