#include "register/PendingRegister.h"

#include <algorithm>
#include <optional>

#include "register/LocalTimeText.h"

namespace refreg {

namespace {

using Kind = RegisterError::Kind;

// The store may take the update later: the server is out of reach, or another program holds the
// file's lock.
bool MayPassLater(const RegisterError& e) {
  return e.ConnectionLost() || e.kind() == Kind::Busy;
}

bool ById(const RefundAttempt& a, const RefundAttempt& b) {
  return a.Id < b.Id;
}

}  // namespace

PendingRegister::PendingRegister(std::unique_ptr<RefundRegister> store,
                                 const std::string& pendingPath)
    : store_(std::move(store)), file_(pendingPath), pending_(file_.Load()) {
  TryFlush();
}

// Writes the kept updates in order until the store fails for the connection; throws that failure
// when some are still kept.
void PendingRegister::Flush() {
  if (pending_.empty()) return;
  std::vector<RefundAttempt> refused;
  std::optional<RegisterError> stop;
  size_t taken = 0;
  for (; taken < pending_.size(); ++taken) {
    try {
      store_->Update(pending_[taken]);
    } catch (const RegisterError& e) {
      if (MayPassLater(e)) {
        stop = e;
        break;
      }
      refused.push_back(pending_[taken]);
    }
  }
  if (taken > 0) {
    // Set aside before the rewrite: a crash in between leaves a refused update in both files,
    // which the next flush refuses again, rather than in neither.
    file_.SetAside(refused);
    std::vector<RefundAttempt> rest(pending_.begin() + static_cast<std::ptrdiff_t>(taken),
                                    pending_.end());
    file_.Replace(rest);
    pending_ = std::move(rest);
  }
  if (stop) throw *stop;
}

void PendingRegister::TryFlush() {
  try {
    Flush();
  } catch (const RegisterError& e) {
    if (!MayPassLater(e)) throw;
  }
}

void PendingRegister::Keep(const RefundAttempt& a) {
  RefundAttempt kept = a;
  // The end as this desk saw it; the store sets its own when it takes the update.
  if (IsEnded(kept.State) && kept.EndedAt.empty()) kept.EndedAt = NowLocalTimeText();
  file_.Append(kept);
  pending_.push_back(std::move(kept));
}

int64_t PendingRegister::Begin(RefundAttempt& a) {
  std::lock_guard lock(mutex_);
  Flush();
  return store_->Begin(a);
}

void PendingRegister::Update(const RefundAttempt& a) {
  std::lock_guard lock(mutex_);
  try {
    Flush();
    store_->Update(a);
    return;
  } catch (const RegisterError& e) {
    if (!e.ConnectionLost() || a.State == AttemptState::Started) throw;
  }
  Keep(a);
}

std::vector<RefundAttempt> PendingRegister::Overlaid(
    std::vector<RefundAttempt> rows, const std::function<bool(const RefundAttempt&)>& keep) const {
  for (const RefundAttempt& p : pending_) {
    const auto same = std::find_if(rows.begin(), rows.end(),
                                   [&](const RefundAttempt& row) { return row.Id == p.Id; });
    if (same != rows.end()) {
      *same = p;
    } else {
      rows.push_back(p);
    }
  }
  std::erase_if(rows, [&](const RefundAttempt& row) { return !keep(row); });
  return rows;
}

std::optional<RefundAttempt> PendingRegister::LastClosed(const std::string& receiptFmin,
                                                         int32_t receiptNo) {
  std::lock_guard lock(mutex_);
  TryFlush();
  std::vector<RefundAttempt> rows;
  if (auto stored = store_->LastClosed(receiptFmin, receiptNo)) rows.push_back(*stored);
  rows = Overlaid(std::move(rows), [&](const RefundAttempt& a) {
    return a.ReceiptFmin == receiptFmin && a.ReceiptNo == receiptNo &&
           a.State == AttemptState::Closed;
  });
  if (rows.empty()) return std::nullopt;
  return *std::max_element(rows.begin(), rows.end(), ById);
}

std::vector<RefundAttempt> PendingRegister::Unfinished(const std::string& printerFmin) {
  std::lock_guard lock(mutex_);
  TryFlush();
  auto rows = Overlaid(store_->Unfinished(printerFmin), [&](const RefundAttempt& a) {
    return a.PrinterFmin == printerFmin && IsUnfinished(a.State);
  });
  std::sort(rows.begin(), rows.end(), ById);
  return rows;
}

std::vector<RefundAttempt> PendingRegister::History(std::optional<int32_t> receiptNo) {
  std::lock_guard lock(mutex_);
  TryFlush();
  auto rows = Overlaid(store_->History(receiptNo), [&](const RefundAttempt& a) {
    return !receiptNo || a.ReceiptNo == *receiptNo;
  });
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return ById(b, a); });
  return rows;
}

RequestClaim PendingRegister::ClaimRequest(const RefundRequest& request) {
  std::lock_guard lock(mutex_);
  TryFlush();
  return store_->ClaimRequest(request);
}

void PendingRegister::FinishRequest(const std::string& requestId, RequestState state,
                                    int32_t status, const std::string& response,
                                    int64_t attemptId) {
  std::lock_guard lock(mutex_);
  TryFlush();
  store_->FinishRequest(requestId, state, status, response, attemptId);
}

std::optional<RefundRequest> PendingRegister::FindRequest(const std::string& requestId) {
  std::lock_guard lock(mutex_);
  return store_->FindRequest(requestId);
}

int PendingRegister::ReleaseRunningRequests(const std::string& host) {
  std::lock_guard lock(mutex_);
  return store_->ReleaseRunningRequests(host);
}

std::string PendingRegister::RegisterId() {
  // Read once by the store at its open: no call to the server.
  return store_->RegisterId();
}

std::string PendingRegister::Describe() const {
  return store_->Describe();
}

bool PendingRegister::HasPending() const {
  std::lock_guard lock(mutex_);
  return !pending_.empty();
}

}  // namespace refreg
