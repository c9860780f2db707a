#pragma once

#include <optional>
#include <string>

#include "register/PgConnection.h"
#include "register/RefundRequest.h"

namespace refreg {

// The refund requests on the server. The caller holds the connection's lock; Claim, Finish and
// ReleaseRunning run in a transaction of their own.
RequestClaim PgClaimRequest(PgConnection& conn, const RefundRequest& request);
void PgFinishRequest(PgConnection& conn, const std::string& requestId, RequestState state,
                     int32_t status, const std::string& response, int64_t attemptId);
std::optional<RefundRequest> PgFindRequest(PgConnection& conn, const std::string& requestId);
int PgReleaseRunningRequests(PgConnection& conn, const std::string& host);

}  // namespace refreg
