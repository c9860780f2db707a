#pragma once

namespace refreg {

// One step of the register's schema: version N is reached by running Sql on version N - 1, in
// one transaction. A later version appends a step; released steps never change. Each store has
// its own list in its own SQL dialect, numbered alike.
struct Migration {
  int Version;
  const char* Sql;
};

}  // namespace refreg
