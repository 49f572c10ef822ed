/*
 * Turns one command line into an action. ExecuteCommand takes the first word, finds it by exact
 * match in the Commands table, and hands the rest of the line to that entry's handler through the
 * shared cursor, which the handler advances with NextWord. The handlers leave the work to the
 * search control, the learned list and the option table.
 */
#include "protocol/interpreter.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "protocol/go_command.h"
#include "protocol/options.h"
#include "protocol/words.h"
#include "search/learning/position_learning.h"
#include "search/search_control.h"

static void StopCommand(char**) { RequestStop(); }

static void NothingCommand(char**) {}

static void PonderHitCommand(char**) { RequestPonderHit(); }

static void QuitCommand(char**) {
  if (SearchSessionRunning()) RequestStop();
}

static void NewGameCommand(char**) { ClearLearnedList(); }

static void DebugCommand(char** cursor) {
  const char* word = NextWord(cursor);
  if (!word) return;
  if (strcmp(word, "on") == 0) DebugSwitch = 1;
  else if (strcmp(word, "off") == 0) DebugSwitch = 0;
}

constexpr int OptionNameSize = 256;
constexpr int OptionValueSize = 8192;  // room for long path lists

void SetOptionCommand(char** cursor) {
  // Nothing is read or applied while a session runs, so options never change under a running
  // search.
  if (SearchSessionRunning()) return;
  char name[OptionNameSize] = "";
  char value[OptionValueSize] = "";
  char* target = nullptr;
  int size = 0;
  int starting = 0;
  bool valueCut = false;
  // Words after "name" build the name, words after "value" the value; both are cut at
  // their buffer's size.
  while (const char* word = NextWord(cursor)) {
    // A later "name" or "value" word starts its buffer over, so the last one counts. Words before
    // either are dropped, and a value word spelled name or value in any case switches buffers
    // instead of being kept.
    if (EqualsNoCase(word, "name")) {
      target = name, size = OptionNameSize, starting = 1;
    } else if (EqualsNoCase(word, "value")) {
      target = value, size = OptionValueSize, starting = 1;
    } else if (target) {
      if (starting) target[0] = 0;
      else AppendBounded(target, size, " ");
      AppendBounded(target, size, word);
      // The value counts as cut once its buffer is full: 8191 characters plus the terminator fill
      // the 8192 bytes, hence the limit of 8190 named below.
      if (target == value && strlen(value) + 1 >= size_t(size)) valueCut = true;
      starting = 0;
    }
  }
  if (name[0] == 0) {
    SendInfoString("setoption: no option name given");
  } else if (!IsOptionName(name)) {
    SendInfoString("setoption: unknown option '%.40s'", name);
  } else if (valueCut && OptionTakesText(name)) {
    // A path cut short would name another file or directory.
    SendInfoString("setoption: the value of '%.40s' is longer than %d characters; nothing changed", name,
                   OptionValueSize - 2);
  } else if (ApplyOption(name, value) == 0) {
    // OptionRefusedAndSaid is nonzero, so a handler that already gave its reason is not repeated
    // here.
    SendInfoString("setoption: '%.40s' does not take the value '%.40s'", name, value);
  }
}

struct CommandEntry {
  const char* word;
  void (*run)(char** cursor);
};

// Compared exactly, in this order.
static const CommandEntry Commands[] = {
    {"stop", StopCommand},   {"isready", NothingCommand},     {"uci", NothingCommand}, {"setoption", SetOptionCommand},
    {"go", GoCommand},       {"ponderhit", PonderHitCommand}, {"quit", QuitCommand},   {"ucinewgame", NewGameCommand},
    {"debug", DebugCommand}, {"position", PositionCommand},
};

// Returns 1 whenever the first word matches a command, even when its handler ignored the rest of
// the line.
int ExecuteCommand(char* line) {
  if (!line) return 0;
  char* cursor = line;
  const char* first = NextWord(&cursor);
  if (!first) return 0;
  for (const CommandEntry& command : Commands) {
    if (strcmp(first, command.word) == 0) {
      command.run(&cursor);
      return 1;
    }
  }
  return 0;
}
