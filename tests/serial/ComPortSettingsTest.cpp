// Settings, opening and closing of the port object, against an in-memory line.
#include <stdexcept>

#include "MemoryPortFixture.h"

using platform::MemoryOp;

TEST(ComPortTexts, BaudRateTextsAndErrorMessages) {
  EXPECT_EQ(TextToBaudRate("115200"), br115200);
  EXPECT_EQ(TextToBaudRate("custom"), brCustom);
  EXPECT_EQ(TextToBaudRate("256000"), br256000);
  EXPECT_EQ(TextToBaudRate("9601"), br9600);
  EXPECT_EQ(TextToBaudRate(" 9600"), br9600);
  EXPECT_EQ(TextToBaudRate(""), br9600);
  for (int r = brCustom; r <= br256000; ++r)
    EXPECT_EQ(TextToBaudRate(BaudRateToText(static_cast<TBaudRate>(r))), r);
  EXPECT_EQ(BaudRateToText(br9600), "9600");

  EComPort open(1, 2);
  EXPECT_STREQ(open.what(), "Unable to open com port (win error code: 2)");
  EXPECT_EQ(open.SystemErrorCode, 2);
  EComPort prop(14, 0);
  EXPECT_STREQ(prop.what(), "Cannot set property while connected");
  EXPECT_EQ(prop.SystemErrorCode, -1);
}

TEST_F(MemoryPortTest, OpenAndCloseRaiseTheirNotificationsInOrder) {
  RecordCallbacks();
  line_->SetModemSignals({true, false, false, true});
  port_.OpenPort();
  port_.OpenPort();  // already open: nothing at all
  EXPECT_EQ(line_->OpenCount(), 1);
  port_.ClosePort();
  port_.ClosePort();
  const std::vector<std::string> expected = {"before-open",  "after-open", "cts=1", "dsr=0",
                                             "rlsd=1",       "cts=0",      "dsr=0", "rlsd=0",
                                             "before-close", "after-close"};
  EXPECT_EQ(calls_, expected);
  EXPECT_FALSE(line_->IsOpen());
}

TEST_F(MemoryPortTest, OpenHandsAllSettingsToTheDevice) {
  port_.SetBaudRate(brCustom);
  port_.Buffer().SetInputSize(1025);
  port_.Parity().SetBits(prEven);
  port_.Timeouts().SetReadInterval(50);
  port_.OpenPort();
  EXPECT_EQ(port_.Buffer().InputSize(), 1024);
  const platform::SerialLineSettings s = line_->LineSettings();
  EXPECT_EQ(s.baudRate, 9600);  // brCustom runs at CustomBaudRate
  EXPECT_EQ(s.xonLim, 256);
  EXPECT_EQ(s.xoffLim, 256);
  EXPECT_EQ(s.parity, 2);
  EXPECT_EQ(s.dataBits, 8);
  EXPECT_EQ(line_->Timeouts().readInterval, 50);
  EXPECT_EQ(line_->InputSize(), 1024);
  // Written while open: handed over at once.
  port_.SetBaudRate(br115200);
  port_.Timeouts().SetWriteTotalConstant(2000);
  EXPECT_EQ(line_->LineSettings().baudRate, 115200);
  EXPECT_EQ(line_->Timeouts().writeTotalConstant, 2000);
}

TEST_F(MemoryPortTest, FlowControlPresets) {
  TComFlowControl& fc = port_.FlowControl();
  EXPECT_EQ(fc.FlowControl(), fcNone);
  fc.SetFlowControl(fcHardware);
  fc.SetControlDTR(dtrHandshake);
  EXPECT_EQ(fc.FlowControl(), fcHardware);
  EXPECT_EQ(fc.ControlRTS(), rtsHandshake);
  fc.SetFlowControl(fcSoftware);
  EXPECT_EQ(fc.FlowControl(), fcSoftware);
  EXPECT_EQ(fc.ControlDTR(), dtrHandshake);  // never touched by a preset
  fc.SetXonXoffIn(false);
  EXPECT_EQ(fc.FlowControl(), fcCustom);

  // fcCustom changes no field but hands the line settings over again.
  port_.OpenPort();
  line_->SetFailure(MemoryOp::kLineSettings, EIO);
  EXPECT_EQ(Raised([&] { fc.SetFlowControl(fcCustom); }).PortErrorCode, 7);
  EXPECT_TRUE(fc.XonXoffOut());
  EXPECT_FALSE(fc.XonXoffIn());
}

TEST_F(MemoryPortTest, SyncMethodAndPortWhileOpen) {
  port_.OpenPort();
  EXPECT_EQ(Raised([&] { port_.SetSyncMethod(smNone); }).PortErrorCode, 14);
  EXPECT_EQ(port_.SyncMethod(), smThreadSync);
  port_.SetSyncMethod(smThreadSync);  // same value: nothing

  auto com2 = ports_.Line("COM2");
  port_.SetPort("COM1");  // same name: nothing
  EXPECT_EQ(line_->OpenCount(), 1);
  port_.SetPort("COM2");  // a different one reopens
  EXPECT_TRUE(port_.Connected());
  EXPECT_FALSE(line_->IsOpen());
  EXPECT_TRUE(com2->IsOpen());

  const EComPort e = Raised([&] { port_.SetPort("COM9"); });  // no such line
  EXPECT_EQ(e.PortErrorCode, 1);
  EXPECT_EQ(e.SystemErrorCode, ENOENT);
  EXPECT_FALSE(port_.Connected());
  EXPECT_EQ(port_.Port(), "COM9");
}

TEST_F(MemoryPortTest, FailedSettingStepClosesTheDeviceAgain) {
  const std::pair<MemoryOp, int32_t> steps[] = {
      {MemoryOp::kQueueSizes, 9}, {MemoryOp::kLineSettings, 7}, {MemoryOp::kTimeouts, 8}};
  for (auto [op, code] : steps) {
    line_->SetFailure(op, EINVAL);
    const EComPort e = Raised([&] { port_.OpenPort(); });
    EXPECT_EQ(e.PortErrorCode, code);
    EXPECT_EQ(e.SystemErrorCode, EINVAL);
    EXPECT_FALSE(port_.Connected());
    EXPECT_FALSE(line_->IsOpen());
    line_->SetFailure(op, 0);
  }
  port_.OpenPort();
  EXPECT_TRUE(port_.Connected());
}

// A failure after the opening was announced (the modem query, or the after-open callback)
// closes the port again, monitor included, with the closing notifications that balance the
// opening ones: an OpenPort that raises never leaves the port connected.
TEST_F(MemoryPortTest, FailureAtTheEndOfOpeningClosesThePortAgain) {
  struct Case {
    bool modemFails;
    bool afterOpenThrows;
    const char* message;
  };
  const Case cases[] = {{true, false, "GetCommModemStatus function failed (win error code: 5)"},
                        {false, true, "refused by the owner"}};
  for (const Case& c : cases) {
    std::vector<std::string> calls;  // outlives the port, whose destruction closes it
    TComPort port;
    port.SetSyncMethod(smNone);  // a monitor runs, as on the journal link
    port.SetOnAfterOpen([&](TCustomComPort&) {
      calls.push_back("after-open");
      if (c.afterOpenThrows) throw std::runtime_error("refused by the owner");
    });
    port.SetOnBeforeClose([&](TCustomComPort&) { calls.push_back("before-close"); });
    port.SetOnAfterClose([&](TCustomComPort& p) {
      calls.push_back(p.EventThreadRunning() ? "after-close, monitor running" : "after-close");
    });
    line_->SetFailure(MemoryOp::kModemStatus, c.modemFails ? EIO : 0);
    std::string raised;
    try {
      port.OpenPort();
    } catch (const std::exception& e) {
      raised = e.what();
    }
    EXPECT_EQ(raised, c.message);
    EXPECT_FALSE(port.Connected()) << c.message;
    EXPECT_FALSE(port.EventThreadRunning()) << c.message;
    EXPECT_FALSE(line_->IsOpen()) << c.message;
    const std::vector<std::string> expected = {"after-open", "before-close", "after-close"};
    EXPECT_EQ(calls, expected) << c.message;

    line_->SetFailure(MemoryOp::kModemStatus, 0);
    port.SetOnAfterOpen(nullptr);
    port.OpenPort();  // the next opening is a normal one
    EXPECT_TRUE(port.Connected()) << c.message;
    EXPECT_TRUE(port.EventThreadRunning()) << c.message;
  }
}

TEST_F(MemoryPortTest, ClosingNeverRaisesFromItsNotificationsOrAbort) {
  port_.OpenPort();
  port_.SetOnBeforeClose([](TCustomComPort&) { throw std::runtime_error("boom"); });
  EXPECT_NO_THROW(port_.ClosePort());
  EXPECT_FALSE(port_.Connected());
  EXPECT_FALSE(line_->IsOpen());
}

TEST_F(MemoryPortTest, OperationsOfAClosedPortRaiseTheirOwnCodes) {
  char b[4];
  EXPECT_EQ(Raised([&] { port_.ReceiveBytes(b, 4); }).PortErrorCode, 3);
  EXPECT_EQ(Raised([&] { port_.SendBytes(b, 4); }).PortErrorCode, 2);
  EXPECT_EQ(Raised([&] { port_.PurgeQueues(true, true); }).PortErrorCode, 5);
  EXPECT_EQ(Raised([&] { port_.InputQueueCount(); }).PortErrorCode, 10);
  EXPECT_EQ(Raised([&] { port_.QueryModemSignals(); }).PortErrorCode, 11);
  // Settings written while closed are only stored.
  port_.Timeouts().SetReadInterval(7);
  port_.SetSyncMethod(smNone);
  EXPECT_EQ(port_.Timeouts().ReadInterval(), 7);
  EXPECT_EQ(port_.SyncMethod(), smNone);
}

TEST_F(MemoryPortTest, ConnectedSetterOpensAndCloses) {
  port_.SetConnected(true);
  EXPECT_TRUE(line_->IsOpen());
  port_.SetConnected(false);
  EXPECT_FALSE(line_->IsOpen());
}
