/*
 * Implements the learn subcommand. It reads a learning file, either the default name or a given
 * path, and either prints each record as text or counts all records and those whose signature
 * matches the settings signature. SetOptionDefaults runs first, so the compared signature is the
 * one for default options.
 */
#include "cli/commands.h"

#include <cstdio>
#include <cstring>

#include "protocol/options.h"
#include "search/learning/learning_file.h"
#include "search/learning/learning_record.h"

// This is the list callback: it formats one record into a fixed-size buffer and ignores the
// context.
static void PrintRecord(const LearningRecord* record, void*) {
  char text[LearningTextSize];
  LearningRecordText(record, text);
  printf("%s\n", text);
}

struct LearningStats {
  uint32_t signature;
  int64_t matching;
};

// This is the stats callback; its context is the LearningStats passed to ReadLearningRecords.
static void CountMatching(const LearningRecord* record, void* context) {
  LearningStats* stats = static_cast<LearningStats*>(context);
  if (record->signature == stats->signature) stats->matching++;
}

static int Usage() {
  fprintf(stderr, "usage: kestrane learn list|stats [FILE]\n");
  return 2;
}

int LearnCommand(int argc, char** argv) {
  // Only "learn list" or "learn stats", each optionally followed by one path, is accepted.
  if (argc < 2 || argc > 3) return Usage();
  const char* path = argc == 3 ? argv[2] : LearningFileName;
  int list = strcmp(argv[1], "list") == 0;
  if (!list && strcmp(argv[1], "stats") != 0) return Usage();

  SetOptionDefaults();
  LearningStats stats = {SettingsSignature(), 0};
  int64_t records =
      list ? ReadLearningRecords(path, 0, PrintRecord, nullptr) : ReadLearningRecords(path, 0, CountMatching, &stats);
  // A negative record count means the file could not be read, which gives status 1.
  if (records < 0) {
    fprintf(stderr, "kestrane learn: cannot read %s\n", path);
    return 1;
  }
  if (!list) {
    printf("records %lld\n", static_cast<long long>(records));
    printf("matching %lld (signature %08x, default options)\n", static_cast<long long>(stats.matching),
           unsigned(stats.signature));
  }
  return 0;
}
