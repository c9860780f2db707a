/*
 * Wraps SQLite's default VFS in one that forwards each call to the real VFS and adds the time
 * spent to atomic sums for the whole process, with sync calls also summed on their own.
 * InstallSqliteIoClock copies the default VFS, swaps in its own open, delete, access and path
 * calls, and registers the copy as the new default. Each file the copy opens is a TimedFile, whose
 * method table points at timing wrappers around the real file's methods. SqliteIoSoFar reads the
 * sums, and the header's operator- turns two readings into the cost of the work done between them.
 */
#include "SqliteIoClock.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>

namespace bench {

namespace {

// These are atomic so that files used from several threads add to the same sums.
std::atomic<int64_t> totalNs{0};
std::atomic<int64_t> syncNs{0};
std::atomic<int64_t> syncs{0};
std::atomic<int64_t> calls{0};

// Set by InstallSqliteIoClock; every wrapper forwards its calls through it.
sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs timedVfs;

// Runs one file operation of the real file system and adds its time to the sums.
template <typename Call>
int Timed(Call call, bool isSync = false) {
  const auto start = std::chrono::steady_clock::now();
  // The call's result is passed back untouched; only its time is added to the sums.
  const int rc = call();
  const int64_t ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
          .count();
  totalNs += ns;
  ++calls;
  if (isSync) {
    syncNs += ns;
    ++syncs;
  }
  return rc;
}

// The file SQLite holds: our methods, with the real file system's file right behind it.
struct TimedFile {
  // base comes first, so the sqlite3_file pointer SQLite hands over is also the address of the
  // TimedFile.
  sqlite3_file base;
  sqlite3_io_methods methods;
  // Points at the real file's storage, which Open places right after this struct in the same
  // block.
  sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f) {
  return reinterpret_cast<TimedFile*>(f)->real;
}
const sqlite3_io_methods& RealMethods(sqlite3_file* f) {
  return *Real(f)->pMethods;
}

int Close(sqlite3_file* f) {
  return Timed([&] { return RealMethods(f).xClose(Real(f)); });
}
int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  return Timed([&] { return RealMethods(f).xRead(Real(f), buffer, amount, offset); });
}
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  return Timed([&] { return RealMethods(f).xWrite(Real(f), buffer, amount, offset); });
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  return Timed([&] { return RealMethods(f).xTruncate(Real(f), size); });
}
int Sync(sqlite3_file* f, int flags) {
  return Timed([&] { return RealMethods(f).xSync(Real(f), flags); }, true);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Timed([&] { return RealMethods(f).xFileSize(Real(f), size); });
}
int Lock(sqlite3_file* f, int level) {
  return Timed([&] { return RealMethods(f).xLock(Real(f), level); });
}
int Unlock(sqlite3_file* f, int level) {
  return Timed([&] { return RealMethods(f).xUnlock(Real(f), level); });
}
int CheckReservedLock(sqlite3_file* f, int* out) {
  return Timed([&] { return RealMethods(f).xCheckReservedLock(Real(f), out); });
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Timed([&] { return RealMethods(f).xFileControl(Real(f), op, arg); });
}
int SectorSize(sqlite3_file* f) {
  // Sector size, device characteristics and full path names are forwarded without being timed or
  // counted.
  return RealMethods(f).xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
  return RealMethods(f).xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int page, int pageSize, int extend, void volatile** out) {
  return Timed([&] { return RealMethods(f).xShmMap(Real(f), page, pageSize, extend, out); });
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Timed([&] { return RealMethods(f).xShmLock(Real(f), offset, n, flags); });
}
void ShmBarrier(sqlite3_file* f) {
  // xShmBarrier returns nothing, so the lambda returns SQLITE_OK to fit Timed, and that result is
  // dropped.
  Timed([&] {
    RealMethods(f).xShmBarrier(Real(f));
    return SQLITE_OK;
  });
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
  return Timed([&] { return RealMethods(f).xShmUnmap(Real(f), deleteFlag); });
}
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return Timed([&] { return RealMethods(f).xFetch(Real(f), offset, amount, out); });
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
  return Timed([&] { return RealMethods(f).xUnfetch(Real(f), offset, p); });
}

// Our methods for a real file, of the same version as the real file's.
sqlite3_io_methods MethodsFor(const sqlite3_io_methods& real) {
  sqlite3_io_methods m{};
  // The table has the same version as the real one; the shared-memory entries stay null below
  // version 2, and the fetch entries below version 3.
  m.iVersion = real.iVersion;
  m.xClose = Close;
  m.xRead = Read;
  m.xWrite = Write;
  m.xTruncate = Truncate;
  m.xSync = Sync;
  m.xFileSize = FileSize;
  m.xLock = Lock;
  m.xUnlock = Unlock;
  m.xCheckReservedLock = CheckReservedLock;
  m.xFileControl = FileControl;
  m.xSectorSize = SectorSize;
  m.xDeviceCharacteristics = DeviceCharacteristics;
  if (real.iVersion >= 2) {
    m.xShmMap = ShmMap;
    m.xShmLock = ShmLock;
    m.xShmBarrier = ShmBarrier;
    m.xShmUnmap = ShmUnmap;
  }
  if (real.iVersion >= 3) {
    m.xFetch = Fetch;
    m.xUnfetch = Unfetch;
  }
  return m;
}

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  auto* timed = reinterpret_cast<TimedFile*>(file);
  // The real file lives just past the TimedFile, in the szOsFile bytes SQLite allocated for the
  // open file.
  timed->real = reinterpret_cast<sqlite3_file*>(timed + 1);
  // Cleared first, so that a null pointer after xOpen shows the real open set no methods.
  timed->real->pMethods = nullptr;
  const int rc = Timed([&] { return realVfs->xOpen(realVfs, name, timed->real, flags, outFlags); });
  // SQLite closes a file whose open failed only when it has methods; ours mirror the real ones.
  if (timed->real->pMethods == nullptr) {
    // Our wrappers would forward to a null real table, so the file is given no methods at all.
    file->pMethods = nullptr;
  } else {
    timed->methods = MethodsFor(*timed->real->pMethods);
    file->pMethods = &timed->methods;
  }
  return rc;
}
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  return Timed([&] { return realVfs->xDelete(realVfs, name, syncDir); });
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return Timed([&] { return realVfs->xAccess(realVfs, name, flags, out); });
}
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return realVfs->xFullPathname(realVfs, name, size, out);
}

}  // namespace

bool InstallSqliteIoClock() {
  // A null name asks SQLite for the current default VFS.
  realVfs = sqlite3_vfs_find(nullptr);
  if (realVfs == nullptr) return false;
  // The copy keeps the real file system's randomness, clock, sleep, loader and system calls,
  // which use none of the fields changed here.
  timedVfs = *realVfs;
  // SQLite links the VFS into its own list when it is registered.
  timedVfs.pNext = nullptr;
  timedVfs.zName = "timed-default";
  // SQLite allocates this many bytes for each open file: the wrapper, followed by the real file's
  // space.
  timedVfs.szOsFile = static_cast<int>(sizeof(TimedFile)) + realVfs->szOsFile;
  timedVfs.xOpen = Open;
  timedVfs.xDelete = Delete;
  timedVfs.xAccess = Access;
  timedVfs.xFullPathname = FullPathname;
  // The 1 makes this VFS the default, so later opens that name no VFS go through it.
  return sqlite3_vfs_register(&timedVfs, 1) == SQLITE_OK;
}

SqliteIoFigures SqliteIoSoFar() {
  // Each sum is loaded on its own, so figures read while files are in use may come from slightly
  // different moments.
  return {totalNs.load(), syncNs.load(), syncs.load(), calls.load()};
}

}  // namespace bench
