/*
 * Simulates the fiscal printer behind a SimLine. OnReceived buffers bytes and passes each whole
 * request to Handle. Handle logs the request, applies any queued fault, replays the stored answer
 * for a repeated SEQ and CMD or else runs Execute, and sends the frame. Execute dispatches to the
 * command handlers, and StatusBytes turns the error and receipt flags they leave into six status
 * bytes. The setters and queries that tests use share all this state under mutex_.
 */
#include "devsim/PrinterSim.h"

namespace devsim {

PrinterSim::PrinterSim() {
  // Payment type 0 starts with 1000.00 in hundredths; the other seven slots start at zero.
  cash_[0] = 100000;
}

void PrinterSim::OnReceived(std::string_view bytes, SimLine& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Several frames that arrive in one chunk are handled in order under one lock, so a test setter
  // waits for the whole chunk.
  pending_.append(bytes);
  while (auto request = TakePrinterRequest(pending_)) Handle(*request, line);
}

void PrinterSim::Handle(const PrinterRequest& request, SimLine& line) {
  // This logging happens before the lost-line and fault checks, so Commands and Requests also list
  // frames the printer then ignores.
  commands_.push_back(request.cmd);
  requests_.push_back(request.data);
  if (StillLost()) return;  // nothing reaches the printer until the host comes back
  if (request.broken) {
    // A frame with a wrong length or check sum gets a bare NAK before any fault is taken, so it
    // uses up no fault count.
    line.Send("\x15");
    return;
  }
  std::optional<Fault> fault = TakeFault(request.cmd);
  // These two faults act before Execute, so the command does not run and last_ keeps the previous
  // answer.
  if (fault && (fault->kind == PrinterFault::kNak || fault->kind == PrinterFault::kSilence)) {
    if (fault->kind == PrinterFault::kNak) line.Send("\x15");
    return;
  }
  // SEQ in the high byte and CMD in the low byte form the repeat key. Only the single last answer
  // is kept, so a repeat of any older frame runs again.
  uint16_t key = static_cast<uint16_t>(request.seq << 8 | request.cmd);
  Answer answer;
  if (last_ && last_->first == key) {
    answer = last_->second;  // the host did not get our answer: the same again, not run twice
  } else {
    answer = Execute(request.cmd, request.data);
    last_ = std::make_pair(key, answer);
    if (commandHook_) commandHook_(request.cmd);
  }
  if (fault && fault->kind == PrinterFault::kAnswerLost) {
    // The command has run and last_ holds its answer, so when the host comes back and resends the
    // same frame, it gets the stored answer without a second run.
    lineLost_ = true;
    if (hostWatch_) hostWatch_->Restart();
    return;
  }
  if (fault) {
    line.Send(Corrupt(*fault, request.seq, request.cmd, answer));
  } else {
    line.Send(PrinterAnswerFrame(request.seq, request.cmd, answer.data, answer.status));
  }
}

bool PrinterSim::StillLost() {
  if (!lineLost_) return false;
  // The lost state ends on the first frame that arrives once Reopened reports true, and that frame
  // is then handled as usual.
  if (hostWatch_ && hostWatch_->Reopened()) lineLost_ = false;
  return lineLost_;
}

std::optional<PrinterSim::Fault> PrinterSim::TakeFault(uint8_t cmd) {
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    // Faults are tried in the order they were injected, and the first matching one with no skip
    // left wins. A matching fault that is still skipping is counted down even when a later fault
    // is taken for this command.
    if (it->onlyCmd != 0 && it->onlyCmd != cmd) continue;
    if (it->skip > 0) {
      --it->skip;
      continue;
    }
    Fault f = *it;
    // A times of zero or below never reaches zero here, so such a fault stays until ClearFaults.
    if (it->times > 0 && --it->times == 0) faults_.erase(it);
    return f;
  }
  return std::nullopt;
}

std::string PrinterSim::Corrupt(const Fault& fault, uint8_t seq, uint8_t cmd,
                                const Answer& answer) const {
  std::string frame = PrinterAnswerFrame(seq, cmd, answer.data, answer.status);
  switch (fault.kind) {
    case PrinterFault::kBusy:
      return std::string(static_cast<size_t>(fault.busyBytes), '\x16') + frame;
    case PrinterFault::kStray:
      return "\x02\x7F\xFFzz" + frame;
    case PrinterFault::kWrongSeq:
      // The wrong SEQ is one higher, except that 0x7F turns into 0x20.
      return PrinterAnswerFrame(seq == 0x7F ? 0x20 : seq + 1, cmd, answer.data, answer.status);
    case PrinterFault::kWrongCmd:
      return PrinterAnswerFrame(seq, static_cast<uint8_t>(cmd + 1), answer.data, answer.status);
    case PrinterFault::kBadChecksum:
      // Flips the low bit of the last check digit, the byte just before the closing 03.
      frame[frame.size() - 2] = static_cast<char>(frame[frame.size() - 2] ^ 1);
      return frame;
    case PrinterFault::kFiveStatusBytes:
      return PrinterAnswerFrame(seq, cmd, answer.data, answer.status.substr(1));
    case PrinterFault::kTruncated:
      return frame.substr(0, frame.size() / 2);
    default:
      return frame;
  }
}

std::string PrinterSim::StatusBytes(uint8_t cmd) const {
  // Each status byte starts as 0x80 and flags are ORed in as bits, so with no flag set the status
  // is six 0x80 bytes.
  std::string s(6, static_cast<char>(0x80));
  auto set = [&s](int byteNo, int bitNo) { s[byteNo] = static_cast<char>(s[byteNo] | 1 << bitNo); };
  if (syntaxError_) set(0, 0);
  if (badCommand_) set(0, 1);
  if (notAllowed_) set(1, 1);
  if (paperOut_) set(2, 0);
  if (receipt_ && receipt_->fiscal) set(2, 3);
  if (receipt_ && !receipt_->fiscal) set(2, 5);
  // A forced bit recorded with command 0 goes into every answer; one recorded with a code goes
  // only into answers to that code.
  for (auto [c, bit] : forcedBits_) {
    if (c == 0 || c == cmd) set(bit.first, bit.second);
  }
  return s;
}

PrinterSim::Answer PrinterSim::Execute(uint8_t cmd, const std::string& data) {
  // The error bits are reset for each command, so an answer's status shows only the errors of its
  // own command.
  syntaxError_ = notAllowed_ = badCommand_ = false;
  Answer answer;
  auto error = errorAnswers_.find(cmd);
  // While `after` is above zero, each such command counts it down and runs as usual. For example,
  // after 2 lets two run, then answers the third and every later one with the error data until
  // ClearFaults.
  if (error != errorAnswers_.end() && error->second.after > 0) {
    --error->second.after;
    error = errorAnswers_.end();
  }
  if (error != errorAnswers_.end()) {
    answer.data = error->second.data;
  } else if (paperOut_ && cmd != 0x4A && cmd != 0x5A && cmd != 0x80) {
    // Without paper nothing is printed or changed.
  } else {
    // This counts every command that reaches the switch, unknown codes included; error answers and
    // commands refused for lack of paper are not counted.
    ++executed_;
    switch (cmd) {
      case 0x4A:
        answer.data = ReadStatus(data);
        break;
      case 0x5A:
        answer.data = diagnostic_;
        break;
      case 0x80:
        answer.data = constants_;
        break;
      case 0x83:
        answer.data = std::to_string(currencyMode_);
        break;
      case 0x6E:
        answer.data = Amounts(data);
        break;
      case 0x66:
        answer.data = OperatorName(data);
        break;
      case 0x42:
        answer.data = InvoiceRange(data);
        break;
      case 0x90:
        answer.data = OpenReceiptCmd(data);
        break;
      case 0x31:
        answer.data = Sell(data);
        break;
      case 0x91:
        answer.data = Discount(data);
        break;
      case 0x33:
        answer.data = SubtotalCmd(data);
        break;
      case 0x36:
        answer.data = PrintLine(data);
        break;
      case 0x54:
        answer.data = Barcode(data);
        break;
      case 0x35:
        answer.data = Pay(data);
        break;
      case 0x39:
        answer.data = ClientData(data);
        break;
      case 0x38:
        answer.data = Close(data);
        break;
      // 0x6A is accepted with empty data and changes nothing.
      case 0x6A:
        break;
      case 0x4C:
        answer.data = ReceiptState(data);
        break;
      case 0x67:
        answer.data = ReceiptInfo(data);
        break;
      case 0x3C:
        answer.data = Cancel(data);
        break;
      case 0x27:
        answer.data = CloseNonFiscal(data);
        break;
      default:
        badCommand_ = true;
    }
  }
  answer.status = StatusBytes(cmd);
  // For 0x4A the answer data becomes the status bytes, unless the handler flagged a syntax error.
  if (cmd == 0x4A && !syntaxError_) answer.data = answer.status;
  return answer;
}

void PrinterSim::InjectFault(PrinterFault fault, int times, uint8_t onlyCmd, int busyBytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.push_back({fault, times, onlyCmd, busyBytes});
}

void PrinterSim::ForceStatusBit(uint8_t cmd, int byteNo, int bitNo) {
  std::lock_guard<std::mutex> lock(mutex_);
  forcedBits_.emplace(cmd, std::make_pair(byteNo, bitNo));
}

void PrinterSim::SetErrorAnswer(uint8_t cmd, const std::string& data, int after) {
  std::lock_guard<std::mutex> lock(mutex_);
  errorAnswers_[cmd] = {data, after};
}

void PrinterSim::InjectFaultAt(PrinterFault fault, uint8_t cmd, int occurrence) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Occurrence 3 lets two matching commands pass and faults the third; an occurrence of 1 or less
  // faults the next one.
  faults_.push_back({fault, 1, cmd, 20, occurrence - 1});
}

void PrinterSim::SetCommandHook(std::function<void(uint8_t cmd)> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  commandHook_ = std::move(hook);
}

void PrinterSim::ClearFaults() {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.clear();
  forcedBits_.clear();
  errorAnswers_.clear();
  // Also ends a lost line; last_, the command log and the hook stay as they are.
  lineLost_ = false;
}

void PrinterSim::WatchHostLine(const std::string& devicePath) {
  std::lock_guard<std::mutex> lock(mutex_);
  hostWatch_ = std::make_unique<HostLineWatch>(devicePath);
}

bool PrinterSim::LineLost() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Unlike StillLost, this leaves lineLost_ set, so the flag itself clears only on the next frame.
  return lineLost_ && !(hostWatch_ && hostWatch_->Reopened());
}

void PrinterSim::SetDiagnosticAnswer(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  diagnostic_ = text;
}

void PrinterSim::SetConstantsAnswer(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  constants_ = text;
}

void PrinterSim::SetCurrencyMode(int mode) {
  std::lock_guard<std::mutex> lock(mutex_);
  currencyMode_ = mode;
}

void PrinterSim::SetRounding(Rounding rounding) {
  std::lock_guard<std::mutex> lock(mutex_);
  rounding_ = rounding;
}

void PrinterSim::SetCash(int paymentType, int64_t hundredths) {
  std::lock_guard<std::mutex> lock(mutex_);
  // at() throws std::out_of_range for a payment type outside 0..7.
  cash_.at(paymentType) = hundredths;
}

int64_t PrinterSim::Cash(int paymentType) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cash_.at(paymentType);
}

void PrinterSim::SetPaperOut(bool out) {
  std::lock_guard<std::mutex> lock(mutex_);
  paperOut_ = out;
}

void PrinterSim::SetCreditNoteRange(int64_t start, int64_t end, int64_t current) {
  std::lock_guard<std::mutex> lock(mutex_);
  creditStart_ = start;
  creditEnd_ = end;
  creditCurrent_ = current;
}

void PrinterSim::OpenFiscalReceipt(int64_t totalHundredths, int64_t paidHundredths,
                                   bool cancellable, bool invoice) {
  std::lock_guard<std::mutex> lock(mutex_);
  PrinterReceipt r;
  r.sums = ReceiptArithmetic(rounding_);
  // The preset counts as one item in group 0, so a discount sent right after opening applies to
  // the preset total.
  r.sums.Preset(totalHundredths, paidHundredths, 1);
  r.cancellable = cancellable;
  r.invoice = invoice;
  r.lines.push_back(invoice ? "INVOICE" : "FISCAL RECEIPT");
  receipt_ = r;
}

void PrinterSim::EndOpenReceiptByHand() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!receipt_) return;
  ++allReceipts_;
  Finish("CANCELLED");
}

void PrinterSim::OpenNonFiscalReceipt() {
  std::lock_guard<std::mutex> lock(mutex_);
  PrinterReceipt r;
  r.fiscal = false;
  r.lines.push_back("NON-FISCAL RECEIPT");
  receipt_ = r;
}

std::optional<PrinterReceipt> PrinterSim::OpenReceipt() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return receipt_;
}

std::vector<std::string> PrinterSim::PaperRoll() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return roll_;
}

std::vector<uint8_t> PrinterSim::Commands() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return commands_;
}

std::vector<std::string> PrinterSim::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::map<uint16_t, std::string> PrinterSim::OperatorNames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return operators_;
}

int PrinterSim::ExecutedCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return executed_;
}

}  // namespace devsim
