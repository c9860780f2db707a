#pragma once

#include <cstdint>

// Every time limit and pause of the printer's frame exchange, in one place. The limits measured
// from the start of a command count on platform::CurrentClock(), so tests run them on a virtual
// clock.
namespace printer::limits {

// --- the port's own read time-outs, set by Connect ---
// A one-byte read gives up after multiplier + constant = 100 ms, so a poll for one byte never
// blocks long; ReadInterval also ends a multi-byte read once the line pauses for longer.
constexpr int32_t kPortReadIntervalMs = 50;
constexpr int32_t kPortReadMultiplierMs = 50;
constexpr int32_t kPortReadConstantMs = 50;

// --- waiting for bytes ---
// For each byte while the answer has not begun (0x16 bytes and stray bytes included).
constexpr int64_t kStartByteWaitMs = 700;
// The margin a frame that has begun gets beyond its own line time before the awaited field counts
// as missing; every byte that comes renews it.
constexpr int64_t kFrameByteWaitMs = 500;
// Draining a confused answer: it ends at the first silence this long.
constexpr int64_t kDrainByteWaitMs = 300;
// Bits on the line per byte at 8N1 (start, eight data bits, stop), for a frame's line time.
constexpr int64_t kBitsPerByte = 10;

// --- limits counted from the start of a command ---
// A silent printer is asked again only while no more than this has passed.
constexpr int64_t kSilentRetryWindowMs = 4000;
// A drain stops reading once more than this has passed.
constexpr int64_t kDrainWindowMs = 7000;
// No further attempt once more than this many whole seconds have passed.
constexpr int64_t kRetryWindowS = 40;
// Stray bytes instead of an answer: the attempt fails once this many whole seconds have passed.
constexpr int64_t kStrayBytesLimitS = 60;
// 0x16 (busy) instead of an answer: the command fails, without a retry, from this many seconds on.
constexpr int64_t kBusyLimitS = 120;

// --- pauses ---
// After a port read that brought nothing, and after one that raised a port error.
constexpr int64_t kEmptyReadPauseMs = 10;
constexpr int64_t kPortErrorPauseMs = 100;
// Before repeating a frame whose answer was broken or refused (NAK).
constexpr int64_t kBrokenAnswerPauseMs = 200;
// Before repeating a frame after draining a confused answer.
constexpr int64_t kAfterDrainPauseMs = 50;

}  // namespace printer::limits
