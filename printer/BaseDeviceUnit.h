#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "printer/DataBuffer.h"
#include "printer/PrinterRecords.h"

namespace printer {

// The fiscal printer driver: the last-error convention, the buffer operations with which every
// command builds its data and reads its answer, and the commands themselves. The exchange of one
// frame is left to the transport (TRS32Device). No public operation lets an exception out: every
// failure is a false result with LastError and LastErrorText set.
class TBaseDevice {
 public:
  using TNotify = std::function<void(const std::string&)>;

  TNotify OnPacketSent;    // a whole frame was written
  TNotify OnByteReceived;  // every byte read during an exchange, except 0x15 and 0x16
  TNotify OnControlByte;   // a received 0x16 (busy) or 0x15 (NAK)
  TNotify OnCommandTime;   // the duration text at the end of every exchange
  std::string LastErrorText;
  int32_t LastError = 0;
  uint8_t Sequence = 0x20;
  int32_t CommandDuration = 0;
  std::string SentHex;
  std::string ReceivedHex;

  TBaseDevice() = default;
  virtual ~TBaseDevice() = default;
  TBaseDevice(const TBaseDevice&) = delete;
  TBaseDevice& operator=(const TBaseDevice&) = delete;

  // One command exchange: Data holds the request data on entry and the answer data on success.
  virtual bool SendCommand(uint8_t Cmd, TDataBuffer& Data, TDataBuffer& Status,
                           uint8_t Retries) = 0;
  virtual bool Connect() = 0;
  virtual void Disconnect() = 0;
  virtual bool IsConnected() = 0;

  // Buffer operations.
  static void AppendByte(uint8_t B, TDataBuffer& Buf);
  static void AppendChar(uint8_t C, TDataBuffer& Buf);  // with the data escape
  static void AppendText(const std::string& Text, TDataBuffer& Buf);
  static void CopyBytes(const TDataBuffer& Source, TDataBuffer& Dest);
  static std::string BytesToText(const TDataBuffer& Buf);
  static std::string BytesToHex(const TDataBuffer& Buf);
  static std::string EscapeText(const std::string& Text);
  static void NextField(std::string& Rest, std::string& Field);
  static void NextWord(std::string& Rest, std::string& Field);
  static int CountFields(const std::string& Text);
  void Trace(const std::string& Text);

  // Status and errors.
  static std::string ErrorMessage(int32_t Code, const std::string& Extra);
  static bool TestBit(const TDataBuffer& Status, int ByteNo, int BitNo);
  static void CheckStatus(const TDataBuffer& Status);
  static void CheckStatusSyntax(const TDataBuffer& Status);
  static std::string DescribeStatus(const TDataBuffer& Status, int32_t ExceptCode);
  void SetCommandError(const std::exception& E, const TDataBuffer& Status,
                       const std::string& Answer);

  // Device information and diagnostics.
  bool ReadDiagnosticInfo(bool WithChecksum, TDiagnosticInfo& Info);
  bool ReadPrinterConstants(TPrnConst& Consts);
  bool ReadCurrencyMode(int32_t& Mode);
  bool ReadPaymentAmounts(TPaymentAmounts& Sums);

  // Refund receipt.
  bool OpenStornoReceipt(const TFiskParam& Params, int32_t& AllReceipt, int32_t& FiscReceipt);
  bool SellItem(const std::string& Text1, const std::string& Text2, char VatGroup, double Price,
                double Quantity, double Percent);
  bool DiscountLastPlu(bool IsAbsolute, double Value);
  bool Subtotal(bool Flag1, bool IsAbsolute, bool Flag2, double& SubTotal, TVatSums& VatSums,
                double Value);
  bool PrintStyledText(const std::string& Text, uint8_t Style);
  bool PrintText(const std::string& Text);
  bool PrintBarcode(int BarcodeType, const std::string& Data, bool Comma);
  bool Payment(const std::string& Text1, const std::string& Text2, char PaidMode, double Amount,
               char& PaidCode, double& Amount2);
  bool PaymentInCurrency(const std::string& Text1, const std::string& Text2, char PaidMode,
                         double Amount, double Rate, const std::string& Currency, char& PaidCode,
                         double& Amount2);
  // The workstation copies the fields of its client record into TClientInfo.
  bool PrintClientData(const TClientInfo& Client);
  bool CloseFiscalReceipt(int32_t& AllReceipt, int32_t& FiscReceipt);
  bool OpenCashDrawer(uint16_t Value);

  // Invoice ranges, operators, receipt state and cancellation.
  bool SetOperatorName(uint16_t OperNo, const std::string& Extra, const std::string& Name);
  bool ReadInvoiceRange(bool IsStorno, int64_t& InvStart, int64_t& InvEnd, int64_t& InvCurrent);
  bool SetInvoiceRange(bool IsStorno, int64_t& InvStart, int64_t& InvEnd);
  bool ReadStatus(bool Full, TDataBuffer& Status);
  bool ReadReceiptState(bool WithTender, bool& IsOpen, int32_t& ItemsCount, double& Amount,
                        double& Tender);
  bool ReadCurrentReceiptInfo(bool& CanVoid, TVatSums& TaxAmounts, bool& IsInvoice,
                              int64_t& NextInvNo);
  bool ReadReceiptTotal(bool& CanVoid, double& Total, bool& IsInvoice);
  bool CancelFiscalReceipt();
  bool CloseNonFiscalReceipt(int32_t& AllReceipt);
  bool CancelOpenReceipts();
  bool ForceCloseFiscalReceipt();

 protected:
  // SendCommand that cannot throw, whatever a transport does.
  bool Exchange(uint8_t Cmd, TDataBuffer& Data, TDataBuffer& Status, uint8_t Retries = 4);
  // The failure path of a command: called inside a catch block, it classifies the exception in
  // flight, fills the error fields through SetCommandError and returns false.
  bool CommandFailed(const TDataBuffer& Status, const std::string& Answer);
  // A command that only sends fixed data and tests status bits.
  // An argument refused before any exchange: 201-style failure with an empty status.
  bool Refuse(int32_t Code, const std::string& Detail);
  // Payment and PaymentInCurrency: `suffix` follows the amount.
  bool SendPayment(const std::string& Text1, const std::string& Text2, char PaidMode, double Amount,
                   const std::string& suffix, char& PaidCode, double& Amount2);
  bool StatusOnlyCommand(uint8_t Cmd, TDataBuffer Data,
                         const std::function<void(const TDataBuffer&)>& checkStatus);
};

}  // namespace printer
