#include "register/SqliteFile.h"

#include <optional>
#include <system_error>

#include "register/RegisterFileSystem.h"
#include "register/SqliteSchema.h"

namespace refreg {

namespace {

using Kind = RegisterError::Kind;

// The new register under its own name, with SQLite's log files: removed unless it took the
// register's name.
class NewFile {
 public:
  explicit NewFile(std::string path) : path_(std::move(path)) {}
  ~NewFile() {
    if (path_.empty()) return;
    RemoveQuietly(path_ + "-wal");
    RemoveQuietly(path_ + "-shm");
    RemoveQuietly(path_);
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  const std::string& Path() const { return path_; }
  void Placed() { path_.clear(); }

 private:
  std::string path_;
};

void CreateRegisterFile(const std::string& path, std::span<const Migration> migrations,
                        int busyTimeoutMs) {
  const auto fail = [&](const std::system_error& e) -> RegisterError {
    return RegisterError(Kind::Open, "Cannot create the refund register " + path + ": " + e.what());
  };
  std::optional<NewFile> file;
  try {
    file.emplace(CreateFileBeside(path));
  } catch (const std::system_error& e) {
    throw fail(e);
  }
  {
    SqliteConnection conn(file->Path(), busyTimeoutMs);
    BringUpToDate(conn, migrations, true);
  }  // the last connection's close moves the log into the file and removes it
  const std::optional<FileFacts> made = LookAt(file->Path());
  if (!made || made->Size == 0) {
    throw RegisterError(Kind::Open, "Cannot create the refund register " + path + ": " +
                                        file->Path() + " is empty after its schema was made");
  }
  try {
    SyncFile(file->Path());
    // False when another program placed its new register first: that one is opened instead.
    if (RenameIfAbsent(file->Path(), path)) file->Placed();
  } catch (const std::system_error& e) {
    throw fail(e);
  }
}

}  // namespace

std::unique_ptr<SqliteConnection> OpenRegisterDatabase(const std::string& path,
                                                       std::span<const Migration> migrations,
                                                       int busyTimeoutMs) {
  // An empty name is refused by the connection; ":memory:" is always new.
  const bool inMemory = path == ":memory:";
  if (!path.empty() && !inMemory) {
    const std::optional<FileFacts> facts = LookAt(path);
    if (!facts) {
      CreateRegisterFile(path, migrations, busyTimeoutMs);
    } else if (!facts->Regular) {
      throw RegisterError(Kind::Open,
                          "Cannot open the refund register " + path + ": it is not a plain file");
    } else if (facts->Size == 0) {
      RefuseDamaged(path, "the file is empty (0 bytes)");
    }
  }
  auto conn = std::make_unique<SqliteConnection>(path, busyTimeoutMs);
  BringUpToDate(*conn, migrations, inMemory);
  return conn;
}

}  // namespace refreg
