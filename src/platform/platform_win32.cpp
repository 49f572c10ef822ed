/*
 * Windows side of the operating-system layer declared in platform.h, built only under _WIN32.
 * Files are CRT descriptors, and threads, thread clocks and wake signals hold kernel handles that
 * their Close, Join or Free function releases. The settings file is left to
 * GetPrivateProfileStringA. Private directories and large pages have no Windows path here and give
 * a neutral result. The file also defines the DllMain entry point.
 */
#ifdef _WIN32
#include "platform/platform.h"

#include <windows.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <io.h>

#include <fcntl.h>
#include <io.h>

// From the performance counter: GetTickCount moves in steps of the system timer (10 to 16 ms,
// under wine too), too coarse for moves of a few milliseconds.
uint32_t TickCount() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  const uint64_t ticks = uint64_t(count.QuadPart), perSecond = uint64_t(frequency.QuadPart);
  // Whole seconds and the remainder are scaled apart so that ticks * 1000 cannot overflow:
  // 25,000,000 ticks at 10,000,000 per second give 2 * 1000 + 5,000,000 * 1000 / 10,000,000 = 2500
  // ms. The result is cut to 32 bits.
  return uint32_t(ticks / perSecond * 1000 + ticks % perSecond * 1000 / perSecond);
}

int SetWorkingDirectory(const char* directory) {
  return directory && directory[0] && SetCurrentDirectoryA(directory) != 0;
}

int ProgramDirectory(char* out, int size) {
  char path[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  // GetModuleFileNameA returns the buffer size when it had to cut the path, so n >= sizeof path
  // rejects a cut path. The directory is then kept up to and including its last backslash.
  if (n == 0 || n >= sizeof path) return 0;
  path[n] = 0;
  char* slash = strrchr(path, '\\');
  if (!slash || slash - path + 2 > size) return 0;
  slash[1] = 0;
  memcpy(out, path, size_t(slash - path + 2));
  return 1;
}

int OpenThreadClock(ThreadClock* clock) {
  HANDLE duplicate = nullptr;
  // GetCurrentThread gives a pseudo-handle that means whichever thread uses it. Duplicating it
  // yields a real handle to this thread, which CloseThreadClock must close.
  clock->open = DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &duplicate, 0, FALSE,
                                DUPLICATE_SAME_ACCESS) != 0;
  clock->handle = clock->open ? uint64_t(uintptr_t(duplicate)) : 0;
  return clock->open;
}

int64_t ThreadCpuMilliseconds(const ThreadClock* clock) {
  FILETIME created, ended, kernel, user;
  if (!clock->open) return 0;
  HANDLE thread = HANDLE(uintptr_t(clock->handle));
  if (!GetThreadTimes(thread, &created, &ended, &kernel, &user)) return 0;
  uint64_t k = uint64_t(kernel.dwHighDateTime) << 32 | kernel.dwLowDateTime;
  uint64_t u = uint64_t(user.dwHighDateTime) << 32 | user.dwLowDateTime;
  // Each FILETIME count of 100 ns is divided by 10,000 before adding, so under 2 ms of remainders
  // are dropped.
  return int64_t(k / 10000 + u / 10000);  // 100-nanosecond units
}

void CloseThreadClock(ThreadClock* clock) {
  if (clock->open) CloseHandle(HANDLE(uintptr_t(clock->handle)));
  clock->open = 0;
  clock->handle = 0;
}

// The levels are Win32 thread priorities passed through unchanged, so HighestPriorityLevel 2 is
// THREAD_PRIORITY_HIGHEST.
int GetThreadPriorityLevel() { return GetThreadPriority(GetCurrentThread()); }
void SetThreadPriorityLevel(int level) { SetThreadPriority(GetCurrentThread(), level); }

void SleepMilliseconds(int milliseconds) {
  if (milliseconds > 0) Sleep(DWORD(milliseconds));
}

int32_t ExchangeInt32(int32_t* target, int32_t value) {
  // LONG is 32 bits on Windows, so the int32_t target is used in place; InterlockedExchange is
  // also a full memory barrier.
  return int32_t(InterlockedExchange(reinterpret_cast<volatile LONG*>(target), LONG(value)));
}

// Sleep(0) gives the rest of the time slice to another ready thread.
void YieldThread() { Sleep(0); }

int64_t OpenReadOnlyFile(const char* path) {
  if (!path || !path[0]) return NoFileHandle;
  // _O_BINARY keeps the CRT from translating line ends in the table files.
  int fd = _open(path, _O_RDONLY | _O_BINARY);
  return fd < 0 ? NoFileHandle : int64_t(fd);
}

int64_t ReadOnlyFileSize(int64_t handle) { return handle < 0 ? -1 : int64_t(_filelengthi64(int(handle))); }

// Seek and read are two steps: callers serialise the reads of one handle.
int ReadFileAt(int64_t handle, uint64_t offset, void* buffer, int size) {
  if (handle < 0 || size < 0 || offset > uint64_t(INT64_MAX)) return -1;
  // The position is set once. Each _read then continues where the last one stopped, and 0 means
  // the end of the file.
  if (_lseeki64(int(handle), int64_t(offset), SEEK_SET) < 0) return -1;
  int done = 0;
  while (done < size) {
    int got = _read(int(handle), static_cast<char*>(buffer) + done, unsigned(size - done));
    if (got < 0) return -1;
    if (got == 0) break;
    done += got;
  }
  return done;
}

void CloseReadOnlyFile(int64_t handle) {
  if (handle >= 0) _close(int(handle));
}

int ReadProfileText(const char* file, const char* section, const char* key, char* out, int size) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  if (!file || !section || !key) return 0;
  // The empty default leaves out empty for a missing key. The return value is the number of
  // characters copied, without the ending zero.
  return int(GetPrivateProfileStringA(section, key, "", out, DWORD(size), file));
}

uint32_t LogicalDriveMask() { return uint32_t(GetLogicalDrives()); }

int DriveIsReady(char letter) {
  char pattern[] = {letter, ':', '\\', '*', 0};
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search != INVALID_HANDLE_VALUE) {
    FindClose(search);
    return 1;
  }
  // Searching a present drive that holds no files also fails, so only ERROR_NOT_READY counts as
  // not ready.
  return GetLastError() != ERROR_NOT_READY;
}

// The library's entry hook: remembers its module and always agrees to load.
static HINSTANCE KestraneModule;

int TryLockOpenFile(int fd) {
  HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (file == INVALID_HANDLE_VALUE) return 0;
  // Windows locks bar other handles from the locked bytes: one byte far past any real end
  // of file serves as the token, so other writers are never refused.
  OVERLAPPED from = {};
  // The locked byte is at offset 0x7FFFFFFF00000000. LOCKFILE_FAIL_IMMEDIATELY makes a lock held
  // elsewhere return 0 at once instead of waiting.
  from.OffsetHigh = 0x7FFFFFFF;
  return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &from) != 0;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  // The module is stored on process attach only, and TRUE lets the load go on for every reason.
  if (reason == DLL_PROCESS_ATTACH) KestraneModule = module;
  return TRUE;
}

// Large pages on Windows need a privilege that hosts do not grant; plain zeroed memory.
void* AllocateTableMemory(size_t bytes) { return std::calloc(1, bytes == 0 ? 1 : bytes); }

void FreeTableMemory(void* block) { std::free(block); }
struct WorkerThread {
  HANDLE handle;
};

struct WorkerStart {
  void (*fn)(void*);
  void* arg;
};

static DWORD WINAPI RunWorker(LPVOID start) {
  WorkerStart s = *static_cast<WorkerStart*>(start);
  free(start);
  s.fn(s.arg);
  return 0;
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
  // The search recurses up to a hundred plies deep: 8 MB of stack reserved.
  thread->handle = CreateThread(nullptr, size_t(8) << 20, RunWorker, start, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  // A null handle means no thread was made, so start was never handed over and is freed here.
  // STACK_SIZE_PARAM_IS_A_RESERVATION makes the 8 MB a reservation, not a commitment.
  if (!thread->handle) {
    free(thread);
    free(start);
    return nullptr;
  }
  return thread;
}

void JoinWorkerThread(WorkerThread* thread) {
  if (!thread) return;
  WaitForSingleObject(thread->handle, INFINITE);
  // The handle is closed only after the wait, once the thread has ended.
  CloseHandle(thread->handle);
  free(thread);
}

struct WakeSignal {
  HANDLE event;  // auto-reset: a wait takes the signal
};

WakeSignal* NewWakeSignal() {
  WakeSignal* signal = static_cast<WakeSignal*>(malloc(sizeof(WakeSignal)));
  if (!signal) return nullptr;
  // Auto-reset and initially unset: a SetEvent before the wait is kept, several count as one, and
  // the wait that returns resets it.
  signal->event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (!signal->event) {
    free(signal);
    return nullptr;
  }
  return signal;
}

void FreeWakeSignal(WakeSignal* signal) {
  if (!signal) return;
  CloseHandle(signal->event);
  free(signal);
}

void GiveWakeSignal(WakeSignal* signal) { SetEvent(signal->event); }

void WaitWakeSignal(WakeSignal* signal) { WaitForSingleObject(signal->event, INFINITE); }

int MakePrivateDirectory(const char*, char* out, int size) {
  // Nothing is created; out is emptied when it has room.
  if (size > 0) out[0] = 0;
  return 0;
}

int CutOpenFile(int fd, int64_t size) { return _chsize(fd, long(size)) == 0; }

int ReplaceFileWithCopy(FILE* copy, const char* temporary, const char* path) {
  // A failed close returns 0 without renaming, leaving the temporary file in place.
  if (fclose(copy) != 0) return 0;
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  return !error;
}

#endif
