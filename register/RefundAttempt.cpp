/*
 * Maps attempt states to the names the stores keep and back, and splits every state into
 * unfinished or ended.
 */
#include "register/RefundAttempt.h"

#include <array>
#include <utility>

namespace refreg {

namespace {

constexpr std::array<std::pair<AttemptState, const char*>, 7> kNames{{
    {AttemptState::Started, "started"},
    {AttemptState::Opened, "opened"},
    {AttemptState::Paid, "paid"},
    {AttemptState::Closed, "closed"},
    {AttemptState::Cancelled, "cancelled"},
    {AttemptState::Failed, "failed"},
    {AttemptState::InDoubt, "in doubt"},
}};

}  // namespace

const char* StateName(AttemptState state) {
  for (const auto& [s, name] : kNames) {
    if (s == state) return name;
  }
  // Reached only for a value outside kNames.
  return "";
}

std::optional<AttemptState> StateFromName(std::string_view name) {
  for (const auto& [s, text] : kNames) {
    if (name == text) return s;
  }
  // Matching is exact; "In doubt" or "in_doubt" gives nullopt.
  return std::nullopt;
}

bool IsUnfinished(AttemptState state) {
  return state == AttemptState::Started || state == AttemptState::Opened ||
         state == AttemptState::Paid || state == AttemptState::InDoubt;
}

// Ended is the complement, so each state is exactly one of the two.
bool IsEnded(AttemptState state) {
  return !IsUnfinished(state);
}

}  // namespace refreg
