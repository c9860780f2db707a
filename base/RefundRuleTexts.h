#pragma once

#include <string>

// The operator texts of the refund rules (Ordinance N-18, art. 31), of the cash-only question's
// payments and of the credit note's number, Bulgarian, as cp1251 bytes.

// "Опер.грешка" too late: the first part, the last day (dd.mm.yyyy), the second part.
extern const std::string msgOperErrorLate;
extern const std::string msgOperErrorLateEnd;
// The refund pays back more than the cash held: the amounts and what to do about it.
extern const std::string msgCashPayout;
extern const std::string msgCashAboveHeld;
extern const std::string msgCashPutInFirst;
extern const std::string msgCashThenAgain;
// The cash-only question: what was paid otherwise and what goes back in cash.
extern const std::string msgPaidWith;
extern const std::string msgPayCard;
extern const std::string msgPayKind;
extern const std::string msgBackInCash;
// The printer keeps its own credit-note number: the number, the one typed.
extern const std::string msgCreditNoteByPrinter;
extern const std::string msgCreditNoteNotTyped;
