// Learning on the engine's own file.
#include <cstdio>
#include <cstring>

#include "search/learning_path.h"
#include "search/learning.h"
#include "search/learning_load.h"
#include "search/learning_file.h"

char LearningFilePath[LearningPathSize] = "kestrane.pl2";
static int LearningPathWhole = 1;

// A path too long for the buffer would be cut and might name another file: such a path is
// never read, written, trimmed or deleted.
int SetLearningFile(const char* path) {
  LearningPathWhole = strlen(path) < sizeof LearningFilePath && path[0] != 0;
  if (LearningPathWhole) memcpy(LearningFilePath, path, strlen(path) + 1);
  else LearningFilePath[0] = 0;
  return LearningPathWhole;
}

static int LearningPathIsWhole() { return LearningPathWhole; }

void TrimLearningFile() {
  if (LearningPathIsWhole()) TrimLearningRecords(LearningFilePath, LearningTrimThreshold, LearningTrimKeep);
}

void DeleteLearningFile() {
  if (LearningPathIsWhole()) remove(LearningFilePath);
}

int LoadLearning(Position* pos, PlyState* root, int32_t deadlineMs) {
  return LearningPathIsWhole() ? LoadLearningFrom(LearningFilePath, pos, root, deadlineMs) : 0;
}

void StoreLearning(Position* pos, PlyState* root, Move reply, int clockAllows, int bestRepeats) {
  if (LearningPathIsWhole()) StoreLearningTo(LearningFilePath, pos, root, reply, clockAllows, bestRepeats);
}
