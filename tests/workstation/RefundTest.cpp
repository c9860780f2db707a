// The refund against the simulated printer: the typical run, its branches and its failures.
#include <gtest/gtest.h>

#include <algorithm>

#include "RefundFixture.h"
#include "base/StrResUnit.h"
#include "devsim/PrinterSim.h"
#include "platform/Cp1251.h"
#include "receipt/RecieptUnit.h"

namespace {

using platform::Cp;

class RefundTest : public RefundFixture {};

TEST_F(RefundTest, TheTypicalCashRefund) {
  Start();
  Refund("1001", mrNo);  // "Връщане": reason R
  ExpectDone("1001");
  // Before the payment, the printer's receipt state: its total, and what is still due.
  // The receipt state read before the open finds nothing left of an earlier refund.
  EXPECT_EQ(CommandsAfter(0), (std::vector<uint8_t>{0x5A, 0x83, 0x6E, 0x4C, 0x4A, 0x66, 0x90, 0x31,
                                                    0x31, 0x4C, 0x35, 0x38}));
  ASSERT_EQ(printer_->PaperRoll().size(), 1u);
  EXPECT_EQ(view_.questions.size(), 1u);  // only the reason
  EXPECT_TRUE(LogHasInOrder({
      "[INFO]Begin storno. Reciept from KLEN: r_fiscal,2026-01-15T10:32:05,1001\t",
      "[INFO]Open new storno reciept. Params: OperNo: \"1\", OperName: \"" + Cp("Иван Петров") +
          "\", UniqueSellNo: \"DT000001-0001-0001001\", IsStorno: \"Yes\", PrefInvoiceNo: \"-1\", "
          "Strono_FMIN: \"50123456\", Strono_RecieptNum: \"1001\", Strono_Reason: \"R\", "
          "Strono_Inv_Date: \"15.01.2026 10:32:05\", Stron_InvoiceNo: \"0\"\r\n",
      "[INFO]Add plu: Numb: \"" + Cp("Хляб бял") + "\", Name: \"500 " + Cp("г") + "\", TaxGrp: \"" +
          Cp("Б") + "\", Price: \"1.25\", Quant: \"2.000\"\r\n",
      "[INFO]Add plu: Numb: \"" + Cp("Мляко прясно 3%"),
      // No separator before "Pay course.": the log line's own wording, which log readers know.
      "[INFO]Add payment: Pay type: \"P\", PaySum: \"4.90\"Pay course.: \"1.00000\", "
      "Curr.abr.: \"EUR\"\r\n",
      "[INFO]Reciept closed. Inv No: 0, Reciept No: ",
  }));
  EXPECT_EQ(Log().find("Failed"), std::string::npos);
}

TEST_F(RefundTest, CardPaymentsArePaidBackInCash) {
  Start();
  Refund("1003", mrNo, {mrYes});
  ExpectDone("1003");
  const std::string question = msgRecieptNo + ": \"1003\"\r" +
                               Cp("Платено с карта 5.00 EUR; връща се в брой 8.00 EUR.") + "\r" +
                               msgCashOnly + "?";
  EXPECT_EQ(view_.questions.front(), question);
  EXPECT_TRUE(LogHasInOrder({"Add payment: Pay type: \"P\", PaySum: \"3.00\"",
                             "Pay type is changed to type 1 by programm settings.",
                             "Add payment: Pay type: \"P\", PaySum: \"5.00\""}));
  EXPECT_EQ(std::count(view_.questions.begin(), view_.questions.end(), question), 1);
}

TEST_F(RefundTest, EveryDemoReceiptKindGoesThrough) {
  Start();
  // leva, foreign currency, three discounts, styled lines and codes, a voided line
  for (const std::string number : {"1004", "1005", "1006", "1007", "1008"}) {
    SCOPED_TRACE(number);
    Refund(number, mrNo);
    ExpectDone(number);
  }
  EXPECT_EQ(printer_->PaperRoll().size(), 5u);
  EXPECT_TRUE(LogHasInOrder({"Price: \"0.66\"",  // 1.30 leva
                             "Add payment: Pay type: \"P\", PaySum: \"4.55\"",
                             "Pay course.: \"0.92000\", Curr.abr.: \"USD\"",
                             "Add discount: DiscType: \"1\", DiscValue: \"-10.00\"",
                             "Add discount: DiscType: \"2\", DiscValue: \"-5.00\"",
                             "Add discount: DiscType: \"3\", DiscValue: \"-1.00\"",
                             "Add text line: Command: \"DBWIDTH\"",
                             "Add text line: Command: \"QRCODE\", Line: "
                             "\"https://demo.example/r/1007\""}));
  EXPECT_EQ(Log().find(Cp("Кифли\"")), std::string::npos);  // the voided article
}

TEST_F(RefundTest, AnInvoiceBecomesACreditNote) {
  printer_->SetCreditNoteRange(1, 10, 10);  // used up: a new range from the typed number
  Start();
  Refund("1009", mrNo, {}, {{true, "5001"}});
  ExpectDone("1009");
  const auto cmds = CommandsAfter(0);
  EXPECT_NE(std::find(cmds.begin(), cmds.end(), 0x42), cmds.end());
  EXPECT_NE(std::find(cmds.begin(), cmds.end(), 0x39), cmds.end());
  // The doubled quotes after Bulstat, Town and the rest are the log line's own wording, kept.
  EXPECT_TRUE(LogHasInOrder({"PrefInvoiceNo: \"5001\"", "Stron_InvoiceNo: \"123\"",
                             "Customer info: FirmName: \"" + Cp("Демо Търговия ЕООД") +
                                 "\", Bulstat: \"201234567\"\", Town: \"" + Cp("София") + "\"\"",
                             "Reciept closed. Inv No: 123"}));

  // A range not used up keeps going; the log names the printer's current number.
  printer_->SetCreditNoteRange(1, 100, 42);
  // Yes: refund it again; Yes: with the printer's number 42
  Refund("1009", mrNo, {mrYes, mrYes}, {{true, "6001"}});
  ExpectDone("1009");
  EXPECT_TRUE(LogHasInOrder({"Cant't set new range for credit inv. Old range not exhausted",
                             "Reciept closed. Inv No: 42"}));
}

// The credit note's range is read and set before anything is recorded or opened. The line
// dying right after the range was set, and again right after it is read on the next attempt,
// leaves nothing printed; the attempt after that prints one credit note, with the number typed,
// paid its total.
TEST_F(RefundTest, TheLineDyingAtTheCreditNoteRangeTwiceThenARetryPrintsOneCreditNote) {
  printer_->SetCreditNoteRange(1, 10, 10);
  Start();
  printer_->WatchHostLine(device_->SlavePath());
  const std::vector<std::pair<bool, std::string>> typed = {{true, "5001"}};
  for (const int occurrence : {2, 1}) {  // the range's set, then its read
    SCOPED_TRACE(occurrence);
    printer_->InjectFaultAt(devsim::PrinterFault::kAnswerLost, 0x42, occurrence);
    Refund("1009", mrNo, {}, typed);
    EXPECT_EQ(view_.errors.size(), 1u);
    EXPECT_TRUE(printer_->PaperRoll().empty());
  }
  Refund("1009", mrNo, {}, typed);
  ExpectDone("1009");
  const auto roll = printer_->PaperRoll();
  ASSERT_EQ(roll.size(), 1u);
  EXPECT_NE(roll[0].find("PAID P 120.00\n"), std::string::npos) << roll[0];
  EXPECT_NE(roll[0].find("TOTAL 120.00\n"), std::string::npos) << roll[0];
  EXPECT_TRUE(LogHasInOrder({"PrefInvoiceNo: \"5001\"", "Reciept closed. Inv No: 5001"}));
}

// Ordinance N-18, art. 31: a return above the cash held is refused, not asked, in the printer's
// currency.
TEST_F(RefundTest, TheCashRefusalNamesTheCurrency) {
  printer_->SetCash(0, 100);  // 1.00 in the drawer
  Start();
  Refund("1001", mrNo);
  EXPECT_EQ(form_->LastResult(), TActionResult::arFailed);
  EXPECT_NE(form_->Reciept(), nullptr);
  EXPECT_EQ(view_.questions.size(), 1u);  // the reason only
  ASSERT_EQ(view_.errors.size(), 1u);
  EXPECT_NE(view_.errors[0].find("4.90 EUR"), std::string::npos) << view_.errors[0];
  EXPECT_NE(view_.errors[0].find("(1.00 EUR)"), std::string::npos) << view_.errors[0];
  EXPECT_TRUE(printer_->PaperRoll().empty());

  printer_->SetCurrencyMode(0);
  Refund("1001", mrNo);
  ASSERT_EQ(view_.errors.size(), 1u);
  EXPECT_NE(view_.errors[0].find("4.90 BGN"), std::string::npos) << view_.errors[0];
  printer_->SetCash(0, 490);
  Refund("1001", mrNo);
  ExpectDone("1001");
}

TEST_F(RefundTest, AFailingArticleStopsTheRefundAndARetryCompletes) {
  Start();
  printer_->InjectFault(devsim::PrinterFault::kNak, -1, 0x31);
  Refund("1001", mrNo);
  ASSERT_EQ(view_.errors.size(), 1u);
  EXPECT_EQ(view_.errors[0].substr(0, msgError.size() + 1), msgError + "\r");
  EXPECT_NE(form_->Reciept(), nullptr);
  EXPECT_TRUE(view_.refundEnabled);
  EXPECT_EQ(view_.waitDepth, 0);
  EXPECT_TRUE(printer_->OpenReceipt().has_value());
  EXPECT_TRUE(LogHasInOrder({"[ERROR]Do strono failed:  Print plu failed: "}));
  printer_->ClearFaults();
  view_.choiceAnswers = {mrNo};
  view_.errors.clear();
  form_->OKbtnClick();
  ExpectDone("1001");
}

TEST_F(RefundTest, FailingCodesDoNotStopTheRefund) {
  printer_->InjectFault(devsim::PrinterFault::kSilence, -1, 0x54);
  Start();
  Refund("1007", mrNo);
  ExpectDone("1007");
  EXPECT_TRUE(LogHasInOrder({"Failed print barcode: Print barcode failed: ",
                             "Failed print barcode: Print qrcode failed: ", "Reciept closed."}));
}

TEST_F(RefundTest, TheDrawerOpensOnlyWhenTheSettingsSaySo) {
  for (const bool drawer : {false, true}) {
    SCOPED_TRACE(drawer);
    TempDir::Write(dir_.File("storno.ini"), std::string("[COMMUNICATION]\r\nCOMPORT=COM12\r\n") +
                                                "[OTHER]\r\nOPENCASHDRW=" + (drawer ? "1" : "0") +
                                                "\r\n");
    form_.reset();
    Start();
    const size_t before = printer_->Commands().size();
    Refund("1001", mrNo, drawer ? std::vector<TModalResult>{mrYes} : std::vector<TModalResult>{});
    ExpectDone("1001");
    const auto cmds = CommandsAfter(before);
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), 0x6A), drawer ? 1 : 0);
  }
}

// The printer goes silent right after the k-th of three articles; the retry cancels the open
// receipt first and completes with exactly one closed refund receipt.
TEST_F(RefundTest, ARetryAfterThePrinterWentSilentCompletesOnce) {
  Start();
  for (const int k : {1, 2, 3}) {
    SCOPED_TRACE(k);
    std::string data = "r_fiscal,2026-03-01T10:00:00,60" + std::to_string(k) +
                       "\r\nheader,1,1,Op@DT000001-0001-000060" + std::to_string(k) + "\r\n";
    for (int article = 1; article <= 3; ++article) {
      data += "plu,1,1.000,1.00,2,Article" + std::to_string(article) + "\r\n";
      if (article == k) data += "cmt,marker\r\n";
    }
    data += "pt,0,3.00,1.00000,EUR,0,0.00\r\n";
    const std::string number = "60" + std::to_string(k);
    journal_->AddReceipt(600 + k, "RECEIPT " + number, data);

    const size_t rollBefore = printer_->PaperRoll().size();
    printer_->InjectFault(devsim::PrinterFault::kSilence, -1, 0x36);
    Refund(number, mrNo);
    ASSERT_EQ(view_.errors.size(), 1u);
    EXPECT_NE(form_->Reciept(), nullptr);
    EXPECT_TRUE(view_.refundEnabled);
    ASSERT_TRUE(printer_->OpenReceipt().has_value());  // left open until the next run

    printer_->ClearFaults();
    view_.choiceAnswers = {mrNo};
    view_.infos.clear();
    view_.errors.clear();
    form_->OKbtnClick();
    ExpectDone(number);
    const auto roll = printer_->PaperRoll();
    ASSERT_EQ(roll.size(), rollBefore + 2);
    EXPECT_NE(roll[rollBefore].find("CANCELLED"), std::string::npos);
    EXPECT_NE(roll[rollBefore + 1].find("FISCAL RECEIPT"), std::string::npos);
    EXPECT_NE(roll[rollBefore + 1].find("REASON R FM 50123456 No " + number), std::string::npos);
    for (const char* article : {"Article1", "Article2", "Article3", "marker"})
      EXPECT_NE(roll[rollBefore + 1].find(article), std::string::npos) << article;
  }
}

// A tax group that no letter stands for: the receipt cannot be printed whole, so it is refused
// before the printer is touched, naming the article.
TEST_F(RefundTest, AnArticleWithoutATaxLetterStopsTheRefund) {
  journal_->AddReceipt(700, "RECEIPT 700",
                       "r_fiscal,2026-03-01T10:00:00,700\r\nheader,1,1,Op@DT000001-0001-0000700\r\n"
                       "plu,1,1.000,1.00,300,Odd\r\npt,0,1.00,1.00000,EUR,0,0.00\r\n");
  Start();
  Refund("700", mrNo);
  ASSERT_EQ(view_.errors.size(), 1u);
  EXPECT_EQ(view_.errors[0].find(msgError + "\r" + msgCannotPrintLine), 0u) << view_.errors[0];
  EXPECT_EQ(form_->LastResult(), TActionResult::arFailed);
  EXPECT_TRUE(printer_->Commands().empty());
  EXPECT_TRUE(LogHasInOrder({"[ERROR]Do strono failed:  Reciept cannot be printed whole: "}));
  EXPECT_EQ(Log().find('\0'), std::string::npos);
}

}  // namespace
