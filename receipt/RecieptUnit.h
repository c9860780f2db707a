#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "receipt/DecimalNumber.h"

// The customer block of an invoice and of the credit note that refunds it: ten texts of at most
// 255 cp1251 characters each.
struct TClientData {
  static constexpr std::size_t kMaxLength = 255;

  std::string FirmName;
  std::string Text2;
  std::string Bulstat;
  std::string Town;
  std::string Address;
  std::string Mol;
  std::string Customer;
  std::string Text8;
  std::string Text9;
  std::string Text10;
};

// The references a refund must quote. A new header has empty texts, zero numbers and date 0.
class TRecieptHeader {
 public:
  double DateTime = 0;  // days since 1899-12-30
  std::string OperName;
  int32_t OperNo = 0;
  std::string UniqueSellNo;
  int32_t RecieptNo = 0;
  int64_t InvoiceNo = 0;  // 0: not an invoice
  TClientData ClientData;
  std::string RecieptType;  // "cancel", "credit" or empty
  std::string FMIN;         // set by the search, not by the parser

  // "yyyy-mm-ddThh:mm[:ss]"; throws std::invalid_argument when the text is no date and time.
  void SetDateTimeText(const std::string& text);
};

// The base of every receipt item.
class TBaseObject {
 public:
  virtual ~TBaseObject() = default;
  int32_t Index = 0;  // zero-based line of the record that made the item
};

class TPluObject : public TBaseObject {
 public:
  std::string Numb;
  std::string Name;
  double Price = 0;
  double Quant = 0;
  int32_t TaxGrp = 0;       // 1..8 for the groups, 50 when the journal gives none
  double JournalPrice = 0;  // the price as the journal wrote it (leva on a receipt in leva)
};

class TDiscountObject : public TBaseObject {
 public:
  int32_t DiscType = 0;  // 1 last article %, 2 subtotal %, 3 subtotal amount
  double DiscValue = 0;
  double JournalValue = 0;  // the value as the journal wrote it
};

class TLineObject : public TBaseObject {
 public:
  std::string Line;
  std::string Command;  // "", "DBWIDTH", "DBSTRIKE", "BOLD", "QRCODE" or "BARCODE"
};

class TPaymentObject : public TBaseObject {
 public:
  int32_t PayType = 0;  // the journal's type + 1: cash is 1
  double PayCourse = 0;
  double PaySum = 0;  // net of change
  std::string CurrAbr;
  // The record as the journal wrote it: amount and change before netting or conversion, and the
  // course in the receipt's own currency.
  double JournalSum = 0;
  double JournalChange = 0;
  double JournalCourse = 0;
};

// The items of a receipt in journal order, owned. Membership changes only through the receipt
// (append, void, clear), which keeps a lookup by Index so that voiding stays cheap however long
// the receipt is. Items themselves may be changed through the iterators.
class TItemList {
 public:
  using Container = std::list<std::unique_ptr<TBaseObject>>;
  using const_iterator = Container::const_iterator;

  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }

  void Append(std::unique_ptr<TBaseObject> item);
  // Removes the first item in list order whose Index is `index`; false when there is none.
  bool RemoveFirstWithIndex(int32_t index);
  void Clear();

 private:
  struct Entry {
    uint64_t order;
    Container::iterator item;
  };
  Container items_;
  std::unordered_multimap<int32_t, Entry> byIndex_;
  uint64_t appended_ = 0;
};

// The unique sale number a refund quotes when the receipt's data carries none.
extern const std::string DefaultUniqueSaleNo;

// One receipt as read back from the journal: header and items, filled by LoadFromText.
class TReciept {
 public:
  TItemList Items;
  std::unique_ptr<TRecieptHeader> Header;  // null until a header record was read
  std::string RawText;
  int32_t CurrentLine = 0;

  TReciept() = default;
  TReciept(const TReciept&) = delete;
  TReciept& operator=(const TReciept&) = delete;
  TReciept(TReciept&&) = default;
  TReciept& operator=(TReciept&&) = default;

  void ClearItems();
  // Removes the item made by the line that the "vd" record names; throws EAbort when it cannot.
  void AddVoid(std::string_view record);
  bool IsValid() const;
  bool HasPlu() const;
  // The sum of PayCourse * PaySum over the payments.
  double PaidTotal() const;

  // Parses a journal receipt text; every failure is raised as EUserMsgError.
  void LoadFromText(const std::string& text);

  // Record handlers: one trimmed record line each; failures raise EAbort with their prefix.
  void AddPlu(std::string_view line);
  void AddDiscount(std::string_view line);
  void AddPayment(std::string_view line);
  void AddComment(std::string_view line);

 private:
  void ParseLines(std::string_view text, std::string& lastLine);
  void ProcessRecord(std::string_view line);
  void CheckComplete() const;
  TRecieptHeader& EnsureHeader();
  TRecieptHeader& RequireHeader(std::string_view record);
  void Append(std::unique_ptr<TBaseObject> item);
};

// 1 for "prc", 2 for "st_prc", 3 for "st_abs" (any letter case); throws EAbort otherwise.
int32_t DiscountTypeOf(std::string_view text);

// Receipts dated before this day (2026-01-01, as days since 1899-12-30) hold leva; their amounts
// are converted to euro.
inline constexpr double EuroCutOverDate = 46023;

// The receipt was issued in leva: its amounts are converted to euro.
bool IsInLeva(const TRecieptHeader& header);

// The amount in the refund's currency: unchanged from the cut-over date on, else leva to euro.
DecimalNumber ToEuro(const TRecieptHeader& header, const DecimalNumber& amount);
double ToEuro(const TRecieptHeader& header, double amount);
