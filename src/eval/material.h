// The material table: imbalance score and drawishness per pair of material signatures.
#pragma once
#include <cstdint>
#include "board/position.h"
#include "base/types.h"
#include "eval/eval_tables.h"

struct EvalTables;

// Piece counts of one side, as the balance reads them.
struct MaterialCounts {
  int pawns, knights, bishops, light, dark, rooks, queens;
};

// The weights of a material signature (SignatureWeight in board/piece_values.h: a pawn 1, a
// bishop 64 more on a dark square), from which the counts are read back.
constexpr int KnightSignature = 16, BishopSignature = 64, RookSignature = 256, QueenSignature = 1024;

// The board's piece values (PieceValue in board/piece_values.h) by name, for the material sums
// the rules recognise, such as RookValue + PawnValue for a rook and pawn.
constexpr int PawnValue = 100, MinorValue = 325, RookValue = 541, QueenValue = 1055;

inline void CountMaterial(const Position* pos, const PlyState* ps, int side, MaterialCounts* c) {
  int b = side << 3;
  c->pawns = pos->pieceCount[WPawn | b];
  c->knights = pos->pieceCount[WKnight | b];
  c->bishops = pos->pieceCount[WBishop | b];
  c->rooks = pos->pieceCount[WRook | b];
  c->queens = pos->pieceCount[WQueen | b];
  // The signature holds 64 per light and 128 per dark bishop beside the other weights.
  int bishopPart = int(ps->signature[side]) - c->pawns - KnightSignature * c->knights - RookSignature * c->rooks -
                   QueenSignature * c->queens;
  c->dark = bishopPart / BishopSignature - c->bishops;
  if (c->dark < 0) c->dark = 0;
  if (c->dark > c->bishops) c->dark = c->bishops;
  c->light = c->bishops - c->dark;
}
void MaterialBalance(const PlyState* ps, const MaterialCounts counts[2], MaterialEntry* entry);
// The entry for the node's material; positions whose counts do not fit the signature
// fields are balanced into `scratch` instead of the table.
const MaterialEntry* MaterialLookup(const Position* pos, const PlyState* ps, MaterialEntry* scratch);
// Starts loading the table entry of the node's signatures.
void PrefetchMaterialEntry(const Position* pos, const PlyState* ps);
// The same with the node's counts already at hand.
const MaterialEntry* MaterialLookupCounted(const Position* pos, const PlyState* ps, const MaterialCounts counts[2],
                                           MaterialEntry* scratch);
void ClearMaterialHash(EvalTables* tables);
// Before a search: keeps the table when the root values its entries read are the ones they
// were filled under, clears it otherwise.
void PrepareMaterialHash(EvalTables* tables);
int MaterialHashFilled(const EvalTables* tables);  // entries in use
// A table entry agrees with the node: its key is the node's signatures and its terms are what
// the balance works out afresh from the node's counts.
int MaterialEntryIsOk(const MaterialEntry* e, const Position* pos, const PlyState* ps);
