#include "PgTestDatabase.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

std::string PgTestDatabase::Url() {
  const char* url = std::getenv("STORNO_TEST_PG_URL");
  return url ? url : "";
}

PgTestDatabase::PgTestDatabase(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
  if (PQstatus(conn_) != CONNECTION_OK) {
    const std::string message = PQerrorMessage(conn_);
    PQfinish(conn_);
    throw std::runtime_error("cannot reach the test server: " + message);
  }
  PQsetNoticeProcessor(
      conn_, [](void*, const char*) {}, nullptr);
}

PgTestDatabase::~PgTestDatabase() {
  PQfinish(conn_);
}

void PgTestDatabase::Exec(const std::string& sql) {
  Value(sql);
}

std::string PgTestDatabase::Value(const std::string& sql) {
  PGresult* r = PQexec(conn_, sql.c_str());
  const ExecStatusType status = PQresultStatus(r);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    const std::string message = PQresultErrorMessage(r);
    PQclear(r);
    throw std::runtime_error(sql + ": " + message);
  }
  std::string value = PQntuples(r) > 0 && PQnfields(r) > 0 ? PQgetvalue(r, 0, 0) : "";
  PQclear(r);
  return value;
}

std::string WithParameter(const std::string& url, const std::string& parameter) {
  return url + (url.find('?') == std::string::npos ? "?" : "&") + parameter;
}

namespace {

std::string NewSchemaName() {
  static std::atomic<int> next{0};
  return "t" + std::to_string(::getpid()) + "_" + std::to_string(next++);
}

}  // namespace

PgTestSchema::PgTestSchema() : name_(NewSchemaName()) {
  admin_.Exec("DROP SCHEMA IF EXISTS " + name_ + " CASCADE; CREATE SCHEMA " + name_ +
              "; SET search_path = " + name_);
}

PgTestSchema::~PgTestSchema() {
  try {
    admin_.Exec("DROP SCHEMA IF EXISTS " + name_ + " CASCADE");
  } catch (const std::exception&) {
    // A schema left behind dies with the throwaway cluster.
  }
}

std::string PgTestSchema::Url() const {
  return WithParameter(PgTestDatabase::Url(), "options=-c%20search_path%3D" + name_);
}

void PgTestSchema::Exec(const std::string& sql) {
  admin_.Exec(sql);
}

std::string PgTestSchema::Value(const std::string& sql) {
  return admin_.Value(sql);
}
