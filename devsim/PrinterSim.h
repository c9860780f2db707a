#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devsim/PrinterFrames.h"
#include "devsim/PrinterSimArithmetic.h"
#include "devsim/PrinterSimLineWatch.h"
#include "devsim/SimSide.h"

namespace devsim {

// Ways the simulated printer misbehaves on an answer.
enum class PrinterFault {
  kNak,              // 0x15 instead of the answer (the command is not run)
  kSilence,          // no answer at all (the command is not run)
  kBusy,             // `busyBytes` 0x16 before the answer
  kStray,            // stray bytes before the answer
  kWrongSeq,         // the answer carries another SEQ
  kWrongCmd,         // the answer carries another CMD
  kBadChecksum,      // one check-sum digit wrong
  kFiveStatusBytes,  // one status byte missing
  kTruncated,        // only the first half of the answer
  // The command runs but its answer is lost, and the printer answers nothing more until the
  // host has closed the line and opened it again (a cable pulled and put back, the printer
  // switched off and on). Needs WatchHostLine to see the host come back.
  kAnswerLost,
};

// The receipt the printer holds open.
struct PrinterReceipt {
  bool fiscal = true;  // false: a non-fiscal (comment) receipt
  bool storno = false;
  bool invoice = false;
  bool cancellable = true;
  bool clientPrinted = false;
  ReceiptArithmetic sums;  // in hundredths
  std::vector<std::string> lines;
};

// The printer side of the simulated device: a strict fiscal printer speaking the printer's frame
// protocol, with the state its commands need and a paper roll of everything it printed. Tests
// configure it while the device thread runs; every public operation takes the lock.
class PrinterSim : public SimSide {
 public:
  PrinterSim();

  void OnReceived(std::string_view bytes, SimLine& line) override;

  // --- fault injection ---
  // The next `times` answers (to `onlyCmd`, or to any command when 0) misbehave; -1: always.
  void InjectFault(PrinterFault fault, int times = 1, uint8_t onlyCmd = 0, int busyBytes = 20);
  // The `occurrence`-th of the next commands `cmd` (1: the next one) misbehaves, once.
  void InjectFaultAt(PrinterFault fault, uint8_t cmd, int occurrence);
  // Called on the device's thread with each command run, after it ran and before its answer
  // goes out: where a test ends the host process to see what the next attempt does. It runs
  // under the simulator's lock and must not call back into it.
  void SetCommandHook(std::function<void(uint8_t cmd)> hook);
  // Status bit [byteNo/bitNo] is set in every answer to `cmd` (0: every answer).
  void ForceStatusBit(uint8_t cmd, int byteNo, int bitNo);
  // `cmd` is answered with `data` (such as "E:1234") and not run, once `after` of them have run
  // as usual.
  void SetErrorAnswer(uint8_t cmd, const std::string& data, int after = 0);
  void ClearFaults();
  // Watches the host's side of the line (the device path the host opens) for its closing and
  // opening, which ends a lost line (kAnswerLost).
  void WatchHostLine(const std::string& devicePath);
  // The printer answers nothing since a lost answer and has not yet seen the host come back.
  bool LineLost() const;

  // --- device data ---
  void SetDiagnosticAnswer(const std::string& text);
  void SetConstantsAnswer(const std::string& text);
  void SetCurrencyMode(int mode);
  // How the printer rounds half a hundredth from the next receipt it opens on.
  void SetRounding(Rounding rounding);
  void SetCash(int paymentType, int64_t hundredths);
  int64_t Cash(int paymentType) const;
  void SetPaperOut(bool out);
  void SetCreditNoteRange(int64_t start, int64_t end, int64_t current);

  // --- starting states ---
  void OpenFiscalReceipt(int64_t totalHundredths, int64_t paidHundredths, bool cancellable,
                         bool invoice);
  void OpenNonFiscalReceipt();
  // The open receipt ends cancelled, whatever was paid of it, as a reset at the printer's own
  // keys leaves it: what the program cannot see happen.
  void EndOpenReceiptByHand();

  // --- what happened ---
  std::optional<PrinterReceipt> OpenReceipt() const;
  // Every receipt printed (closed or cancelled), one text each, lines joined by "\n".
  std::vector<std::string> PaperRoll() const;
  // The command codes received, in order (repeats of an answered frame included).
  std::vector<uint8_t> Commands() const;
  // The data of every request received, in the same order.
  std::vector<std::string> Requests() const;
  std::map<uint16_t, std::string> OperatorNames() const;
  int ExecutedCount() const;

 private:
  struct Fault {
    PrinterFault kind;
    int times;
    uint8_t onlyCmd;
    int busyBytes;
    int skip = 0;  // matching commands to let pass first
  };
  struct ErrorAnswer {
    std::string data;
    int after = 0;  // commands still run as usual before it
  };
  struct Answer {
    std::string data;
    std::string status;
  };
  void Handle(const PrinterRequest& request, SimLine& line);
  std::optional<Fault> TakeFault(uint8_t cmd);
  // True while the line is lost; ends it when the host has come back.
  bool StillLost();
  std::string Corrupt(const Fault& fault, uint8_t seq, uint8_t cmd, const Answer& answer) const;
  Answer Execute(uint8_t cmd, const std::string& data);
  std::string StatusBytes(uint8_t cmd) const;

  // Command handlers; each returns the answer data and may set the error bits below.
  std::string ReadStatus(const std::string& data);
  std::string OpenReceiptCmd(const std::string& data);
  std::string Sell(const std::string& data);
  std::string Discount(const std::string& data);
  std::string SubtotalCmd(const std::string& data);
  std::string PrintLine(const std::string& data);
  std::string Barcode(const std::string& data);
  std::string Pay(const std::string& data);
  std::string ClientData(const std::string& data);
  std::string Close(const std::string& data);
  std::string Cancel(const std::string& data);
  std::string CloseNonFiscal(const std::string& data);
  std::string InvoiceRange(const std::string& data);
  std::string OperatorName(const std::string& data);
  std::string ReceiptState(const std::string& data);
  std::string ReceiptInfo(const std::string& data);
  std::string Amounts(const std::string& data);
  bool NeedFiscal();
  bool Took(const ReceiptArithmetic::Outcome& outcome);
  void Finish(const std::string& closingLine);

  mutable std::mutex mutex_;
  std::string pending_;
  // The last answered frame: a repeat with the same SEQ and CMD gets the same answer again
  // without being run twice.
  std::optional<std::pair<uint16_t, Answer>> last_;
  std::deque<Fault> faults_;
  std::multimap<uint8_t, std::pair<int, int>> forcedBits_;
  std::map<uint8_t, ErrorAnswer> errorAnswers_;
  std::function<void(uint8_t)> commandHook_;
  std::vector<uint8_t> commands_;
  std::vector<std::string> requests_;
  int executed_ = 0;
  bool lineLost_ = false;
  std::unique_ptr<HostLineWatch> hostWatch_;

  // Error bits of the command being run.
  bool syntaxError_ = false;
  bool notAllowed_ = false;
  bool badCommand_ = false;

  std::string diagnostic_ = "SIM-FP,1.00 01JAN24 1200,0000,00000000,SM000001,50123456";
  std::string constants_ = "1,2,3,4,5,6,7,8,34,10,11,12,13,14,15,16,17,18,19,20";
  int currencyMode_ = 3;
  Rounding rounding_ = Rounding::HalfAwayFromZero;
  std::array<int64_t, 8> cash_{};
  bool paperOut_ = false;
  int64_t creditStart_ = 1, creditEnd_ = 100, creditCurrent_ = 1;
  int64_t invoiceStart_ = 1, invoiceEnd_ = 100, invoiceCurrent_ = 1;
  std::map<uint16_t, std::string> operators_;
  std::optional<PrinterReceipt> receipt_;
  std::vector<std::string> roll_;
  int allReceipts_ = 100;
  int fiscalReceipts_ = 50;
};

}  // namespace devsim
