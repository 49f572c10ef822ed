#include "tablebase/tb_lock.h"

#include <atomic>

#include "platform/platform.h"

void LockTb(TbLock* lock) {
  while (ExchangeInt32(lock, 1) != 0) YieldThread();
}

int TryLockTb(TbLock* lock) { return ExchangeInt32(lock, 1) == 0; }

// An atomic store, so that the writes made under the lock are seen by the next holder.
void UnlockTb(TbLock* lock) { ExchangeInt32(lock, 0); }

// Probes inside, and whether a writer wants in. A reader counts itself first and then looks
// for a writer; the writer raises its flag first and then waits for the count to drain: with
// both in one total order (sequentially consistent), one of the two always sees the other.
static std::atomic<int32_t> TbReaders{0};
static std::atomic<int32_t> TbWriterWaiting{0};

void EnterTbReading() {
  for (;;) {
    TbReaders.fetch_add(1);
    if (TbWriterWaiting.load() == 0) return;
    TbReaders.fetch_sub(1);
    while (TbWriterWaiting.load() != 0) YieldThread();
  }
}

void LeaveTbReading() { TbReaders.fetch_sub(1); }

void EnterTbWriting() {
  TbWriterWaiting.store(1);
  while (TbReaders.load() != 0) YieldThread();
}

void LeaveTbWriting() { TbWriterWaiting.store(0); }
