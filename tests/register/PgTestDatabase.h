#pragma once

#include <string>

struct pg_conn;

// The test server named by STORNO_TEST_PG_URL (scripts/with-postgres.sh sets it), reached with a
// connection of its own, as another program would.
class PgTestDatabase {
 public:
  // The URL, or "" when the variable is not set (the server's tests are then skipped).
  static std::string Url();

  // Connects to `url` (the test server's by default); throws std::runtime_error when it cannot.
  explicit PgTestDatabase(const std::string& url = Url());
  ~PgTestDatabase();
  PgTestDatabase(const PgTestDatabase&) = delete;
  PgTestDatabase& operator=(const PgTestDatabase&) = delete;

  // Runs SQL (one or more statements); throws std::runtime_error with the server's message.
  void Exec(const std::string& sql);
  // The first value of the first row as text ("" for none); throws as Exec.
  std::string Value(const std::string& sql);

 private:
  pg_conn* conn_;
};

// A schema of its own for one test, in the test database, dropped with everything in it at the
// end: the register's URL for it sets the search path, so that each test starts empty.
class PgTestSchema {
 public:
  PgTestSchema();
  ~PgTestSchema();
  PgTestSchema(const PgTestSchema&) = delete;
  PgTestSchema& operator=(const PgTestSchema&) = delete;

  const std::string& Name() const { return name_; }
  // STORNO_TEST_PG_URL with the search path set to this schema.
  std::string Url() const;
  // Runs SQL in this schema.
  void Exec(const std::string& sql);
  std::string Value(const std::string& sql);

 private:
  std::string name_;
  PgTestDatabase admin_;
};

// `url` with one more query parameter.
std::string WithParameter(const std::string& url, const std::string& parameter);
