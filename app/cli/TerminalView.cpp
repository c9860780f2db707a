/*
 * Implements the desk view for a terminal. Boxes become text lines on the output or error stream.
 * Questions are answered first from the preset answers, then by a line read from input when input
 * is a terminal, and otherwise as declined. Text arrives in cp1251 with "\r" breaks; WriteText
 * turns the breaks into newlines and converts to UTF-8 once per call. Setters only store what the
 * form hands over, so the command can print the memo, plan and ports afterwards.
 */
#include "app/cli/TerminalView.h"

#include <algorithm>

#include "platform/Cp1251.h"
#include "refund/TextUtil.h"

namespace {

// The answer of a declined choice: Cancel when offered, else No, else OK.
int DeclinedChoice(const std::vector<TMsgDlgBtn>& buttons) {
  // Example: buttons Yes and No give No's result. A list with none of Cancel, No or OK gives
  // mrCancel.
  for (TMsgDlgBtn wanted : {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK})
    for (TMsgDlgBtn b : buttons)
      if (b == wanted) return ModalResultOf(b);
  return mrCancel;
}

bool IsYes(const std::string& utf8) {
  // The answer is compared after trimming and lower-casing, so " YES " counts. The Cyrillic
  // answers are listed in both cases.
  const std::string a = LowerAscii(TrimText(utf8));
  return a == "y" || a == "yes" || a == "\xD0\xB4" /* д */ || a == "\xD0\xB4\xD0\xB0" /* да */ ||
         a == "\xD0\x94" || a == "\xD0\x94\xD0\xB0";
}

}  // namespace

TTerminalView::TTerminalView(TAnswers answers, std::FILE* out, std::FILE* err, std::FILE* in)
    : answers_(std::move(answers)), out_(out), err_(err), in_(in) {}

std::string TTerminalView::PortComboText() {
  // No index set yet (-1), or one past the list, gives an empty name.
  if (portIndex_ < 0 || portIndex_ >= static_cast<int>(ports_.size())) return "";
  return ports_[static_cast<size_t>(portIndex_)];
}

void TTerminalView::SetStatusPanel(int panel, const std::string& text) {
  // Only panels 1 to 3 are kept; other numbers are dropped.
  if (panel >= 1 && panel <= 3) status_[panel - 1] = text;
}

void TTerminalView::WriteText(std::FILE* stream, const std::string& cp1251) {
  std::string lines;
  lines.reserve(cp1251.size() + 1);
  // Example: "a\r\nb\rc" becomes "a\nb\nc\n". A lone "\n" passes through unchanged.
  for (size_t i = 0; i < cp1251.size(); ++i) {
    if (cp1251[i] == '\r') {
      lines += '\n';
      if (i + 1 < cp1251.size() && cp1251[i + 1] == '\n') ++i;
    } else {
      lines += cp1251[i];
    }
  }
  // An empty text still writes one empty line.
  if (lines.empty() || lines.back() != '\n') lines += '\n';
  const std::string utf8 = platform::Cp1251ToUtf8(lines);
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  // Each write is flushed so output and error lines appear in the order written.
  std::fflush(stream);
}

void TTerminalView::ShowError(const std::string& text) {
  // The count lets the ports command tell a failed discovery from an empty list.
  ++errorsShown_;
  WriteText(err_, text);
}

void TTerminalView::ShowInfo(const std::string& text) {
  WriteText(out_, text);
}

// Asks on the terminal; empty when input is not a terminal or has ended.
std::optional<std::string> TTerminalView::AskLine(const std::string& question) {
  if (!answers_.Interactive || in_ == nullptr) return std::nullopt;
  WriteText(out_, question);
  std::string line;
  // Reads raw bytes up to the newline; a last line without one is still returned.
  for (int c = std::fgetc(in_); c != EOF && c != '\n'; c = std::fgetc(in_))
    line += static_cast<char>(c);
  // Input that ended before any byte counts as no answer.
  if (line.empty() && std::feof(in_)) return std::nullopt;
  return line;
}

TModalResult TTerminalView::ConfirmYesNo(const std::string& text) {
  // --yes answers without asking. With no answer and no terminal, the result is mrNo.
  if (answers_.YesToAll) return mrYes;
  const auto answer = AskLine(text + "\r" + platform::Cp("[да/не] (y/n):"));
  return answer && IsYes(*answer) ? mrYes : mrNo;
}

TModalResult TTerminalView::ConfirmYesNoDefaultNo(const std::string& text) {
  const auto answer = AskLine(text + "\r" + platform::Cp("[да/НЕ] (y/N):"));
  return answer && IsYes(*answer) ? mrYes : mrNo;
}

bool TTerminalView::InputQuery(const std::string& caption, const std::string& prompt,
                               std::string& value) {
  // A --credit-note text is already cp1251 and is used untrimmed; a typed one is trimmed and
  // converted.
  if (answers_.InputText) {
    value = *answers_.InputText;
    return true;
  }
  const auto answer = AskLine(caption + "\r" + prompt + ":");
  if (!answer) return false;
  value = platform::Utf8ToCp1251(TrimText(*answer));
  return true;
}

int TTerminalView::MessageDlgWithCaptions(const std::string& message, TMsgDlgType,
                                          const std::vector<TMsgDlgBtn>& buttons,
                                          const std::vector<std::string>& captions,
                                          const TChoiceButtons& look) {
  // A --reason answer is returned as given, whatever buttons are offered.
  if (answers_.Choice) return *answers_.Choice;
  // A disabled button is not offered on the terminal; the others keep their numbers.
  std::string question = message;
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (std::find(look.Disabled.begin(), look.Disabled.end(), buttons[i]) != look.Disabled.end())
      continue;
    const bool captioned = i < captions.size() && !TrimText(captions[i]).empty();
    question += "\r  " + std::to_string(i + 1) + ") " + (captioned ? captions[i] : "");
  }
  const auto answer = AskLine(question + "\r" + platform::Cp("Изберете (номер):"));
  if (answer) {
    // Example: buttons Yes, No and Cancel with No disabled show 1) and 3). Typing 2 is declined
    // and gives Cancel's result, as does an out-of-range number or a non-number.
    const auto n = ParseWhole64(TrimText(*answer));
    if (n && *n >= 1 && *n <= static_cast<int64_t>(buttons.size())) {
      const TMsgDlgBtn chosen = buttons[static_cast<size_t>(*n - 1)];
      if (std::find(look.Disabled.begin(), look.Disabled.end(), chosen) == look.Disabled.end())
        return ModalResultOf(chosen);
    }
  }
  return DeclinedChoice(buttons);
}
