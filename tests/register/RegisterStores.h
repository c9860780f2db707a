#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "RegisterTestSupport.h"
#include "common/TempDir.h"
#include "register/SqliteFile.h"
#include "register/SqliteRegister.h"
#ifndef _WIN32
#include "PgStore.h"  // the Windows build has no server store
#endif

// The two stores behind one face, so that the register's contract is tested on both: each test
// gets a new, empty register of its own, opened as often as it likes.

class SqliteStore {
 public:
  bool Ready() const { return true; }
  std::unique_ptr<refreg::RefundRegister> Open() { return Open(Steps()); }
  std::unique_ptr<refreg::RefundRegister> Open(std::span<const refreg::Migration> steps) {
    return refreg::OpenSqliteRegister(path_, steps);
  }
  static std::span<const refreg::Migration> Steps() { return refreg::RegisterMigrations(); }
  // The register as an earlier program left it: its first `steps` steps only.
  void MakeEarlier(size_t steps) {
    refreg::OpenRegisterDatabase(path_, Steps().first(steps), refreg::kRegisterBusyTimeoutMs);
  }
  // A bytes literal of the store's SQL.
  static std::string BytesSql(const std::string& bytes) { return "x'" + Hex(bytes) + "'"; }
  // What the store's error texts name.
  const std::string& Location() const { return path_; }
  std::string Value(const std::string& sql) { return QueryText(path_, sql); }
  std::string Versions() {
    return Value(
        "SELECT group_concat(version) FROM (SELECT version FROM schema_version ORDER BY version)");
  }
  bool HasTable(const std::string& name) {
    if (!std::filesystem::exists(path_)) return false;
    return Value("SELECT count(*) FROM sqlite_schema WHERE name = '" + name + "'") != "0";
  }

 private:
  TempDir dir_;
  std::string path_ = dir_.File("storno-refunds.db");
};

inline constexpr const char* kNoServer =
    "STORNO_TEST_PG_URL is not set: run under scripts/with-postgres.sh to test the server store";

template <class Store>
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!store_.Ready()) GTEST_SKIP() << kNoServer;
  }
  Store store_;
};

struct StoreNames {
  template <class Store>
  static std::string GetName(int) {
    return std::is_same_v<Store, SqliteStore> ? "Sqlite" : "Postgres";
  }
};

#ifdef _WIN32
using BothStores = ::testing::Types<SqliteStore>;
#else
using BothStores = ::testing::Types<SqliteStore, PgStore>;
#endif
