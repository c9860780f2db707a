#include "app/desk/ErrorReport.h"

#include "app/desk/MainView.h"
#include "base/CustomMessages.h"
#include "base/FileLogger.h"
#include "base/StrResUnit.h"
#include "refund/TextUtil.h"

void ReportError(const std::exception& e, const std::string& context, TMainView& view) {
  view.HideWait();
  // The log line first: the box waits for the operator, who may leave it open for a long time
  // or never close it (the program killed, the machine switched off).
  const std::string message = e.what();
  LogError(TrimText(context).empty() ? message : context + " " + message);
  const auto* userError = dynamic_cast<const EUserMsgError*>(&e);
  if (userError != nullptr && !TrimText(userError->UserMsg()).empty())
    view.ShowError(msgError + "\r" + userError->UserMsg());
}
