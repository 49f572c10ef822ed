#include "tablebase/syzygy.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "board/movegen.h"
#include "board/legal_count.h"

#ifdef KESTRANE_SYZYGY
// The library's header is C written for C compilers; its warnings are not ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <tbprobe.h>
#pragma GCC diagnostic pop
#endif

static std::atomic<int> Largest{0};

bool SyzygySupported() {
#ifdef KESTRANE_SYZYGY
  return true;
#else
  return false;
#endif
}

int SyzygyLargest() { return Largest.load(std::memory_order_relaxed); }

#ifdef KESTRANE_SYZYGY

// Guards the library's tables: probes share it, a new path and a root probe hold it alone.
static std::shared_mutex TablesLock;
static char LinkDir[SyzygyLinkDirSize];  // guarded by TablesLock (exclusive)

// The position as the library takes it: one bit per square, a1 the lowest.
struct Bitboards {
  uint64_t white, black, kings, queens, rooks, bishops, knights, pawns;
  unsigned ep;
};

static void FillBitboards(const Position* pos, const PlyState* ps, Bitboards* b) {
  *b = Bitboards{};
  for (int sq = 1; sq <= 64; ++sq) {
    const int code = pos->board[sq];
    if (!code) continue;
    const uint64_t bit = uint64_t(1) << (sq - 1);
    (PieceSide(code) == White ? b->white : b->black) |= bit;
    switch (PieceKind(code)) {
      case WKing: b->kings |= bit; break;
      case WQueen: b->queens |= bit; break;
      case WRook: b->rooks |= bit; break;
      case WBishop: b->bishops |= bit; break;
      case WKnight: b->knights |= bit; break;
      default: b->pawns |= bit; break;
    }
  }
  const int ep = int(ps->flags & EnPassantMask);
  b->ep = ep ? unsigned(ep - 1) : 0;
}

// The library's promotion code of a move (none, queen, rook, bishop, knight).
static unsigned PromotionCode(Move move) {
  switch (PieceKind(MovePromotion(move))) {
    case WQueen: return TB_PROMOTES_QUEEN;
    case WRook: return TB_PROMOTES_ROOK;
    case WBishop: return TB_PROMOTES_BISHOP;
    case WKnight: return TB_PROMOTES_KNIGHT;
    default: return TB_PROMOTES_NONE;
  }
}

// The library frees its tables on every new initialisation; its own release function
// leaves it unable to initialise again, so "no tables" is an initialisation with a directory
// that holds none.
static const char* const NoTablesPath = "/nonexistent/kestrane-no-syzygy-tables";
static bool LibraryHoldsTables;  // guarded by TablesLock (exclusive)

// Under the exclusive lock: the tables of `paths` replace those in use.
static int Replace(const char* paths, SyzygyFileReport* report) {
  *report = SyzygyFileReport{};
  char fresh[SyzygyLinkDirSize] = "";
  if (paths[0]) LinkSyzygyFiles(paths, fresh, sizeof fresh, report);
  const bool found = report->tables > 0;
  // Each initialisation keeps a little memory in the library: none is made to go from no
  // tables to no tables.
  const bool started = found || LibraryHoldsTables ? tb_init(found ? fresh : NoTablesPath) : true;
  LibraryHoldsTables = found && started;
  RemoveSyzygyLinks(LinkDir);
  LinkDir[0] = 0;
  if (found && started) {
    snprintf(LinkDir, sizeof LinkDir, "%s", fresh);
  } else {
    RemoveSyzygyLinks(fresh);
    if (found) tb_init(NoTablesPath);  // a failed start leaves nothing half made
  }
  const int largest = found && started ? int(TB_LARGEST) : 0;
  Largest.store(largest, std::memory_order_relaxed);
  return largest;
}

int SyzygyUsePaths(const char* paths, SyzygyFileReport* report) {
  std::unique_lock<std::shared_mutex> hold(TablesLock);
  return Replace(paths ? paths : "", report);
}

// The library keeps what it mapped until its next initialisation (which frees it): only the
// links go, and no probe reaches the library any more.
void SyzygyRelease() {
  std::unique_lock<std::shared_mutex> hold(TablesLock);
  RemoveSyzygyLinks(LinkDir);
  LinkDir[0] = 0;
  Largest.store(0, std::memory_order_relaxed);
}

int SyzygyProbeWdl(const Position* pos, const PlyState* ps) {
  if (ps->flags & AllCastling) return SyzygyNoResult;
  Bitboards b;
  FillBitboards(pos, ps, &b);
  std::shared_lock<std::shared_mutex> hold(TablesLock);
  if (ps->menCount > Largest.load(std::memory_order_relaxed)) return SyzygyNoResult;
  const unsigned result = tb_probe_wdl(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns, 0,
                                       0, b.ep, ps->side == White);
  return result == TB_RESULT_FAILED ? SyzygyNoResult : int(result);
}

bool SyzygyProbeRoot(Position* pos, PlyState* ps, int rule50, SyzygyRootResult* out) {
  out->count = 0;
  if (ps->flags & AllCastling) return false;
  PerftDivision legal[SyzygyMaxMoves];
  const int count = PerftDivide(pos, ps, 1, legal, SyzygyMaxMoves);
  if (count > SyzygyMaxMoves) return false;
  if (count == 0) {
    out->wdl = (ps->flags & InCheckFlag) ? SyzygyLoss : SyzygyDraw;
    out->dtz = 0;
    return true;
  }
  Bitboards b;
  FillBitboards(pos, ps, &b);
  unsigned results[TB_MAX_MOVES];
  unsigned result;
  {
    std::unique_lock<std::shared_mutex> hold(TablesLock);
    if (ps->menCount > Largest.load(std::memory_order_relaxed)) return false;
    result = tb_probe_root(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns,
                           unsigned(rule50 < 0 ? 0 : rule50), 0, b.ep, ps->side == White, results);
  }
  if (result == TB_RESULT_FAILED) return false;
  out->wdl = int(TB_GET_WDL(result));
  out->dtz = int(TB_GET_DTZ(result));
  // Every legal move must come back once, and nothing else: otherwise the answer is not used.
  bool seen[SyzygyMaxMoves] = {};
  int n = 0;
  for (; n < TB_MAX_MOVES - 1 && results[n] != TB_RESULT_FAILED; ++n) {
    const unsigned r = results[n];
    int match = -1;
    for (int i = 0; i < count; ++i) {
      const Move m = legal[i].move;
      if (unsigned(MoveFrom(m) - 1) == TB_GET_FROM(r) && unsigned(MoveTo(m) - 1) == TB_GET_TO(r) &&
          PromotionCode(m) == TB_GET_PROMOTES(r)) {
        match = i;
        break;
      }
    }
    if (match < 0 || seen[match]) return false;
    seen[match] = true;
    out->moves[n] = {legal[match].move, int(TB_GET_WDL(r)), int(TB_GET_DTZ(r))};
  }
  if (n != count) return false;
  out->count = n;
  return true;
}

#else

int SyzygyUsePaths(const char*, SyzygyFileReport* report) {
  *report = SyzygyFileReport{};
  return 0;
}
void SyzygyRelease() {}
int SyzygyProbeWdl(const Position*, const PlyState*) { return SyzygyNoResult; }
bool SyzygyProbeRoot(Position*, PlyState*, int, SyzygyRootResult* out) {
  out->count = 0;
  return false;
}

#endif
