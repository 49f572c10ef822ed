/*
 * Turns the interpreter's bestmove text into the line to print: kept whole when its first word is
 * a legal game move, else the first legal move, or 0000 without a position or legal move.
 */
#include "cli/uci_moves.h"

#include "board/game.h"
#include "board/move_text.h"
#include "cli/uci_output.h"
#include "protocol/position_command.h"

std::string CheckedBestMove(const std::string& interpreterText) {
  const std::string prefix = "bestmove ";
  if (!GamePositionSet()) return prefix + "0000";
  std::string words = interpreterText.compare(0, prefix.size(), prefix) == 0 ? interpreterText.substr(prefix.size()) : "";
  std::string best = words.substr(0, words.find(' '));
  if (!best.empty() && ParseLegalGameMove(best.c_str())) return prefix + words;
  Move legal[1];
  if (ListLegalGameMoves(legal, 1) == 0) return prefix + "0000";
  char text[16];
  MoveToText(text, legal[0]);
  PrintInfoString("the search named no legal move; playing the first legal one");
  return prefix + (text + 1);
}
