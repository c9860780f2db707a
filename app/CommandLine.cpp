/*
 * Parses the argument list into a TParsedCommandLine in three passes that must run in this order:
 * global options up to the first other word, then one command word with its argument, then the
 * options of refund. One Parser object holds the arguments by reference and a cursor shared by the
 * passes, and each pass moves it on. The first failing pass stores its message, stops the later
 * ones and leaves Ok false. UsageText gives the help text for the same grammar.
 */
#include "app/CommandLine.h"

#include <cctype>

namespace {

// True for "COM" in any case followed only by digits: the length limits 4 to 8 allow 1 to 5
// digits, so "com3" passes while "COM" and "COMX1" fail.
bool IsComName(const std::string& name) {
  if (name.size() < 4 || name.size() > 8) return false;
  for (size_t i = 3; i < name.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return (name[0] == 'C' || name[0] == 'c') && (name[1] == 'O' || name[1] == 'o') &&
         (name[2] == 'M' || name[2] == 'm');
}

// Takes its argument by value and returns the changed copy; the cast to unsigned char keeps
// std::toupper defined for bytes above 127.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

class Parser {
 public:
  explicit Parser(const std::vector<std::string>& args) : args_(args) {}

  // The || chain stops at the first pass that fails, so a later pass never sees a cursor left
  // behind by a failed one; Ok is set only when all three pass.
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
  bool Fail(const std::string& error) {
    error_ = error;
    return false;
  }
  bool AtEnd() const { return pos_ >= args_.size(); }
  // No bounds check here: every caller tests AtEnd first.
  const std::string& Next() { return args_[pos_++]; }

  // --port and --demo, before the command.
  bool Globals(TCommandLine& line) {
    // Stops at the first word that is not a global option and leaves it unread for Command.
    // "--demo --port com3 test" gives Demo, "COM3" and stops at "test"; a global option after the
    // command is refused later by Options.
    while (!AtEnd()) {
      const std::string& arg = args_[pos_];
      if (arg == "--demo") {
        line.Demo = true;
      } else if (arg == "--port") {
        // Steps onto the value; the shared ++pos_ at the end of the loop then steps past it.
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
    } else if (word == "history") {
      line.Command = TCommand::cmdHistory;
      // The number is optional, and whatever word follows is taken as it, even one starting with
      // "--".
      if (!AtEnd()) line.RecieptNoText = Next();
    } else {
      return Fail("unknown command or option: " + word);
    }
    return true;
  }

  // The answers of refund, after its N.
  bool Options(TCommandLine& line) {
    while (!AtEnd()) {
      const std::string& arg = Next();
      // Any word left after a command other than refund is an error, which also covers commands
      // that take no options.
      if (line.Command != TCommand::cmdRefund) return Fail("unexpected argument: " + arg);
      if (arg == "--yes") {
        line.Yes = true;
      } else if (arg == "--again") {
        line.Again = true;
      } else if (arg == "--reason") {
        if (AtEnd()) return Fail("--reason needs O, R or T");
        // Upper lets "o", "r" and "t" through; a repeated --reason or --credit-note keeps the last
        // value.
        const std::string reason = Upper(Next());
        if (reason != "O" && reason != "R" && reason != "T")
          return Fail("--reason takes O, R or T, not " + reason);
        line.Reason = reason[0];
      } else if (arg == "--credit-note") {
        if (AtEnd()) return Fail("--credit-note needs a number");
        // The credit note number is kept as text and not checked here.
        line.CreditNote = Next();
      } else {
        return Fail("unknown option of refund: " + arg);
      }
    }
    return true;
  }

  // Only a reference: the Parser must not outlive the vector, which ParseCommandLine keeps true by
  // using it as a temporary.
  const std::vector<std::string>& args_;
  size_t pos_ = 0;
  std::string error_;
};

}  // namespace

TParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  return Parser(args).Run();
}

// The exit statuses listed here are text only; nothing in this file returns them.
std::string UsageText() {
  return "usage: storno [--port COMn] [--demo] [COMMAND]\n"
         "  (no command)          open the main window\n"
         "  ports                 the discovered port names, one a line\n"
         "  test                  the printer test\n"
         "  search N              the receipt search; prints the receipt text\n"
         "  refund N [--reason O|R|T] [--credit-note NUMBER] [--yes] [--again]\n"
         "                        a search for N, then the refund of it\n"
         "  history [N]           the refund register, newest first (only receipt N when given)\n"
         "  --version             the executable's name and version\n"
         "options:\n"
         "  --port COMn           use this port for this run instead of the settings file's\n"
         "  --demo                run against the built-in simulated fiscal device\n"
         "  --reason O|R|T        O operator error, R return, T change of the tax base\n"
         "  --credit-note NUMBER  the number of the new credit note (invoices)\n"
         "  --yes                 answer Yes to every Yes/No question\n"
         "  --again               refund again a receipt that was refunded already\n"
         "exit status: 0 done, 1 failed, 2 a question was declined, 64 misuse\n";
}
