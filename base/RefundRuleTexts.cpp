/*
 * Defines the refund-rule, cash-only and credit-note texts declared in RefundRuleTexts.h. Each is
 * a constant that Cp builds from a Bulgarian literal when the program starts.
 */
#include "base/RefundRuleTexts.h"

#include "platform/Cp1251.h"

using platform::Cp;

// The reason's name is typed again inside this literal, so renaming msgReasonOperError in
// StrResUnit.cpp leaves this text naming the old one.
const std::string msgOperErrorLate = Cp("Сторно с основание \"Опер.грешка\" се допуска само до");
const std::string msgOperErrorLateEnd = Cp("включително.");
const std::string msgCashPayout = Cp("Сумата за връщане");
const std::string msgCashAboveHeld = Cp("надвишава наличните в брой във фискалното устройство");
const std::string msgCashPutInFirst = Cp("Първо внесете служебно в касата поне");
const std::string msgCashThenAgain = Cp("и сторнирайте отново.");
const std::string msgPaidWith = Cp("Платено с");
const std::string msgPayCard = Cp("карта");
const std::string msgPayKind = Cp("плащане вид");
const std::string msgBackInCash = Cp("връща се в брой");
const std::string msgCreditNoteByPrinter =
    Cp("Фискалното устройство ще издаде кредитното известие със своя пореден номер");
const std::string msgCreditNoteNotTyped = Cp("Въведеният номер не се използва:");
