#pragma once

#include <cstdint>

namespace bench {

// Time spent in SQLite's file operations (open, read, write, sync, lock, shared memory, delete,
// access checks) by every database opened after InstallSqliteIoClock(), summed over the process.
struct SqliteIoFigures {
  int64_t totalNs = 0;
  int64_t syncNs = 0;
  int64_t syncs = 0;
  int64_t calls = 0;
};

// Puts a timing layer over SQLite's default file system, as the new default: a register opened
// afterwards without naming a file system of its own is timed. Call once, before any database
// opens. Returns false when SQLite has no default file system to wrap.
bool InstallSqliteIoClock();

SqliteIoFigures SqliteIoSoFar();

inline SqliteIoFigures operator-(const SqliteIoFigures& a, const SqliteIoFigures& b) {
  return {a.totalNs - b.totalNs, a.syncNs - b.syncNs, a.syncs - b.syncs, a.calls - b.calls};
}

}  // namespace bench
