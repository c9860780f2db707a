#include "app/ErrorReport.h"

#include "app/FileLogger.h"
#include "app/MainView.h"
#include "app/TextUtil.h"
#include "base/CustomMessages.h"
#include "base/StrResUnit.h"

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
