// wait.h - waiting for any of a few things to become ready, for a while.
//
// A host's wait sleeps until its display connection has something to read,
// a stop signal comes (StopSignalHandle, stop_signals.h) or the next second
// is due. What can be waited on is the system's: on POSIX a file
// descriptor, that is ready when it can be read; on Windows a HANDLE, that
// is ready when it is signalled. WaitHandle carries either.
#pragma once

#include <cstdint>  // intptr_t: wide enough for a descriptor and a HANDLE
#include <span>     // the handles waited on

using WaitHandle = std::intptr_t;

// No handle: what a function that gives one returns when there is none.
// WaitForAny passes over it.
constexpr WaitHandle NoWaitHandle = -1;

// What WaitForAny returns besides the index of a ready handle.
constexpr int WaitTimedOut = -1;
constexpr int WaitFailed = -2;

// Waits until one of `handles` is ready, or `maxMs` milliseconds have
// passed (for ever when `maxMs` is negative; a look without waiting when it
// is 0). Returns the index of the first ready handle, WaitTimedOut, or
// WaitFailed when the system cannot wait on them. A descriptor whose other
// end is closed, or that has failed, counts as ready: reading it says so.
// A signal whose handler returns does not end the wait early.
int WaitForAny(std::span<const WaitHandle> handles, int maxMs);
