#pragma once

#include <string>
#include <vector>

#include "register/RefundAttempt.h"

namespace refreg {

// The local file of register updates that the store has not taken yet, oldest first, one line
// each (AttemptText). Every change is on disk (fsync, the folder too) when the call returns.
class PendingFile {
 public:
  explicit PendingFile(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }

  // The updates in the file; none when there is no file. A last line cut off by a crash is left
  // out (and the file rewritten without it); any other damage throws RegisterError(Open) and
  // leaves the file as it is.
  std::vector<RefundAttempt> Load() const;

  // Adds one update at the end. Throws RegisterError(Write) when it cannot be made durable.
  void Append(const RefundAttempt& a) const;

  // Replaces the file's updates with `rest` (written beside it, then renamed over it); no rest
  // removes the file. Throws RegisterError(Write).
  void Replace(const std::vector<RefundAttempt>& rest) const;

  // Keeps updates that the store refused for good in "<path>.refused", for a person to look at:
  // they are never tried again, and never lost. Throws RegisterError(Write).
  void SetAside(const std::vector<RefundAttempt>& refused) const;

 private:
  std::string path_;
};

}  // namespace refreg
