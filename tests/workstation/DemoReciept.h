#pragma once

#include <gtest/gtest.h>

#include "app/demo/DemoJournal.h"
#include "devsim/JournalReceipts.h"
#include "receipt/RecieptUnit.h"

// Demo receipt `number` as the search would hold it: parsed, with the journal's fiscal memory.
inline TReciept DemoReciept(long number) {
  devsim::ReceiptJournal journal;
  EXPECT_TRUE(devsim::LoadJournalText(DemoJournalText(), journal));
  TReciept reciept;
  reciept.LoadFromText(journal.receipts.at(number).dataText);
  reciept.Header->FMIN = "50123456";
  return reciept;
}
