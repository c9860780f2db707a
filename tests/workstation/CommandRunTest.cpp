// The command-line front end: exit statuses, outputs, and what a command run leaves behind.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>

#include "FormFixture.h"
#include "TempStreams.h"
#include "app/StornoMain.h"
#include "app/cli/CommandRun.h"

namespace {

class CommandRunTest : public FormFixture {
 protected:
  // Parses the arguments (the parse must succeed) and runs the command with the fixture's
  // executable path. Every run gets fresh streams, so Out() and Err() show only the latest
  // command.
  int Run(const std::vector<std::string>& args) {
    const auto parsed = ParseCommandLine(args);
    EXPECT_TRUE(parsed.Ok) << parsed.Error;
    TStartOptions options;
    options.ExePath = exePath_;
    options.PortName = parsed.Line.PortName;
    s_ = std::make_unique<Streams>();
    return RunCommand(parsed.Line, options, s_->out.get(), s_->err.get(), s_->in.get());
  }
  std::string Out() const { return Streams::Contents(s_->out.get()); }
  std::string Err() const { return Streams::Contents(s_->err.get()); }
  std::unique_ptr<Streams> s_;
};

TEST_F(CommandRunTest, ExitStatusesAndOutputs) {
  // Status 0 is success. Status 1 writes "Грешка" and then the reason to the error stream. Status
  // 2 means a refund stopped at a question the arguments did not answer.
  EXPECT_EQ(Run({"search", "1001"}), 0);
  EXPECT_NE(Out().find("ФИСКАЛЕН БОН\n"), std::string::npos);  // the pane, as UTF-8
  EXPECT_EQ(Err(), "");

  // An invalid receipt number fails before any output is written.
  EXPECT_EQ(Run({"search", "abc"}), 1);
  EXPECT_EQ(Err(), "Грешка\nНевалиден номер на касова бележка\n");
  EXPECT_EQ(Out(), "");

  EXPECT_EQ(Run({"search", "4242"}), 1);  // not in the journal
  EXPECT_NE(Err().find("Грешка\n"), std::string::npos);

  // A refund without a reason stops at the reason question; one paid by card without --yes
  // stops at the cash-only question.
  EXPECT_EQ(Run({"refund", "1001"}), 2);
  // Receipt 1002 with a reason, but without --yes, stops at the cash-only question.
  EXPECT_EQ(Run({"refund", "1002", "--reason", "R"}), 2);
  // Receipt 1009 gets past --yes but still stops without a credit-note number. Given one that is
  // not a number, it fails with status 1.
  EXPECT_EQ(Run({"refund", "1009", "--reason", "R", "--yes"}), 2);  // no credit-note number
  EXPECT_EQ(Run({"refund", "1009", "--reason", "R", "--credit-note", "x"}), 1);
  EXPECT_EQ(Err(), "Грешка\nНевалиден номер на фактура\n");
  EXPECT_EQ(Run({"refund", "1010", "--reason", "R"}), 1);

  // The first listed port is COM12.
  EXPECT_EQ(Run({"ports"}), 0);
  EXPECT_EQ(Out().substr(0, 6), "COM12\n");
}

// The refund plan is printed after the receipt text in the same output. Each plan line is searched
// for from the plan's position on, so the receipt's own lines cannot satisfy it.
TEST_F(CommandRunTest, ASearchPrintsTheRefundPlanUnderTheReceipt) {
  EXPECT_EQ(Run({"search", "1004"}), 0);
  const std::string out = Out();
  const size_t receipt = out.find("ФИСКАЛЕН БОН\n");
  const size_t plan = out.find("REFUND PLAN\n");
  ASSERT_NE(receipt, std::string::npos);
  ASSERT_NE(plan, std::string::npos);
  EXPECT_LT(receipt, plan);
  // In the last expected line, leva are converted at 1.95583 BGN per euro, and the receipt's
  // original BGN total is quoted.
  for (const char* line :
       {"  3.000 x 0.66                1.98 Б\n", "TOTAL                       4.54 EUR\n",
        "paid back in cash: 4.54 EUR\n",
        "converted from leva at 1.95583 BGN = 1 EUR; receipt total 8.90 BGN\n"})
    EXPECT_NE(out.find(line, plan), std::string::npos) << line << out;
}

// The settings file naming COM3 stays byte for byte the same after a run with --port COM12. The
// log shows start, search and close in order.
TEST_F(CommandRunTest, ACommandRunNeverWritesTheSettings) {
  TempDir::Write(dir_.File("storno.ini"), "[COMMUNICATION]\r\nCOMPORT=COM3\r\n");
  EXPECT_EQ(Run({"--port", "COM12", "search", "1001"}), 0);
  EXPECT_EQ(TempDir::Read(dir_.File("storno.ini")), "[COMMUNICATION]\r\nCOMPORT=COM3\r\n");
  EXPECT_TRUE(
      LogHasInOrder({"] started", "Serach for reciept: 1001", "Application closed", "**********"}));
}

// Runs StornoMain with these arguments; records whether and how the window runner was called.
struct MainRun {
  // Stays -1 only if StornoMain never returns a status.
  int status = -1;
  bool windowOpened = false;
  TStartOptions options;
};

// "storno" is added as the program name. The argv pointers point into args, which outlives the
// call.
MainRun RunMain(std::vector<std::string> args) {
  args.insert(args.begin(), "storno");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  MainRun run;
  // Stands in for the window: it records that it was called, and with which options, and returns
  // 0.
  run.status = StornoMain(static_cast<int>(argv.size()), argv.data(),
                          [&run](int, char**, const TStartOptions& options) {
                            run.windowOpened = true;
                            run.options = options;
                            return 0;
                          });
  return run;
}

// Restores a variable to its value at construction, or unsets it if it was absent then.
class EnvironmentGuard {
 public:
  explicit EnvironmentGuard(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v;
  }
  ~EnvironmentGuard() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(StornoMain, TheWindowNeedsADisplayAndMisuseIs64) {
  // STORNO_PORTS is guarded as well, so its value from before the test returns afterwards.
  EnvironmentGuard display("DISPLAY"), wayland("WAYLAND_DISPLAY"), ports("STORNO_PORTS");
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  // With neither DISPLAY nor WAYLAND_DISPLAY set, the window command exits with 1 and the runner
  // is never called.
  MainRun run = RunMain({});
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(run.windowOpened);

  // Misuse on the command line exits with 64, even with no display.
  EXPECT_EQ(RunMain({"frobnicate"}).status, 64);
  EXPECT_EQ(RunMain({"refund", "5", "--reason", "Z"}).status, 64);
  EXPECT_EQ(RunMain({"refund", "5", "--items", "1,,2"}).status, 64);

  ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
  // WAYLAND_DISPLAY alone is enough to open the window. An explicit port turns off writing the
  // settings and turns on the question on close.
  run = RunMain({"--port", "COM4"});
  EXPECT_TRUE(run.windowOpened);
  EXPECT_EQ(run.options.PortName, "COM4");
  EXPECT_FALSE(run.options.WriteSettings);
  EXPECT_TRUE(run.options.AskOnClose);

  // --demo supplies a COM port name of its own and writes no settings.
  run = RunMain({"--demo"});
  EXPECT_TRUE(run.windowOpened);
  EXPECT_TRUE(run.options.Demo);
  EXPECT_EQ(run.options.PortName.substr(0, 3), "COM");
  EXPECT_FALSE(run.options.WriteSettings);

  // Only a plain start, with no port and no demo, writes the settings.
  run = RunMain({});
  EXPECT_TRUE(run.windowOpened);
  EXPECT_TRUE(run.options.WriteSettings);
  EXPECT_TRUE(run.options.PortName.empty());
}

}  // namespace
