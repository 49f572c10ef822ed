// TbLock: the spin locks guarding the tablebase state that several host threads may share.
// A 32-bit lock word: 0 free, 1 held.
#pragma once
#include <cstdint>

#include "platform/platform.h"

using TbLock = int32_t;

// Waits, yielding the processor between attempts.
inline void LockTb(TbLock* lock) {
  while (ExchangeInt32(lock, 1) != 0) YieldThread();
}
// 1 when taken, 0 when another holder has it.
inline int TryLockTb(TbLock* lock) { return ExchangeInt32(lock, 1) == 0; }
// An atomic store, so that the writes made under the lock are seen by the next holder.
inline void UnlockTb(TbLock* lock) { ExchangeInt32(lock, 0); }
