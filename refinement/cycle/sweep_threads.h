// The threads of a run's sweeps, kept from sweep to sweep: their count, the jobs handed to them
// whole, in blocks or in ranges, and a task of the run's thread done on a thread beside them.
// What a job computes does not depend on how many threads take it.
#pragma once

#include <functional>

namespace tarnvale {

// The threads of a constant-wavelength sweep: the count set by Set_Sweep_Threads, else
// the machine's thread count (quellix::system::Machine_Thread_Count). Such a sweep sums
// its points in fixed blocks added in order, so every thread count gives the same result.
int Sweep_Thread_Count();
// 0: back to the environment or the machine.
void Set_Sweep_Threads(int threads);
// Runs job(0) on this thread and job(1) .. job(count - 1) on threads kept for the run's sweeps
// (each keeps its own point state), returning when all have returned.
void Run_Sweep_Threads(int count, const std::function<void(int)>& job);
// Runs block(b) for b = 0 .. blocks - 1, each on one of at most the sweep's threads, taken in
// turn as the threads come free (a kept thread that comes when every block is taken does not
// hold the call up); the first exception a block throws is thrown again here once every thread
// at work has stopped (the blocks not yet begun are passed over).
void Run_Sweep_Blocks(int blocks, const std::function<void(int)>& block);
// The same for the indices first .. last in blocks of size: range(from, to) for each block's
// first and last index.
void Run_Sweep_Ranges(int first, int last, int size, const std::function<void(int, int)>& range);
// job(0) on this thread and job(id) on each kept thread of count that comes to it before job(0)
// has returned: for a job whose threads take its work from a queue until it is empty, so that
// it does not wait for a thread the machine's load keeps away.
void Run_Sweep_Queue(int count, const std::function<void(int)>& job);
// side() on one of the threads kept for the sweeps while this thread runs main(), whose jobs
// then take one thread fewer, that one, so that no more threads work than the sweeps' count
// (side() itself gives the sweeps' threads no job): its blocks and ranges take that thread too
// once side() has returned. Returns when both have returned (an exception of either thrown again
// here, main's first). On one thread, side() then main().
void Run_Beside(const std::function<void()>& side, const std::function<void()>& main);

}  // namespace tarnvale
