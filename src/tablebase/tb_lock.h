// Spin locks guarding the tablebase state that several host threads may share.
#pragma once
#include <cstdint>

// A 32-bit lock word: 0 free, 1 held.
using TbLock = int32_t;

void LockTb(TbLock* lock);     // waits, yielding the processor between attempts
int TryLockTb(TbLock* lock);   // 1 when taken, 0 when another holder has it
void UnlockTb(TbLock* lock);

// The registrations, the cache and the files they name are read by any number of probes at
// once and rewritten only by registration and exit, which wait until no probe is inside.
// A waiting writer keeps new probes out, so a stream of probes cannot starve it.
void EnterTbReading();
void LeaveTbReading();
void EnterTbWriting();  // the caller holds the exports' initialisation lock: one writer at a time
void LeaveTbWriting();
