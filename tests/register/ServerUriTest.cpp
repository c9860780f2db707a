#include <gtest/gtest.h>

#include "LocalPorts.h"
#include "common/TempDir.h"
#include "register/OpenRegister.h"

using namespace refreg;

TEST(ServerUri, ThePasswordIsLeftOutWhereverTheUriCarriesIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"postgresql://storno:secret@127.0.0.1:5432/db", "postgresql://storno@127.0.0.1:5432/db"},
      {"POSTGRES://u:secret@h/db", "postgres://u@h/db"},
      {"postgresql://u:se@cr/et@h/db", "postgresql://u@cr/et@h/db"},
      {"postgresql://u:s@cret@h:1,g:2/db", "postgresql://u@h:1,g:2/db"},
      {"postgresql://h/db?sslmode=require&password=secret&application_name=x",
       "postgresql://h/db?sslmode=require&application_name=x"},
      {"postgresql://h/db?p%61ssword=secret", "postgresql://h/db"},
      {"postgresql://u@h?password=secret", "postgresql://u@h"},
      {"postgresql:///db?host=/run/postgresql", "postgresql:///db?host=/run/postgresql"},
      {"/var/lib/storno/storno-refunds.db", "/var/lib/storno/storno-refunds.db"},
      {":memory:", ":memory:"},
  };
  for (const auto& [uri, redacted] : cases) EXPECT_EQ(RedactedLocation(uri), redacted) << uri;
}

TEST(ServerUri, OnlyAServerSchemeNamesAServer) {
  for (const char* server : {"postgresql://h/db", "postgres://h", "PostgreSQL://h/db"}) {
    EXPECT_TRUE(IsServerUri(server)) << server;
  }
  for (const char* file :
       {"", ":memory:", "postgresql:/h", "my-postgresql://h", "postgres.db", "sqlite:///x.db"}) {
    EXPECT_FALSE(IsServerUri(file)) << file;
  }
}

TEST(ServerUri, TheLocationChoosesTheStore) {
  TempDir dir;
  const std::string path = dir.File("storno-refunds.db");
  EXPECT_EQ(OpenRefundRegister(path)->Describe(), "SQLite " + path);
  EXPECT_EQ(OpenRefundRegister(":memory:")->Describe(), "SQLite (in memory)");

  // A server that is not there: an Open error naming it without the password, and no file.
  LocalPort closed;
  const std::string uri =
      "Postgres://storno:secret@127.0.0.1:" + std::to_string(closed.Port()) + "/db";
  try {
    OpenRefundRegister(uri);
    ADD_FAILURE() << "opened";
  } catch (const RegisterError& e) {
    const std::string text = e.what();
    EXPECT_EQ(e.kind(), RegisterError::Kind::Open);
    EXPECT_NE(text.find("postgres://storno@127.0.0.1:"), std::string::npos) << text;
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
  }
  EXPECT_FALSE(std::filesystem::exists("Postgres:"));
}
