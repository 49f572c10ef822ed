/*
 * POSIX side of the operating-system layer declared in platform.h, built only when _WIN32 is not
 * defined. Times come from clock_gettime, files are raw descriptors carried as int64 handles, and
 * threads and wake signals are pthreads objects in malloc'd structs that must be released by
 * JoinWorkerThread or FreeWakeSignal. The settings file is parsed here by hand. A WakeSignal keeps
 * a flag under its mutex, so a give that comes before the wait is remembered.
 */
#ifndef _WIN32
#include "platform/platform.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <strings.h>
#include <cstdlib>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

// The monotonic clock does not move when the wall clock is changed; the millisecond count is cut
// to 32 bits, so it wraps after 2^32 ms, about 49.7 days.
uint32_t TickCount() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

int SetWorkingDirectory(const char* directory) { return directory && directory[0] && chdir(directory) == 0; }

int ProgramDirectory(char* out, int size) {
  char path[4096];
  // /proc/self/exe is Linux's link to the running program. readlink does not end its text with a
  // zero, so one byte is kept free for it and set below.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = 0;
  char* slash = strrchr(path, '/');
  // slash - path + 2 counts the directory with its last slash plus the ending zero: for
  // "/opt/e/bin/engine" the slash is at index 10, so 12 bytes must fit in out.
  if (!slash || slash - path + 2 > size) return 0;
  slash[1] = 0;
  memcpy(out, path, size_t(slash - path + 2));
  return 1;
}

int OpenThreadClock(ThreadClock* clock) {
  clockid_t id;
  // The id names the calling thread's CPU clock, which keeps measuring that thread whichever
  // thread reads it later.
  clock->open = pthread_getcpuclockid(pthread_self(), &id) == 0;
  clock->handle = clock->open ? uint64_t(id) : 0;
  return clock->open;
}

int64_t ThreadCpuMilliseconds(const ThreadClock* clock) {
  timespec used;
  // A closed clock and a failed reading both give 0.
  if (!clock->open || clock_gettime(clockid_t(clock->handle), &used) != 0) return 0;
  return int64_t(used.tv_sec) * 1000 + used.tv_nsec / 1000000;
}

void CloseThreadClock(ThreadClock* clock) {
  clock->open = 0;
  clock->handle = 0;
}

// Raising priority needs privileges an engine process does not have; the calibration
// runs at the normal level.
int GetThreadPriorityLevel() { return 0; }
void SetThreadPriorityLevel(int) {}

void SleepMilliseconds(int milliseconds) {
  if (milliseconds <= 0) return;
  // 1500 ms becomes {1 s, 500,000,000 ns}. nanosleep writes the time left into wait, so a sleep
  // cut short by a signal (EINTR) resumes for the rest only.
  timespec wait{milliseconds / 1000, long(milliseconds % 1000) * 1000000L};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {}
}

int32_t ExchangeInt32(int32_t* target, int32_t value) {
  // atomic_ref makes the plain int32_t atomic for this one exchange, which needs the target
  // suitably aligned.
  return std::atomic_ref<int32_t>(*target).exchange(value, std::memory_order_seq_cst);
}

void YieldThread() { sched_yield(); }

int64_t OpenReadOnlyFile(const char* path) {
  if (!path || !path[0]) return NoFileHandle;
  int fd;
  // Non-blocking, so that a named pipe in place of a table cannot hang the caller.
  do fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return NoFileHandle;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {  // a directory is no table
    close(fd);
    return NoFileHandle;
  }
  return fd;
}

int64_t ReadOnlyFileSize(int64_t handle) {
  struct stat info;
  if (handle < 0 || fstat(int(handle), &info) != 0) return -1;
  return int64_t(info.st_size);
}

int ReadFileAt(int64_t handle, uint64_t offset, void* buffer, int size) {
  // off_t is signed, so offsets above INT64_MAX are refused rather than turned negative.
  if (handle < 0 || size < 0 || offset > uint64_t(INT64_MAX)) return -1;
  int done = 0;
  while (done < size) {
    // pread reads at an absolute offset without moving the descriptor's position. A short read is
    // continued at offset + done, and got == 0 is the end of the file, which returns the bytes
    // read so far.
    ssize_t got = pread(int(handle), static_cast<char*>(buffer) + done, size_t(size - done), off_t(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += int(got);
  }
  return done;
}

void CloseReadOnlyFile(int64_t handle) {
  if (handle >= 0) close(int(handle));
}

// One line of the settings file without its line end, cut to the buffer; 0 at the end.
static int ReadProfileLine(FILE* file, char* line, int size) {
  // any makes a last line without '\n' still count. An empty line returns 1 through c == '\n', and
  // only the end of the file with nothing read returns 0.
  int length = 0, c = 0, any = 0;
  while ((c = getc(file)) != EOF && c != '\n') {
    any = 1;
    if (length < size - 1) line[length++] = char(c);
  }
  // A '\r' before the line end is dropped, so files with Windows line ends read the same.
  if (length > 0 && line[length - 1] == '\r') length--;
  line[length] = 0;
  return any || c == '\n';
}

// The text between `begin` and `end` without surrounding blanks.
static void TrimBlanks(char** begin, char** end) {
  while (*begin < *end && (**begin == ' ' || **begin == '\t')) ++*begin;
  while (*end > *begin && ((*end)[-1] == ' ' || (*end)[-1] == '\t')) --*end;
}

// Keys before the first section header never match, because inSection starts at 0.
int ReadProfileText(const char* file, const char* section, const char* key, char* out, int size) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  if (!file || !section || !key) return 0;
  FILE* input = fopen(file, "rb");
  if (!input) return 0;
  char line[1024];
  int inSection = 0, length = 0;
  // Lines are cut to the 1023 characters that fit in line, so a longer value is read only that
  // far.
  while (ReadProfileLine(input, line, sizeof line)) {
    char* begin = line;
    char* end = line + strlen(line);
    TrimBlanks(&begin, &end);
    if (begin < end && *begin == '[') {
      char* close = static_cast<char*>(memchr(begin, ']', size_t(end - begin)));
      if (!close) continue;
      char* name = begin + 1;
      TrimBlanks(&name, &close);
      // Every header sets inSection afresh. With section "Engine", "[ engine ]" turns it on and a
      // later "[Other]" turns it off again.
      inSection = size_t(close - name) == strlen(section) && strncasecmp(name, section, size_t(close - name)) == 0;
      continue;
    }
    char* equals = static_cast<char*>(memchr(begin, '=', size_t(end - begin)));
    // Lines without '=' are skipped, as are lines outside the section and lines starting with ';'.
    if (!inSection || !equals || *begin == ';') continue;
    char* nameEnd = equals;
    TrimBlanks(&begin, &nameEnd);
    if (size_t(nameEnd - begin) != strlen(key) || strncasecmp(begin, key, size_t(nameEnd - begin)) != 0) continue;
    char* value = equals + 1;
    TrimBlanks(&value, &end);
    // A value wrapped in a matching pair of double or single quotes loses them, so "256" gives
    // 256; a lone quote stays.
    if (end - value >= 2 && (*value == '"' || *value == '\'') && end[-1] == *value) {
      value++;
      end--;
    }
    // The value is cut to size - 1 characters: with size 4, "Hash = 65536" gives "655" and returns
    // 3. The loop stops at the first matching key.
    length = int(end - value) < size - 1 ? int(end - value) : size - 1;
    memcpy(out, value, size_t(length));
    out[length] = 0;
    break;
  }
  fclose(input);
  return length;
}

uint32_t LogicalDriveMask() { return 0; }
int DriveIsReady(char) { return 1; }
int TryLockOpenFile(int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }

void* AllocateTableMemory(size_t bytes) {
  // Blocks under one large page come from calloc. A request for 0 bytes asks for 1, because calloc
  // of 0 bytes may give null, which would read as failure.
  if (bytes < TableLargePage) return std::calloc(1, bytes == 0 ? 1 : bytes);
  if (bytes > SIZE_MAX - TableLargePage) return nullptr;
  // aligned_alloc needs a size that is a multiple of the alignment, so 3,000,000 bytes become
  // 4,194,304, which is two pages of 2,097,152.
  const size_t rounded = (bytes + TableLargePage - 1) & ~(TableLargePage - 1);
  void* block = std::aligned_alloc(TableLargePage, rounded);
  if (!block) return nullptr;
#ifdef MADV_HUGEPAGE
  madvise(block, rounded, MADV_HUGEPAGE);  // a request only: without large pages it changes nothing
#endif
  // aligned_alloc does not zero the block, and the header promises zeroed memory.
  std::memset(block, 0, rounded);
  return block;
}

void FreeTableMemory(void* block) { std::free(block); }
struct WorkerThread {
  pthread_t handle;
};

struct WorkerStart {
  void (*fn)(void*);
  void* arg;
};

// The start record is copied and freed before fn runs, so it is not held for the life of the
// thread.
static void* RunWorker(void* start) {
  WorkerStart s = *static_cast<WorkerStart*>(start);
  free(start);
  s.fn(s.arg);
  return nullptr;
}

WorkerThread* StartWorkerThread(void (*fn)(void*), void* arg) {
  WorkerThread* thread = static_cast<WorkerThread*>(malloc(sizeof(WorkerThread)));
  WorkerStart* start = static_cast<WorkerStart*>(malloc(sizeof(WorkerStart)));
  if (!thread || !start) {
    free(thread);
    free(start);
    return nullptr;
  }
  *start = WorkerStart{fn, arg};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // The search recurses up to a hundred plies deep: the same stack as a program's main thread.
  pthread_attr_setstacksize(&attributes, size_t(8) << 20);
  const int failed = pthread_create(&thread->handle, &attributes, RunWorker, start);
  pthread_attr_destroy(&attributes);
  // When no thread was created, start was never handed over and is freed here; on success
  // RunWorker owns it.
  if (failed) {
    free(thread);
    free(start);
    return nullptr;
  }
  return thread;
}

void JoinWorkerThread(WorkerThread* thread) {
  if (!thread) return;
  pthread_join(thread->handle, nullptr);
  free(thread);
}

// given is touched only under lock. It holds a give until the next wait takes it, and several
// gives before a wait leave it just true, so they count as one.
struct WakeSignal {
  pthread_mutex_t lock;
  pthread_cond_t condition;
  bool given;
};

WakeSignal* NewWakeSignal() {
  WakeSignal* signal = static_cast<WakeSignal*>(malloc(sizeof(WakeSignal)));
  if (!signal) return nullptr;
  if (pthread_mutex_init(&signal->lock, nullptr) != 0) {
    free(signal);
    return nullptr;
  }
  if (pthread_cond_init(&signal->condition, nullptr) != 0) {
    pthread_mutex_destroy(&signal->lock);
    free(signal);
    return nullptr;
  }
  signal->given = false;
  return signal;
}

void FreeWakeSignal(WakeSignal* signal) {
  if (!signal) return;
  pthread_cond_destroy(&signal->condition);
  pthread_mutex_destroy(&signal->lock);
  free(signal);
}

void GiveWakeSignal(WakeSignal* signal) {
  pthread_mutex_lock(&signal->lock);
  signal->given = true;
  pthread_cond_signal(&signal->condition);
  pthread_mutex_unlock(&signal->lock);
}

// The loop also survives pthread_cond_wait waking without a give. Clearing given before unlocking
// makes the next wait block until a new give.
void WaitWakeSignal(WakeSignal* signal) {
  pthread_mutex_lock(&signal->lock);
  while (!signal->given) pthread_cond_wait(&signal->condition, &signal->lock);
  signal->given = false;
  pthread_mutex_unlock(&signal->lock);
}

int MakePrivateDirectory(const char* prefix, char* out, int size) {
  const char* base = getenv("TMPDIR");
  if (!base || !*base) base = "/tmp";
  // mkdtemp replaces the six X: with TMPDIR unset and prefix "engine" the template is
  // "/tmp/engineXXXXXX". n >= size means snprintf cut it, so nothing is created.
  const int n = snprintf(out, size_t(size), "%s/%sXXXXXX", base, prefix);
  if (n < 0 || n >= size) return 0;
  // mkdtemp creates the directory with owner-only permissions and leaves its final name in out.
  return mkdtemp(out) != nullptr;
}

int CutOpenFile(int fd, int64_t size) { return ftruncate(fd, off_t(size)) == 0; }

int ReplaceFileWithCopy(FILE* copy, const char* temporary, const char* path) {
  std::error_code error;
  // The copy is flushed before the rename so its buffered bytes are in the file when it takes the
  // place of path. After a failed flush the rename is skipped, but the copy is still closed.
  const int flushed = fflush(copy) == 0;
  if (flushed) std::filesystem::rename(temporary, path, error);
  const int closed = fclose(copy) == 0;
  return flushed && !error && closed;
}

#endif
