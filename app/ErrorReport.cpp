#include "app/ErrorReport.h"

#include "app/FileLogger.h"
#include "app/MainView.h"
#include "app/TextUtil.h"
#include "base/CustomMessages.h"
#include "base/StrResUnit.h"

void ReportError(const std::exception& e, const std::string& context, TMainView& view) {
  view.HideWait();
  const auto* userError = dynamic_cast<const EUserMsgError*>(&e);
  if (userError != nullptr && !TrimText(userError->UserMsg()).empty())
    view.ShowError(msgError + "\r" + userError->UserMsg());
  const std::string message = e.what();
  LogError(TrimText(context).empty() ? message : context + " " + message);
}
