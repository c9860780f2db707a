// TMainForm: start-up, the port choice, the keys of the number field and the close. The search
// and the printer test are in MainSearch.cpp, the refund in MainRefund.cpp.
#include "app/desk/MainUnit.h"

#include <clocale>
#include <exception>
#include <vector>

#include "app/desk/ErrorReport.h"
#include "base/FileLogger.h"
#include "base/StrResUnit.h"
#include "base/UConstUnit.h"
#include "platform/Files.h"
#include "platform/VersionResource.h"
#include "printer/RS232DeviceUnit.h"
#include "receipt/RecieptUnit.h"
#include "refund/ReceiptSearch.h"
#include "refund/RefundPreview.h"
#include "refund/TextUtil.h"
#include "register/RefundRegister.h"
#include "serial/EnumPorts.h"

namespace {

std::string ExeFileName() {
  return platform::FileNameOf(AppExePath);
}

}  // namespace

TMainForm::TMainForm(TMainView& view, TStartOptions options)
    : FView(view), FOptions(std::move(options)) {}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate() {
  AppExePath = FOptions.ExePath.empty() ? platform::RunningExecutablePath() : FOptions.ExePath;
  // Amounts are formatted and parsed with "." everywhere; the toolkit may have switched the C
  // library to the desktop's locale, whose separator can be a comma.
  std::setlocale(LC_NUMERIC, "C");
  FFirstShow = true;
  FView.AttachWindowState(SettingsFilePath());
}

void TMainForm::FormShow() {
  if (!FFirstShow) return;
  FFirstShow = false;
  if (platform::IsExistingFile(AppExePath)) LoadSettings(SettingsFilePath());
  if (!FOptions.PortName.empty()) ComPortName = FOptions.PortName;
  FView.SetMemoReciept(msgRecieptContents);
  try {
    DeviceSetUp();
  } catch (const std::exception& e) {
    // Without a port list there is no printer driver; the window stays usable and a refund
    // reports the missing driver.
    FView.ShowError(e.what());
    return;
  }
  const std::string version = GetVersionText("");
  LogMessage(ExeFileName() + "[" + version + "] started");
  FView.SetStatusPanel(1, ExeFileName() + ". [" + version + "]");
  // A machine without any serial port is said at once: a port name in the status bar would
  // suggest a connection there is no way to make.
  FView.SetStatusPanel(2, FNoPorts ? msgNoSerialPorts : ComPortName);
  if (FNoPorts) {
    LogMessage("No serial port found");
    FView.SetPreview(NoticePreview(msgNoSerialPortsFound));
  }
}

void TMainForm::DeviceSetUp() {
  std::vector<std::string> ports;
  ListSerialPorts(&ports, FPortRoots);
  FNoPorts = ports.empty();
  int selected = -1;
  for (size_t i = 0; i < ports.size() && selected < 0; ++i)
    if (LowerAscii(ports[i]) == LowerAscii(ComPortName)) selected = static_cast<int>(i);
  FView.SetPortItems(ports);
  FView.SetPortIndex(selected);
  FPrinter = std::make_unique<printer::TRS32Device>();
}

void TMainForm::DeviceTearDown() {
  ForgetReciept();
  FPrinter.reset();
}

bool TMainForm::CloseAllowed() {
  bool canClose = true;
  try {
    FormCloseQuery(canClose);
  } catch (const std::exception& e) {
    LogError(std::string("Close failed: ") + e.what());
  }
  return canClose;
}

void TMainForm::FormCloseQuery(bool& CanClose) {
  if (FClosed) {
    CanClose = true;
    return;
  }
  if (FOptions.AskOnClose && FView.ConfirmYesNo(msgConfirmClose) == mrNo) {
    CanClose = false;
    return;
  }
  DeviceTearDown();
  CanClose = true;
  FClosed = true;
  if (FOptions.WriteSettings && platform::IsExistingFile(AppExePath))
    SaveSettings(SettingsFilePath());
  LogMessage("Application closed");
  LogMessage("**********");
}

void TMainForm::PortComboChange() {
  const std::string selected = FView.PortComboText();
  if (selected.empty()) return;
  ComPortName = selected;
  FView.SetStatusPanel(2, ComPortName);
}

void TMainForm::eRecieptNoKeyDown(int key) {
  if (key != 13) return;
  if (!TrimText(FView.RecieptNoText()).empty()) {
    btnSearchClick();
    return;
  }
  // Enter on an empty field is no search and no error: the operator starts over, so the receipt
  // held goes and the pane says what to type.
  ForgetReciept();
  FView.SetPlanText("");
  FView.SetPreview(TRefundPreview{});
  FView.SetRefundEnabled(false);
  FView.SetMemoReciept(msgTypeRecieptNo);
  FView.FocusRecieptNo();
}
