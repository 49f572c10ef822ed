// Searches driven through the command interpreter, as a host's lines drive them.
#pragma once
#include <string>
#include <vector>

#include "api/engine_fixture.h"
#include "protocol/interpreter.h"

// Runs one command line.
inline void RunCommand(const std::string& command) {
  std::vector<char> line(command.begin(), command.end());
  line.push_back(0);
  ExecuteCommand(line.data());
}

// Runs the position command and "go <limits>" on it; the best move's text ("" for none).
inline std::string GoBestMove(const std::string& position, const std::string& limits) {
  RunCommand(position);
  Received.lines.clear();
  RunCommand("go " + limits);
  const std::string out = OutputLine;
  const std::string best = out.size() > 9 ? out.substr(9) : "";
  return best.substr(0, best.find_first_of(" \n"));
}
