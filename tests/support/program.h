// The kestrane program built with the tests, run the way a user runs it: as a shell command.
#pragma once
#include <string>

std::string KestraneProgram();

struct CommandRun {
  std::string out;  // standard output, and standard error too unless kept apart
  std::string err;  // standard error when kept apart
  int status;       // the exit status; -1 when the program did not exit
};
// Runs a shell command to its end.
CommandRun RunShell(const std::string& command, bool keepErrorApart = false);
