/*
 * Turns the argument vector into a TCommandLine. Parser walks the arguments once with a single
 * cursor: global options first, then one command word, then that command's own options. The first
 * failure stops the walk and its message becomes the result's Error, with Ok left false. The
 * article list parser and the usage text sit beside it.
 */
#include "app/cli/CommandLine.h"

#include <cctype>

namespace {

// Accepts "COM" in any case followed by one to five digits: "com12" passes, while "COM" and the
// nine-character "COM123456" do not.
bool IsComName(const std::string& name) {
  if (name.size() < 4 || name.size() > 8) return false;
  for (size_t i = 3; i < name.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return (name[0] == 'C' || name[0] == 'c') && (name[1] == 'O' || name[1] == 'o') &&
         (name[2] == 'M' || name[2] == 'm');
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

class Parser {
 public:
  explicit Parser(const std::vector<std::string>& args) : args_(args) {}

  // Short-circuits, so a failed stage leaves the later ones unrun and error_ holds that stage's
  // message.
  TParsedCommandLine Run() {
    TParsedCommandLine result;
    if (!Globals(result.Line) || !Command(result.Line) || !Options(result.Line)) {
      result.Error = error_;
      return result;
    }
    result.Ok = true;
    return result;
  }

 private:
  // Returns false so a caller can write return Fail(...).
  bool Fail(const std::string& error) {
    error_ = error;
    return false;
  }
  bool AtEnd() const { return pos_ >= args_.size(); }
  // Callers test AtEnd first; Next reads and advances the cursor.
  const std::string& Next() { return args_[pos_++]; }

  // --port and --demo, before the command.
  bool Globals(TCommandLine& line) {
    while (!AtEnd()) {
      const std::string& arg = args_[pos_];
      if (arg == "--demo") {
        line.Demo = true;
      } else if (arg == "--port") {
        ++pos_;
        if (AtEnd()) return Fail("--port needs a port name (COMn)");
        if (!IsComName(args_[pos_])) return Fail("not a port name: " + args_[pos_]);
        line.PortName = Upper(args_[pos_]);
      } else {
        return true;
      }
      ++pos_;
    }
    return true;
  }

  bool Command(TCommandLine& line) {
    if (AtEnd()) return true;  // the window
    // The word is consumed; any later argument is left for Options.
    const std::string& word = Next();
    if (word == "--version") {
      line.Command = TCommand::cmdVersion;
    } else if (word == "--help" || word == "-h" || word == "help") {
      line.Command = TCommand::cmdHelp;
    } else if (word == "ports") {
      line.Command = TCommand::cmdPorts;
    } else if (word == "test") {
      line.Command = TCommand::cmdTest;
    } else if (word == "search" || word == "refund") {
      line.Command = word == "search" ? TCommand::cmdSearch : TCommand::cmdRefund;
      if (AtEnd()) return Fail(word + " needs a receipt number");
      line.RecieptNoText = Next();  // validated as the window validates the field
    } else if (word == "settle") {
      line.Command = TCommand::cmdSettle;
      if (AtEnd()) return Fail("settle needs a receipt number");
      line.RecieptNoText = Next();
    } else if (word == "new-register") {
      line.Command = TCommand::cmdNewRegister;
    } else if (word == "serve") {
      line.Command = TCommand::cmdServe;
    } else if (word == "history") {
      line.Command = TCommand::cmdHistory;
      // The receipt number of history is optional, so history with nothing after it is accepted.
      if (!AtEnd()) line.RecieptNoText = Next();
    } else {
      return Fail("unknown command or option: " + word);
    }
    return true;
  }

  // The options of serve: where it listens and what guards it.
  bool ServeOptions(TCommandLine& line) {
    TServeOptions& serve = line.Serve;
    while (!AtEnd()) {
      const std::string& arg = Next();
      std::string* target = arg == "--token-file" ? &serve.TokenFile
                            : arg == "--tls-cert" ? &serve.TlsCert
                            : arg == "--tls-key"  ? &serve.TlsKey
                                                  : nullptr;
      if (arg != "--listen" && target == nullptr) return Fail("unknown option of serve: " + arg);
      if (AtEnd() || args_[pos_].empty()) return Fail(arg + " needs a value");
      const std::string& value = Next();
      if (target != nullptr) {
        *target = value;
        continue;
      }
      const auto listen = ParseListen(value);
      if (!listen) return Fail("--listen takes ADDRESS:PORT (e.g. 127.0.0.1:8715), not " + value);
      serve.Address = listen->Address;
      serve.Port = listen->Port;
    }
    const std::string problem = ServeOptionsProblem(serve);
    // An empty problem text means accepted; otherwise Fail records it.
    return problem.empty() || Fail(problem);
  }

  // What the paper roll shows: exactly one of --printed and --not-printed.
  bool SettleOptions(TCommandLine& line) {
    while (!AtEnd()) {
      const std::string& arg = Next();
      if ((arg != "--printed" && arg != "--not-printed") || line.Printed)
        return Fail("settle takes --printed or --not-printed, once, not " + arg);
      line.Printed = arg == "--printed";
    }
    return line.Printed || Fail("settle needs --printed or --not-printed");
  }

  // The answers of refund, after its N.
  bool Options(TCommandLine& line) {
    if (line.Command == TCommand::cmdServe) return ServeOptions(line);
    if (line.Command == TCommand::cmdSettle) return SettleOptions(line);
    while (!AtEnd()) {
      const std::string& arg = Next();
      if (line.Command != TCommand::cmdRefund) return Fail("unexpected argument: " + arg);
      if (arg == "--yes") {
        line.Yes = true;
      } else if (arg == "--again") {
        line.Again = true;
      } else if (arg == "--reason") {
        if (AtEnd()) return Fail("--reason needs O, R or T");
        const std::string reason = Upper(Next());
        if (reason != "O" && reason != "R" && reason != "T")
          return Fail("--reason takes O, R or T, not " + reason);
        line.Reason = reason[0];
      } else if (arg == "--credit-note") {
        if (AtEnd()) return Fail("--credit-note needs a number");
        line.CreditNote = Next();
      } else if (arg == "--items") {
        if (AtEnd()) return Fail("--items needs a list of article numbers, e.g. 1,3:2");
        const std::string& list = Next();
        const auto items = ParseItemList(list);
        // A second --items is refused as well as a malformed list.
        if (!items || !line.Items.empty())
          return Fail(
              "--items takes article numbers, each with an optional :QUANTITY (up to "
              "three decimals), separated by commas, each article once and --items once, "
              "not " +
              list);
        line.Items = *items;
      } else {
        return Fail("unknown option of refund: " + arg);
      }
    }
    return true;
  }

  const std::vector<std::string>& args_;
  size_t pos_ = 0;
  std::string error_;
};

// Whole digits, no sign, below 10^9.
std::optional<int64_t> Whole(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  return std::stoll(text);
}

// A quantity above zero in thousandths: digits, optionally '.' and one to three decimals.
std::optional<int64_t> Quantity(const std::string& text) {
  const size_t point = text.find('.');
  // With no point, substr(0, npos) takes the whole text.
  const auto whole = Whole(text.substr(0, point));
  if (!whole) return std::nullopt;
  int64_t milli = *whole * 1000;
  if (point != std::string::npos) {
    const std::string decimals = text.substr(point + 1);
    const auto fraction = decimals.size() <= 3 ? Whole(decimals) : std::nullopt;
    if (!fraction) return std::nullopt;
    milli += *fraction * (decimals.size() == 1 ? 100 : decimals.size() == 2 ? 10 : 1);
  }
  if (milli <= 0) return std::nullopt;
  return milli;
}

}  // namespace

// Splits on commas; each entry is an article number of 1 or more with an optional ":QUANTITY".
// "1,3:2" gives article 1 with QuantityMilli left at its default and article 3 with 2000. Empty
// text, an empty entry as in "1," and a repeated article all fail the whole list.
std::optional<std::vector<TRefundItem>> ParseItemList(const std::string& text) {
  std::vector<TRefundItem> items;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    // When no comma is left, comma is npos and the substring runs to the end.
    const std::string entry = text.substr(start, comma - start);
    const size_t colon = entry.find(':');
    TRefundItem item;
    const auto number = Whole(entry.substr(0, colon));
    if (!number || *number < 1) return std::nullopt;
    item.Article = static_cast<int32_t>(*number);
    if (colon != std::string::npos) {
      const auto quantity = Quantity(entry.substr(colon + 1));
      if (!quantity) return std::nullopt;
      item.QuantityMilli = *quantity;
    }
    for (const TRefundItem& other : items)
      if (other.Article == item.Article) return std::nullopt;
    items.push_back(item);
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
}

TParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  return Parser(args).Run();
}

// The exit statuses listed here are the ones StornoMain documents.
std::string UsageText() {
  return "usage: storno [--port COMn] [--demo] [COMMAND]\n"
         "  (no command)          open the main window\n"
         "  ports                 the discovered port names, one a line\n"
         "  test                  the printer test\n"
         "  search N              the receipt search; prints the receipt text\n"
         "  refund N [--reason O|R|T] [--credit-note NUMBER] [--yes] [--again] [--items LIST]\n"
         "                        a search for N, then the refund of it\n"
         "  history [N]           the refund register, newest first (only receipt N when given)\n"
         "  settle N --printed|--not-printed\n"
         "                        records what the paper roll shows of receipt N's refund that "
         "was\n"
         "                        left in doubt: printed and paid, or not printed\n"
         "  new-register          starts a new, empty refund register where none is (move a\n"
         "                        damaged one aside first); the desk takes it as its register\n"
         "  serve [--listen ADDRESS:PORT] [--token-file FILE] [--tls-cert FILE --tls-key FILE]\n"
         "                        the refund service over HTTP/JSON (default 127.0.0.1:8715);\n"
         "                        another address than this machine's needs a token and TLS\n"
         "  --version             the executable's name and version\n"
         "options:\n"
         "  --port COMn           use this port for this run instead of the settings file's\n"
         "  --demo                run against the built-in simulated fiscal device\n"
         "  --reason O|R|T        O operator error, R return, T change of the tax base\n"
         "  --credit-note NUMBER  the number of the new credit note (invoices)\n"
         "  --yes                 answer Yes to every Yes/No question\n"
         "  --again               refund again a receipt that was refunded already\n"
         "  --items LIST          only these articles: their numbers as search shows them, each\n"
         "                        with an optional :QUANTITY, e.g. 1,3:2 (default: all that is\n"
         "                        still refundable)\n"
         "exit status: 0 done, 1 failed, 2 a question was declined, 64 misuse\n";
}
