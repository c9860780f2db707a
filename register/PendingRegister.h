#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "register/PendingFile.h"
#include "register/RefundRegister.h"

namespace refreg {

// A store with a local file of the updates it could not take while the server was out of reach.
//
// Once the refund receipt is open the printer must not be left holding it: an Update of an
// attempt past Started that fails for a lost connection is kept in the file (durably) and the
// call returns as if recorded. Before that point nothing is kept aside: a Begin, or an Update of
// a Started attempt, throws as the store does, so that a refund that cannot be recorded is not
// printed.
//
// Before every call, and when made, the kept updates are written to the store in order and
// leave the file as they are taken. While some are still kept, every later update is kept after
// them (the store takes them in order) and the reads show them over the store's rows. An update
// that the store refuses for good (not for the connection) goes to "<file>.refused" instead of
// blocking the ones after it.
class PendingRegister final : public RefundRegister {
 public:
  // Reads the file (RegisterError(Open) when damaged) and tries to write its updates.
  PendingRegister(std::unique_ptr<RefundRegister> store, const std::string& pendingPath);

  int64_t Begin(RefundAttempt& a) override;
  void Update(const RefundAttempt& a) override;
  std::optional<RefundAttempt> LastClosed(const std::string& receiptFmin,
                                          int32_t receiptNo) override;
  std::vector<RefundAttempt> Unfinished(const std::string& printerFmin) override;
  std::vector<RefundAttempt> History(std::optional<int32_t> receiptNo) override;
  // Requests are the server's alone: they are never kept aside.
  RequestClaim ClaimRequest(const RefundRequest& request) override;
  void FinishRequest(const std::string& requestId, RequestState state, int32_t status,
                     const std::string& response, int64_t attemptId) override;
  std::optional<RefundRequest> FindRequest(const std::string& requestId) override;
  int ReleaseRunningRequests(const std::string& host) override;
  std::string RegisterId() override;
  std::string Describe() const override;

  // Some updates wait in the file for the store.
  bool HasPending() const;

 private:
  void TryFlush();
  void Flush();
  void Keep(const RefundAttempt& a);
  std::vector<RefundAttempt> Overlaid(std::vector<RefundAttempt> rows,
                                      const std::function<bool(const RefundAttempt&)>& keep) const;

  mutable std::mutex mutex_;
  std::unique_ptr<RefundRegister> store_;
  PendingFile file_;
  std::vector<RefundAttempt> pending_;
};

}  // namespace refreg
