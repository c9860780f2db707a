/*
 * Checks ReportError. Every error is logged as an [ERROR] line of context plus technical text, in
 * call order. Only a user error with non-blank operator text reaches the view, headed by "Грешка".
 * The wait shown before is closed.
 */
#include <gtest/gtest.h>

#include "ScriptedView.h"
#include "app/desk/ErrorReport.h"
#include "base/CustomMessages.h"
#include "base/FileLogger.h"
#include "base/UConstUnit.h"
#include "common/TempDir.h"
#include "platform/Cp1251.h"

namespace {

using platform::Cp;

TEST(ReportError, ShowsTheOperatorTextAndLogsTheTechnicalOne) {
  TempDir dir;
  // An empty file stands in as the executable, so the log is read from the Log folder beside it.
  // The logger is shut down first.
  TempDir::Write(dir.File("storno"), "");
  AppExePath = dir.File("storno");
  ShutdownLogger();

  ScriptedView view;
  view.ShowWait("");
  ReportError(EUserMsgError(Cp("Няма хартия"), "paper out"), "Do strono failed: ", view);
  ReportError(EUserMsgError(" \r ", "blank operator text"), "Ctx: ", view);
  ReportError(std::runtime_error("plain"), "", view);
  ReportError(EAbort("silent"), "  ", view);

  // A depth of 0 means the wait shown above was closed.
  EXPECT_EQ(view.waitDepth, 0);
  ASSERT_EQ(view.errors.size(), 1u);
  EXPECT_EQ(view.errors[0], Cp("Грешка") + "\r" + Cp("Няма хартия"));

  const std::string log = TempDir::Read(dir.File("Log/storno_Log.txt"));
  // The context is joined to the technical text as given: "failed: " plus a space gives two
  // spaces. A blank context adds nothing.
  const auto pos1 = log.find("[ERROR]Do strono failed:  paper out\r\n");
  const auto pos2 = log.find("[ERROR]Ctx:  blank operator text\r\n");
  const auto pos3 = log.find("[ERROR]plain\r\n");
  const auto pos4 = log.find("[ERROR]silent\r\n");
  EXPECT_NE(pos1, std::string::npos) << log;
  EXPECT_LT(pos1, pos2);
  EXPECT_LT(pos2, pos3);
  EXPECT_LT(pos3, pos4);
  EXPECT_NE(pos4, std::string::npos);
  ShutdownLogger();
  AppExePath.clear();
}

}  // namespace
