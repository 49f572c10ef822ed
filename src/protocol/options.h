// The option table behind "setoption", the start-up defaults and the option lists (the
// kestrane program's answer to "uci" and the host's parameter list).
#pragma once
#include "base/engine_values.h"

// Which option lists name an option: the host's (KestraneGetParamList) and the kestrane
// program's answer to "uci".
enum OptionListing { ListedForHost = 1, ListedForUci = 2 };

// Start-up sets the defaults of the options a new start-up resets (the piece and term weights,
// Time Usage, Knowledge or Speed and MultiPV keep what the host set); AllOptions resets every
// value. Hash is never touched: its size comes from the start-up call.
enum OptionScope { StartUpOptions, AllOptions };
void SetOptionDefaults(int scope = StartUpOptions);
// The kestrane program's own defaults where they differ from a host's (Ponder, Position
// Learning, Move Overhead), applied after its start-up.
void SetProgramOptionDefaults();
// The learning file's name: beside the kestrane program, in the host's directory for the library.
constexpr char LearningFileName[] = "kestrane.pl2";
// The learning file the "Learning File" option's default names (the bare name until set): the
// program's own, beside it.
void SetProgramLearningFile(const char* path);
// The default of a number option, e.g. the Hash size the kestrane program starts with.
int32_t OptionDefaultNumber(const char* name);
// The description line ("option name ... type ...") of the index-th option that `audience`
// lists, into text (size bytes); 0 past the last option or when the line does not fit.
int OptionLine(int index, int audience, char* text, int size);

// "setoption": finds the option by name (ignoring case), converts the value and stores it when
// it is in range; an empty value presses a button ("Clear Hash", "Clear PosLearning") and
// reaches the handler of an option that takes a text. 1 when stored, 0 when ignored, and
// OptionRefusedAndSaid (protocol/report.h) when ignored with the reason already given.
int ApplyOption(const char* name, const char* value);
// 1 when the name (ignoring case) is an option that takes a text (a file or a path list).
int OptionTakesText(const char* name);
// 1 when the name (ignoring case) is an option or a button.
int IsOptionName(const char* name);

// The option description lines handed to the host by KestraneGetParamList.
constexpr int ParamListSize = 50;
constexpr int ParamLineCount = 29;

extern char* ParamList[ParamListSize];  // the ParamLineCount lines, "", then null pointers

// Rebuilds ParamList from the current option values, releasing the previous strings.
char** BuildParamList();
void ReleaseParamList();
