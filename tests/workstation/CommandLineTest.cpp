/*
 * Checks ParseCommandLine on its own, with no device or window. No arguments choose the window
 * command, and each command takes its own options. A refund's --items list parses to article
 * numbers with quantities in thousandths. Every misuse gives Ok false and a non-empty error text.
 */
#include <gtest/gtest.h>

#include "app/cli/CommandLine.h"

namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, AcceptsTheCommandsWithTheirOptions) {
  // An empty argument list is the window command, not an error.
  auto p = ParseCommandLine({});
  ASSERT_TRUE(p.Ok);
  EXPECT_EQ(p.Line.Command, TCommand::cmdWindow);

  // The port and reason are normalised: "com7" is stored as "COM7", and reason "r" as 'R'.
  p = ParseCommandLine({"--port", "com7", "--demo", "refund", "12", "--reason", "r",
                        "--credit-note", "900", "--yes", "--again"});
  ASSERT_TRUE(p.Ok) << p.Error;
  EXPECT_EQ(p.Line.Command, TCommand::cmdRefund);
  EXPECT_EQ(p.Line.PortName, "COM7");
  EXPECT_TRUE(p.Line.Demo);
  EXPECT_EQ(p.Line.RecieptNoText, "12");
  EXPECT_EQ(p.Line.Reason, 'R');
  EXPECT_EQ(p.Line.CreditNote, "900");
  EXPECT_TRUE(p.Line.Yes);
  EXPECT_TRUE(p.Line.Again);
  EXPECT_FALSE(ParseCommandLine({"refund", "12", "--yes"}).Line.Again);  // --yes is not --again

  // N is the field's text, whatever it holds: the window's validation judges it, not the parser.
  for (const std::string n : {"0", "-5", "abc", "", " 12", "12 "}) {
    p = ParseCommandLine({"search", n});
    ASSERT_TRUE(p.Ok) << n;
    EXPECT_EQ(p.Line.RecieptNoText, n);
  }
  EXPECT_EQ(ParseCommandLine({"ports"}).Line.Command, TCommand::cmdPorts);
  EXPECT_EQ(ParseCommandLine({"--demo", "test"}).Line.Command, TCommand::cmdTest);
  EXPECT_EQ(ParseCommandLine({"--version"}).Line.Command, TCommand::cmdVersion);
  p = ParseCommandLine({"history"});
  EXPECT_EQ(p.Line.Command, TCommand::cmdHistory);
  EXPECT_EQ(p.Line.RecieptNoText, "");
  EXPECT_EQ(ParseCommandLine({"history", "1001"}).Line.RecieptNoText, "1001");
}

TEST(CommandLine, TheItemsOfAPartialRefund) {
  // Each item is a number, optionally followed by ":quantity" with the quantity kept in
  // thousandths. Here 3:2 gives 2000, 4:0.5 gives 500 and 5:0.125 gives 125. A bare number gives
  // 0, and "07" reads as article 7.
  auto p = ParseCommandLine({"refund", "12", "--items", "1,3:2,4:0.5,5:0.125,07"});
  ASSERT_TRUE(p.Ok) << p.Error;
  EXPECT_EQ(p.Line.Items,
            (std::vector<TRefundItem>{{1, 0}, {3, 2000}, {4, 500}, {5, 125}, {7, 0}}));
  EXPECT_TRUE(ParseCommandLine({"refund", "12"}).Line.Items.empty());

  // Each of these is refused, and its error names --items. They cover empty items, zero or signed
  // numbers, a zero quantity, more than three decimals, exponents, other separators, a repeated
  // article ("1,1" and "1,1:2"), and ten-digit values.
  for (const std::string list :
       {"",      ",",     "1,",  ",1",      "1,,2", "0",     "-1",         "+1",
        "a",     "1:",    "1:0", "1:0.000", "1:2.", "1:.5",  "1:1.2345",   "1:-1",
        "1:1e3", "1:2:3", "1;2", "1 2",     "1,1",  "1,1:2", "1234567890", "1:1234567890"}) {
    p = ParseCommandLine({"refund", "12", "--items", list});
    EXPECT_FALSE(p.Ok) << list;
    EXPECT_NE(p.Error.find("--items"), std::string::npos) << p.Error;
  }
  // --items must appear once, must have a value, and belongs only to refund.
  EXPECT_FALSE(ParseCommandLine({"refund", "12", "--items", "1", "--items", "2"}).Ok);
  EXPECT_FALSE(ParseCommandLine({"refund", "12", "--items"}).Ok);
  EXPECT_FALSE(ParseCommandLine({"search", "12", "--items", "1"}).Ok);
}

TEST(CommandLine, RejectsMisuse) {
  // --port takes only COM followed by digits and must come before the command. Ports takes no
  // argument. --yes and --again are refused outside refund.
  const std::vector<Args> misuse = {
      {"frobnicate"},
      {"search"},
      {"refund"},
      {"--port"},
      {"--port", "/dev/ttyS0", "test"},
      {"--port", "COM", "test"},
      {"--port", "COM1x", "test"},
      {"refund", "5", "--reason"},
      {"refund", "5", "--reason", "X"},
      {"refund", "5", "--credit-note"},
      {"refund", "5", "--bogus"},
      {"search", "5", "--yes"},    // answers belong to refund
      {"test", "--port", "COM2"},  // --port goes before the command
      {"ports", "extra"},
      {"history", "5", "--again"},
      {"search", "5", "--again"},
  };
  for (const Args& args : misuse) {
    const auto p = ParseCommandLine(args);
    // The first argument labels the failing case.
    EXPECT_FALSE(p.Ok) << args.front();
    EXPECT_FALSE(p.Error.empty());
  }
}

}  // namespace
