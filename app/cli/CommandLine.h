#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/service/ServeOptions.h"
#include "refund/RefundItem.h"

enum class TCommand {
  cmdWindow,
  cmdPorts,
  cmdTest,
  cmdSearch,
  cmdRefund,
  cmdHistory,
  cmdSettle,
  cmdNewRegister,
  cmdServe,
  cmdVersion,
  cmdHelp
};

// What the command line asked for. Texts are as typed (UTF-8 from the terminal).
struct TCommandLine {
  TCommand Command = TCommand::cmdWindow;
  std::string PortName;  // --port, upper case; empty when not given
  bool Demo = false;
  std::string RecieptNoText;              // N of search and refund (and history), as typed
  std::optional<char> Reason;             // --reason: 'O', 'R' or 'T'
  std::optional<std::string> CreditNote;  // --credit-note
  bool Yes = false;                       // --yes
  bool Again = false;                     // --again: refund a receipt that was refunded already
  // settle: what the paper roll shows of the receipt's refund left in doubt (--printed: printed
  // and paid; --not-printed: no such refund).
  std::optional<bool> Printed;
  // --items: the articles to refund (no quantity: all that is left of it); none: everything.
  std::vector<TRefundItem> Items;
  // serve: where and how the service listens.
  TServeOptions Serve;
};

struct TParsedCommandLine {
  bool Ok = false;
  TCommandLine Line;
  std::string Error;  // why the command line is misused, when not Ok
};

// args are the arguments after the program name.
TParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The list of --items: article numbers separated by commas, each optionally followed by ':' and
// a quantity above zero with at most three decimals ("1,3:2", "2:0.5"), no article twice;
// nothing for any other text.
std::optional<std::vector<TRefundItem>> ParseItemList(const std::string& text);

std::string UsageText();
