/*
 * Runs a shell command for the tests and collects its output and exit status. When standard error
 * is kept apart, it goes to a file in a fresh temporary directory, which is read back after the
 * command ends and then removed.
 */
#include "support/program.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

std::string KestraneProgram() { return KESTRANE_PROGRAM; }

CommandRun RunShell(const std::string& command, bool keepErrorApart) {
  CommandRun run{"", "", -1};
  std::string errDir = keepErrorApart ? MakeTempDirectory("kestrane-stderr") : "";
  // With no directory, the run comes back empty with status -1 and the command is never started.
  if (keepErrorApart && errDir.empty()) return run;
  const std::string errPath = errDir + "/err";
  FILE* pipe = popen((command + (keepErrorApart ? " 2>'" + errPath + "'" : " 2>&1")).c_str(), "r");
  if (pipe) {
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, got);
    int status = pclose(pipe);
    // A command ended by a signal reports -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  if (keepErrorApart) {
    std::ifstream err(errPath);
    std::stringstream text;
    text << err.rdbuf();
    run.err = text.str();
    RemoveDirectory(errDir);
  }
  return run;
}
