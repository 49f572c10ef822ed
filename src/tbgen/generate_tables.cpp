/*
 * Generates endgame tables depth first: Generate finds a table in the session or the work
 * directory, otherwise generates every capture and promotion exit first by recursion, allocates
 * the value arrays, solves them with pending counts through the retrograde passes and the forward
 * check, then writes the files and joins the table to the session. Each pass goes through RunPass,
 * which hands it to the caller's runner or runs it on the calling thread. GenProbe reads values
 * only from joined tables, and GenPlanEndgame predicts Generate's order without solving anything.
 */
#include "tbgen/generate_tables.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "tbgen/generate_verify.h"
#include "tbgen/generate_files.h"

// Zeroing leaves count 0 and workDir, done and the hooks null until the caller sets them.
void GenSessionInit(GenSession* session, const GenHooks* hooks, const char* outDir) {
  memset(session, 0, sizeof *session);
  if (hooks) session->hooks = *hooks;
  session->outDir = outDir;
  session->byteLimit = GenLongestByte;
  session->workMinSideSize = GenWorkMinSideSize;
}

static void FreeTable(GenTable* table) {
  free(table->value[0]);
  free(table->value[1]);
  free(table);
}

void GenSessionFree(GenSession* session) {
  for (int i = 0; i < session->count; i++) FreeTable(session->tables[i]);
  session->count = 0;
}

// A linear search by material key over the joined tables.
static GenTable* FindTable(GenSession* session, uint32_t key) {
  for (int i = 0; i < session->count; i++)
    if (session->tables[i]->mat.key == key) return session->tables[i];
  return nullptr;
}

// Two men means bare kings, a draw. A missing table, a failed unpark or arrangement, or a zero
// return from GenIndexOf all give GenBroken.
uint16_t GenProbe(GenSession* session, const GenPos* pos) {
  GenMaterial mat;
  int swapped;
  MaterialOfPosition(pos, &mat, &swapped);
  if (mat.men == 2) return GenUndecided;
  GenTable* table = FindTable(session, mat.key);
  GenPos arranged;
  uint64_t index[2];
  if (!table || !GenUnpark(session, table) || !ArrangeForMaterial(&table->mat, pos, swapped, &arranged) ||
      GenIndexOf(&table->mat, &arranged, index) == 0)
    return GenBroken;
  return GenStoredValue(table, arranged.side, index[0]);
}

// The progress hook hears of the pass before any of its work runs.
static void RunPass(GenSession* session, const char* name, const char* what, double from, double to, GenWork work,
                    GenJob* job, uint64_t count) {
  if (session->hooks.pass) session->hooks.pass(session->hooks.state, name, what, from, to);
  if (session->hooks.run) {
    session->hooks.run(session->hooks.state, work, job, count);
  } else {
    work(job, 0, count);
  }
}

static void InitWork(void* arg, uint64_t begin, uint64_t end) { GenInitRange(static_cast<GenJob*>(arg), begin, end); }
static void LevelWork(void* arg, uint64_t begin, uint64_t end) { GenLevelRange(static_cast<GenJob*>(arg), begin, end); }
static void VerifyWork(void* arg, uint64_t begin, uint64_t end) {
  GenVerifyRange(static_cast<GenJob*>(arg), begin, end);
}

// Broken numbers are skipped. A checkmate on the board gives 0 moves with mateNow set, so it
// counts as a loss while longestLoss stays unchanged. twoByte is set when either side's longest
// result exceeds TbByteLongest moves.
static void Summarise(const GenTable* table, GenSummary* summary) {
  memset(summary, 0, sizeof *summary);
  memcpy(summary->name, table->mat.name, sizeof summary->name);
  for (int side = 0; side < 2; side++) {
    for (uint64_t i = 0; i < table->sideSize; i++) {
      uint16_t v = GenStoredValue(table, side, i);
      if (v == GenBroken) continue;
      summary->positions[side]++;
      bool mateNow;
      int moves = GenValueMoves(v, &mateNow);
      if (moves > 0) {
        summary->wins[side]++;
        if (moves > summary->longestWin[side]) summary->longestWin[side] = moves;
      } else if (moves < 0 || mateNow) {
        summary->losses[side]++;
        if (-moves > summary->longestLoss[side]) summary->longestLoss[side] = -moves;
      } else {
        summary->draws[side]++;
      }
    }
  }
  for (int side = 0; side < 2; side++)
    if (summary->longestWin[side] > TbByteLongest || summary->longestLoss[side] > TbByteLongest) summary->twoByte = 1;
}

// Retrograde passes, then the forward check; 1 when the table is sound.
static int Solve(GenSession* session, GenJob* job) {
  GenTable* table = job->table;
  const char* name = table->mat.name;
  // Setup covers both sides: numbers [0, sideSize) are White to move, [sideSize, 2·sideSize)
  // Black.
  RunPass(session, name, "setup", 0.0, 0.3, InitWork, job, 2 * table->sideSize);
  // maxValue grows while the passes run, so the loop goes on as long as some value of `level`
  // plies may exist. Checkmates alone (value 1) still run level 0. A distance past the width stops
  // the loop at once.
  for (uint32_t level = 0; level + 1 <= job->maxValue.load(std::memory_order_relaxed) && job->tooLong.load() == 0;
       level++) {
    // A level pass writes values up to level + 2 (and past captures' values, which the
    // table's width already took in).
    if (level + 2 > session->byteLimit && !GenWidenTable(table)) {
      snprintf(session->error, sizeof session->error, "%s: not enough memory for two-byte values", name);
      return 0;
    }
    // Progress climbs from 0.3 toward 0.65 without reaching it. Level 0 spans 0.3 to about 0.3085.
    double from = 0.3 + 0.35 * level / (level + 40.0), to = 0.3 + 0.35 * (level + 1) / (level + 41.0);
    for (int side = 0; side < 2; side++) {
      job->side = side;
      job->level = level;
      RunPass(session, name, "levels", from, to, LevelWork, job, table->sideSize);
    }
  }
  // Nulling them makes the later frees in SolveWithPending do nothing.
  free(job->pending[0]);  // the forward check does without them
  free(job->pending[1]);
  job->pending[0] = job->pending[1] = nullptr;
  if (job->tooLong.load() != 0) {
    snprintf(session->error, sizeof session->error, "%s: distances longer than %u plies do not fit this generator",
             name, unsigned(GenLongestWord - 1));
    return 0;
  }
  // maxValue is recorded before the fault check, so it is set even when solving fails.
  table->maxValue = uint16_t(job->maxValue.load());
  if (job->faults.load() != 0) {
    snprintf(session->error, sizeof session->error, "%s: %llu positions without a consistent value", name,
             (unsigned long long)job->faults.load());
    return 0;
  }
  RunPass(session, name, "check", 0.65, 0.95, VerifyWork, job, 2 * table->sideSize);
  if (job->mismatches.load() != 0) {
    snprintf(session->error, sizeof session->error,
             "%s: %llu positions disagree with their successors (first: number %llu); nothing written", name,
             (unsigned long long)job->mismatches.load(), (unsigned long long)job->firstMismatch.load());
    return 0;
  }
  return 1;
}

// The hint about a work directory is added only when the session has none. The table is freed
// here.
static const GenTable* OutOfMemory(GenSession* session, GenTable* table) {
  snprintf(session->error, sizeof session->error, "%s: not enough memory for %llu positions%s", table->mat.name,
           (unsigned long long)(2 * table->sideSize),
           session->workDir ? "" : " (a work directory keeps only the tables in use in memory)");
  FreeTable(table);
  return nullptr;
}

// A finished table joins the session: timed from `start`, and reported.
static const GenTable* Join(GenSession* session, GenTable* table, GenSummary* summary, uint32_t start) {
  // The tick difference is unsigned, so it stays right across a wrap of the counter.
  summary->seconds = (TickCount() - start) / 1000.0;
  session->tables[session->count++] = table;
  // done receives the hooks' state, not the session.
  if (session->done) session->done(session->hooks.state, summary);
  return table;
}

// A table taken from the work directory joins the session as if solved.
static const GenTable* Adopt(GenSession* session, GenTable* table, uint32_t start) {
  GenSummary summary;
  Summarise(table, &summary);
  summary.reused = 1;
  return Join(session, table, &summary, start);
}

static const GenTable* Generate(GenSession* session, const GenMaterial* mat);

// The tables the job's captures and promotions lead to, generated first; 0 on failure.
static int GenerateExits(GenSession* session, GenJob* job, const GenMaterial* mat) {
  GenMaterial exitMats[GenMaxExits];
  job->exitCount = GenExitMaterials(mat, exitMats, job->exits);
  for (int k = 0; k < job->exitCount; k++) {
    if (exitMats[k].men == 2) continue;
    job->exits[k].table = Generate(session, &exitMats[k]);
    if (!job->exits[k].table) return 0;
  }
  return 1;
}

// The table's two value arrays, two bytes an entry when a capture into a table of long
// distances may give a value past one byte from the start; 0 when memory is short.
static int AllocateValues(GenSession* session, const GenJob* job, GenTable* table) {
  // A mover's value is the exit's value plus one. An exit whose maxValue is 253 gives 254, past
  // the default byteLimit, so the table starts wide.
  for (int k = 0; k < job->exitCount; k++)
    if (job->exits[k].table && job->exits[k].table->maxValue + 1 > session->byteLimit) table->wide = 1;
  size_t bytes = size_t(table->sideSize);
  // Allocation is skipped when sideSize does not fit size_t or doubling it would overflow. The
  // pointers then stay null from calloc and the check fails. If only one malloc fails, FreeTable
  // in OutOfMemory releases the other.
  if (uint64_t(bytes) == table->sideSize && (!table->wide || bytes <= SIZE_MAX / 2)) {
    table->value[0] = static_cast<uint8_t*>(malloc(table->wide ? 2 * bytes : bytes));
    table->value[1] = static_cast<uint8_t*>(malloc(table->wide ? 2 * bytes : bytes));
  }
  return table->value[0] && table->value[1];
}

// Solves the job's table with its pending marks; 0 with session->error set on failure.
static int SolveWithPending(GenSession* session, GenJob* job) {
  // Pending counts take one byte per number for each side.
  size_t bytes = size_t(job->table->sideSize);
  job->pending[0] = static_cast<uint8_t*>(malloc(bytes));
  job->pending[1] = static_cast<uint8_t*>(malloc(bytes));
  int sound = 0;
  if (!job->pending[0] || !job->pending[1]) {
    snprintf(session->error, sizeof session->error, "%s: not enough memory for %llu positions", job->table->mat.name,
             (unsigned long long)(2 * job->table->sideSize));
  } else {
    sound = Solve(session, job);
  }
  // After Solve these pointers are null. When allocation failed, this frees whichever array was
  // obtained.
  free(job->pending[0]);
  free(job->pending[1]);
  return sound;
}

// A solved table written out (files, work directory) and joined to the session; null with
// session->error set when a file cannot be written.
static const GenTable* Keep(GenSession* session, GenTable* table, uint32_t start) {
  GenSummary summary;
  // The summary comes first because its twoByte flag chooses the file format.
  Summarise(table, &summary);
  if (session->outDir) {
    if (!GenWriteTableFiles(session, table, summary.twoByte)) {
      FreeTable(table);
      return nullptr;
    }
    summary.written = 1;
  }
  // Saved at once, so that a run cut short keeps every table it finished.
  if (session->workDir && table->sideSize >= session->workMinSideSize) {
    // On failure GenSaveWork's message stays in session->error and the table is dropped.
    if (!GenSaveWork(session->workDir, table, session->error, sizeof session->error)) {
      FreeTable(table);
      return nullptr;
    }
    table->saved = 1;
  }
  return Join(session, table, &summary, start);
}

static const GenTable* Generate(GenSession* session, const GenMaterial* mat) {
  // A material asked for twice yields the same table, which is how exits shared by several tables
  // are generated once.
  if (GenTable* known = FindTable(session, mat->key)) return known;
  if (session->count == GenMaxTables) {
    snprintf(session->error, sizeof session->error, "too many tables in one run");
    return nullptr;
  }
  GenJob* job = static_cast<GenJob*>(calloc(1, sizeof(GenJob)));
  GenTable* table = static_cast<GenTable*>(calloc(1, sizeof(GenTable)));
  if (!job || !table) {
    free(job);
    free(table);
    snprintf(session->error, sizeof session->error, "%s: out of memory", mat->name);
    return nullptr;
  }
  // For a table adopted from the work directory, this start also covers the load.
  uint32_t start = TickCount();
  table->mat = *mat;
  table->sideSize = GenSideSize(mat);
  if (session->workDir) {
    // 1 means the table was loaded and is adopted, 0 means it must be generated, and any other
    // result means memory ran short.
    const int loaded = GenLoadWork(session->workDir, table);
    if (loaded != 0) {
      free(job);
      return loaded == 1 ? Adopt(session, table, start) : OutOfMemory(session, table);
    }
  }
  // Exit tables finished before a failure stay in the session.
  if (!GenerateExits(session, job, mat)) {
    free(job);
    free(table);
    return nullptr;
  }
  start = TickCount();  // the tables it needs are done: time this one alone
  // Room is made before the value arrays are allocated, so memory for both comes from the same
  // budget.
  if (session->workDir && !GenMakeRoomFor(session, job)) {
    free(job);
    free(table);
    return nullptr;
  }
  if (!AllocateValues(session, job, table)) {
    free(job);
    return OutOfMemory(session, table);
  }
  // The table is attached only once its arrays exist, because the passes read them through the
  // job.
  job->table = table;
  int sound = SolveWithPending(session, job);
  free(job);
  if (!sound) {
    FreeTable(table);
    return nullptr;
  }
  return Keep(session, table, start);
}

// The material of a name given with the stronger side first; 0 with a message otherwise.
static int CanonicalMaterial(const char* name, GenMaterial* mat, char* error, int size) {
  // The men are placed on squares 0 upward so that MaterialOfPosition can name the canonical
  // material. The name must match it exactly, and without a colour swap.
  if (!ParseMaterialName(name, mat)) {
    snprintf(error, size_t(size), "'%s' is not an endgame of three to five pieces", name);
    return 0;
  }
  GenPos pos{};
  pos.men = int8_t(mat->men);
  for (int i = 0; i < mat->men; i++) pos.sq[i] = int8_t(i), pos.kind[i] = mat->kind[i], pos.color[i] = mat->color[i];
  GenMaterial canonical;
  int swapped;
  MaterialOfPosition(&pos, &canonical, &swapped);
  if (swapped || strcmp(canonical.name, mat->name) != 0) {
    snprintf(error, size_t(size), "'%s' is named with the stronger side first: %s", name, canonical.name);
    return 0;
  }
  return 1;
}

const GenTable* GenerateEndgame(GenSession* session, const char* name) {
  GenMaterial mat;
  if (!CanonicalMaterial(name, &mat, session->error, sizeof session->error)) return nullptr;
  return Generate(session, &mat);
}

// Depth first over the exits, as Generate goes: a table after every table it reads.
static void PlanMaterial(const GenMaterial* mat, char names[][8], int capacity, int* count) {
  // A material already listed is skipped, so shared exits appear once.
  for (int i = 0; i < *count; i++)
    if (strcmp(names[i], mat->name) == 0) return;
  GenMaterial exitMats[GenMaxExits];
  GenExit exits[GenMaxExits];
  const int exitCount = GenExitMaterials(mat, exitMats, exits);
  for (int k = 0; k < exitCount; k++)
    if (exitMats[k].men > 2) PlanMaterial(&exitMats[k], names, capacity, count);
  // Past capacity, names are dropped, but the recursion still visits their exits.
  if (*count < capacity) memcpy(names[(*count)++], mat->name, 8);
}

int GenPlanEndgame(const char* name, char names[][8], int capacity, char* error, int size) {
  GenMaterial mat;
  // The count excludes nothing: the endgame itself is the last name written.
  if (!CanonicalMaterial(name, &mat, error, size)) return -1;
  int count = 0;
  PlanMaterial(&mat, names, capacity, &count);
  return count;
}
