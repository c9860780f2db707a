#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/desk/MainView.h"
#include "app/desk/StartOptions.h"
#include "refund/RefundItem.h"
#include "serial/EnumPorts.h"

class TReciept;
struct TSearchedRefunds;
namespace printer {
class TRS32Device;
}
namespace refreg {
class RefundRegister;
struct RefundAttempt;
}  // namespace refreg

// How the last operator action ended; the command line turns it into its exit status.
enum class TActionResult { arDone, arFailed, arStopped };

// The behaviour of the main window, without widgets: start-up, the port choice, the receipt
// search, the printer test, the refund and the close. It talks to its window only through
// TMainView. Single-threaded: the window calls it from one worker thread, one action at a time.
class TMainForm {
 public:
  TMainForm(TMainView& view, TStartOptions options);
  ~TMainForm();
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  // Window creation: records the executable's path, fixes the decimal separator, attaches the
  // window-state store.
  void FormCreate();
  // Every show; the start-up work runs only the first time.
  void FormShow();
  // Any attempt to close: asks (unless the options say not to), tears the devices down, saves
  // the settings and logs the closing lines when closing.
  void FormCloseQuery(bool& CanClose);
  // The window's close: FormCloseQuery, with a failure of its own logged and the window let go.
  bool CloseAllowed();
  // The port selector changed.
  void PortComboChange();
  // A key in the receipt-number field (13: Enter starts a search when the field is not blank).
  void eRecieptNoKeyDown(int key);
  void btnSearchClick();
  void SearchReciept(int recieptNo);
  void btnTestPrnClick();
  bool GetPrinterInfo();
  void OKbtnClick();
  void DoStorno();
  // The window's "Повторно сторниране...": a receipt that its closed refunds used up is refunded
  // again, all of it, only by this deliberate command. It shows the earlier refunds with their
  // total and asks, No being the default; a Yes runs the refund as a repeat. Without a receipt so
  // refunded it says why there is nothing to repeat.
  void RepeatRefundClick();

  // The operator ticked or unticked articles in the preview or changed a quantity: `items` are
  // the ticked ones with their quantities (none: nothing ticked, which disables the refund). The
  // preview is planned again for just these and shown with its total and the amount paid back;
  // the refund then takes exactly them. A choice that does not fit what is left (no such article,
  // a quantity below 0.001 or above what is left) is said in an error box and the preview shows
  // the choice before it again; false then. A new search chooses everything still refundable.
  bool ArticlesChosen(std::vector<TRefundItem> items);

  // The register's list of refund attempts (of one receipt when given), newest first, as text;
  // false with the error reported when the register cannot be read.
  bool RefundHistory(std::optional<int32_t> recieptNo, std::string& text);
  // Records what the paper roll shows of receipt N's unfinished refund that the recovery could
  // not decide: printed (closed, paid) or not printed (cancelled). The deliberate way out too
  // when the desk that left it is gone.
  void SettleRefund(int32_t recieptNo, bool printed);
  // The history list in the window; the receipt the operator picks from it is searched.
  void btnHistoryClick();

  // Where the first show looks for ports (tests give a machine of their own).
  void SetPortDiscovery(TPortDiscoveryRoots roots) { FPortRoots = std::move(roots); }

  TActionResult LastResult() const { return FLastResult; }
  const TReciept* Reciept() const { return FReciept.get(); }
  bool HasPrinter() const { return FPrinter != nullptr; }

 private:
  void DeviceSetUp();
  void DeviceTearDown();
  // After a search: the plan under the receipt, the preview beside it and whether it may be
  // refunded.
  void ShowPreview();
  // The preview of the operator's choice (or of all that is left) and the refund button with it.
  void ShowChoice();
  // Why the operator's choice cannot be refunded; "" when it can.
  std::string ChoiceRefusal(const std::vector<TRefundItem>& items) const;
  // What is still refundable of each article of the receipt held.
  std::vector<int64_t> LeftQuantities() const;
  // Drops the receipt held with everything shown of it.
  void ForgetReciept();
  void FinishStorno(const std::string& message);
  // The refund register, opened on first use (in memory for the demo, whose printer starts
  // empty each run). Throws EUserMsgError naming the file when it cannot be opened.
  refreg::RefundRegister& Register();

  TMainView& FView;
  TStartOptions FOptions;
  bool FFirstShow = true;
  bool FClosed = false;
  std::unique_ptr<printer::TRS32Device> FPrinter;
  std::unique_ptr<TReciept> FReciept;
  int FSearchedNo = 0;          // the number the last search asked for
  bool FRefundAllowed = false;  // the preview of the receipt held lets it be refunded
  bool FRepeatAllowed = false;  // the receipt held is used up: only a repeat could refund it
  bool FRepeatAsked = false;    // the refund running is the repeat the operator confirmed
  // What the search found of the receipt held: the plan of all that is still refundable (the
  // articles with what is left of them), the register's newest closed refund and whether the
  // register could be read. The choice of articles is planned from these without asking again.
  std::unique_ptr<TSearchedRefunds> FSearched;
  // The operator's choice in the preview; none: everything still refundable (or, from the
  // command line, the options' items).
  std::optional<std::vector<TRefundItem>> FChosenItems;
  bool FNoPorts = false;  // the first show found no serial port at all
  TPortDiscoveryRoots FPortRoots;
  std::unique_ptr<refreg::RefundRegister> FRegister;
  std::string FDeskId;  // this desk's identity, known once the register is open
  TActionResult FLastResult = TActionResult::arDone;
};
