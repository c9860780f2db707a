#pragma once

#include <optional>
#include <string>

#include "register/RefundRequest.h"
#include "register/SqliteConnection.h"

namespace refreg {

// The refund requests in the SQLite file: the statements, prepared once. The caller holds the
// connection's lock.
class SqliteRequests {
 public:
  SqliteRequests(SqliteConnection& conn, TransactionStatements& transactions);

  RequestClaim Claim(const RefundRequest& request);
  void Finish(const std::string& requestId, RequestState state, int32_t status,
              const std::string& response, int64_t attemptId);
  std::optional<RefundRequest> Find(const std::string& requestId);
  int ReleaseRunning(const std::string& host);

 private:
  SqliteConnection& conn_;
  TransactionStatements& transactions_;
  Statement insert_, retake_, finish_, find_, release_;
};

}  // namespace refreg
