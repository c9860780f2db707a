/*
 * Converts request states to the names stored in refund_request and back.
 */
#include "register/RefundRequest.h"

namespace refreg {

const char* RequestStateName(RequestState state) {
  switch (state) {
    case RequestState::Running:
      return "running";
    case RequestState::Done:
      return "done";
    case RequestState::Retry:
      return "retry";
  }
  // A value outside the enum is named "running".
  return "running";
}

// Only an exact match of a stored name yields a state.
std::optional<RequestState> RequestStateFromName(std::string_view name) {
  for (RequestState s : {RequestState::Running, RequestState::Done, RequestState::Retry})
    if (name == RequestStateName(s)) return s;
  return std::nullopt;
}

}  // namespace refreg
