// What the operator sees, and what the log keeps, when the printer fails a refund command.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>

#include "FormFixture.h"
#include "base/StrResUnit.h"
#include "devsim/PrinterSim.h"
#include "receipt/RecieptUnit.h"

namespace {

class RefundPrinterErrorTest : public FormFixture {
 protected:
  void AddSides(devsim::SimDevice& device) override {
    printer_ = std::make_shared<devsim::PrinterSim>();
    printer_->SetCash(0, 100000);
    device.AddSide(printer_);
  }

  // Nobody holds the port: the workstation locks it exclusively while connected.
  bool PortIsFree() const {
    const int fd = ::open(device_->SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
  }

  std::shared_ptr<devsim::PrinterSim> printer_;
};

struct Case {
  const char* name;
  std::string recieptNo;
  std::function<void(devsim::PrinterSim&)> fail;
  std::string error;      // after "Грешка" and CR
  std::string technical;  // logged after "Do strono failed:  ", trimmed
};

TEST_F(RefundPrinterErrorTest, TheOperatorSeesWhyThePrinterRefused) {
  const std::string notAllowed = "The command is not allowed in the current fiscal regime. ";
  const std::string noAnswer = "Fiscal printer does not respond. <01>\t[RETRY->]";
  const std::vector<Case> cases = {
      // The opening of the receipt is the one command that tests the fiscal memory bits; its
      // failure text carries the printer's answer (the receipt counters) after "# ". Each run
      // cancels the receipt the previous one left open, so the counters follow this order.
      {"fiscal memory error on opening", "1001",
       [](devsim::PrinterSim& p) { p.ForceStatusBit(0x90, 4, 0); },
       msgFiscalMemoryError + "\r\n 101,51",
       "Failed print reciept: There is an error in the fiscal memory. [4/0] # 101,51"},
      {"fiscal memory full on opening", "1001",
       [](devsim::PrinterSim& p) { p.ForceStatusBit(0x90, 4, 4); },
       msgFiscalMemoryError + "\r\n 102,51",
       "Failed print reciept: Fiscal memory is full. [4/4] # 102,51"},
      {"no paper on an article", "1001",
       [](devsim::PrinterSim& p) { p.ForceStatusBit(0x31, 2, 0); }, msgNoPaper,
       "Print plu failed: No paper. [2/0]"},
      {"end of the electronic journal", "1001",
       [](devsim::PrinterSim& p) { p.ForceStatusBit(0x31, 2, 2); }, msgKlenEnd,
       "Print plu failed: End of el.journal. [2/2]"},
      {"printer malfunctioning or open", "1001",
       [](devsim::PrinterSim& p) { p.ForceStatusBit(0x31, 0, 4); }, msgPrinterHardwareError,
       "Print plu failed: The printer is malfunctioning or oppened. [0/4]"},
      {"no text of its own: the English text follows", "1001",
       [](devsim::PrinterSim& p) { p.ForceStatusBit(0x31, 1, 1); },
       msgStornoPrintError + "\r" + notAllowed, "Print plu failed: " + notAllowed + "[1/1]"},
      {"overflow: the refund may be partial", "1001",
       [](devsim::PrinterSim& p) { p.ForceStatusBit(0x31, 1, 0); },
       msgStornoPrintError + "\rOverflow of some fields in amounts. \r\r" + msgPartialStorno,
       "Print plu failed: Overflow of some fields in amounts. [1/0]"},
      // The item discount passes the printer's answer on: its own text follows on a new line.
      {"the printer's own text on a discount", "1006",
       [](devsim::PrinterSim& p) {
         p.SetErrorAnswer(0x91, "E:0125");
         p.ForceStatusBit(0x91, 1, 1);
       },
       msgStornoPrintError + "\r" + notAllowed + "\r\n0125 ",
       "Print discount last plu failed: " + notAllowed + "[1/1]#0125"},
      {"no answer at all", "1001",
       [](devsim::PrinterSim& p) { p.InjectFault(devsim::PrinterFault::kSilence, -1, 0x31); },
       msgCommError,
       "Print plu failed: " + noAnswer + noAnswer + noAnswer + noAnswer +
           "Fail read data from port. [COM12][4]"},
  };
  TMainForm& form = Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printer_->ClearFaults();
    Search(c.recieptNo);
    ASSERT_NE(form.Reciept(), nullptr);
    view_.errors.clear();
    view_.infos.clear();
    view_.choiceAnswers = {mrNo};  // "Връщане"
    c.fail(*printer_);
    const size_t logBefore = Log().size();
    form.OKbtnClick();
    // Each fails once the refund receipt may be open: the operator is told what is known. A
    // refused open may or may not have opened it; after an article it is open with nothing paid.
    const bool atTheOpen = c.technical.rfind("Failed print reciept:", 0) == 0;
    const std::string known = atTheOpen ? msgRefundInDoubt : msgOutcomeNotPaid;
    EXPECT_EQ(view_.errors, std::vector<std::string>{msgError + "\r" + c.error + "\r\r" + known});
    // At most the notice that the previous case's refund (of another receipt) was cancelled.
    for (const std::string& info : view_.infos)
      EXPECT_EQ(info.find(msgInterruptedCancelled), 0u) << info;
    EXPECT_EQ(form.LastResult(), TActionResult::arFailed);
    const std::string logged = Log().substr(logBefore);
    EXPECT_NE(logged.find("[ERROR]Do strono failed:  " + c.technical + "\r\n"), std::string::npos)
        << logged;
    EXPECT_NE(form.Reciept(), nullptr);  // held for another try
    EXPECT_TRUE(view_.refundEnabled);
    EXPECT_EQ(view_.waitDepth, 0);
    EXPECT_TRUE(PortIsFree());
  }
}

}  // namespace
