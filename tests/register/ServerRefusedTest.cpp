// The Windows build keeps its register in SQLite only: a server location is refused, with the
// reason and without the password, and never taken for a file name.
#include <gtest/gtest.h>

#include <filesystem>

#include "register/OpenRegister.h"

using namespace refreg;

TEST(ServerRefused, AServerLocationIsRefusedWithTheReason) {
  for (const char* uri : {"postgresql://storno:secret@127.0.0.1:5432/db", "Postgres://h/db"}) {
    try {
      OpenRefundRegister(uri);
      ADD_FAILURE() << "opened " << uri;
    } catch (const RegisterError& e) {
      const std::string text = e.what();
      EXPECT_EQ(e.kind(), RegisterError::Kind::Open);
      EXPECT_NE(text.find("SQLite file only"), std::string::npos) << text;
      EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    }
  }
  EXPECT_FALSE(std::filesystem::exists("postgresql:"));
  EXPECT_FALSE(std::filesystem::exists("Postgres:"));
}
