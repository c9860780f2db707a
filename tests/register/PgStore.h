#pragma once

// The server store behind the face of RegisterStores.h; its tests need STORNO_TEST_PG_URL.

#include <optional>
#include <span>
#include <string>

#include "PgTestDatabase.h"
#include "RegisterTestSupport.h"
#include "register/PgConnection.h"
#include "register/PgRegister.h"
#include "register/PgSchema.h"
#include "register/ServerUri.h"

class PgStore {
 public:
  PgStore() {
    if (!PgTestDatabase::Url().empty()) schema_.emplace();
  }
  bool Ready() const { return schema_.has_value(); }
  std::unique_ptr<refreg::RefundRegister> Open() { return Open(Steps()); }
  std::unique_ptr<refreg::RefundRegister> Open(std::span<const refreg::Migration> steps) {
    return refreg::OpenPgRegister(schema_->Url(), steps);
  }
  static std::span<const refreg::Migration> Steps() { return refreg::PgRegisterMigrations(); }
  void MakeEarlier(size_t steps) {
    refreg::PgConnection conn(schema_->Url(), refreg::PgOptions());
    refreg::MigratePgRegister(conn, Steps().first(steps));
  }
  static std::string BytesSql(const std::string& bytes) { return "'\\x" + Hex(bytes) + "'::bytea"; }
  std::string Location() const { return refreg::RedactedLocation(PgTestDatabase::Url()); }
  std::string Value(const std::string& sql) { return schema_->Value(sql); }
  std::string Versions() {
    return Value("SELECT string_agg(version::text, ',' ORDER BY version) FROM schema_version");
  }
  bool HasTable(const std::string& name) {
    return Value("SELECT to_regclass('" + name + "') IS NOT NULL") == "t";
  }
  const PgTestSchema& Schema() const { return *schema_; }

 private:
  std::optional<PgTestSchema> schema_;
};
