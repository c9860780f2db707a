/*
 * Defines the refund-preview and pay-back texts declared in PreviewTexts.h. Each one is a
 * namespace-scope constant that Cp builds from a Bulgarian literal during dynamic initialization.
 * A global in another file that reads one of them from its own initializer may therefore find it
 * not yet constructed.
 */
#include "base/PreviewTexts.h"

#include "platform/Cp1251.h"

using platform::Cp;

const std::string msgNothingToRefund = Cp("Няма какво да се сторнира");
const std::string msgRefundedInFull = Cp("касовата бележка е сторнирана изцяло");
const std::string msgEarlierRefunds = Cp("Сторнирано досега");
const std::string msgRefundedTotal = Cp("Общо върнато");
const std::string msgRefundNoShort = Cp("Сторно No");
const std::string msgCourse = Cp("курс");
const std::string msgPaidByCard = Cp("платено с карта");
const std::string msgPaidByType = Cp("платено с плащане тип");
// The same words as msgBackInCash in RefundRuleTexts.cpp, but a separate constant, so changing one
// leaves the other as it was.
const std::string msgPaidBackInCash = Cp("връща се в брой");
const std::string msgReceiptTotal = Cp("Сумата на бележката");
const std::string msgRefundTotal = Cp("сторното е");
// Gives the reason a refund of a leva receipt can differ from its converted total: each price is
// rounded on its own.
const std::string msgEachPriceConverted = Cp("всяка цена се превръща в евро поотделно");
const std::string msgRepeatRefund = Cp("Повторно сторниране на цялата касова бележка");
const std::string msgRepeatNoReceipt = Cp("Първо потърсете касовата бележка");
const std::string msgRepeatNotRefunded =
    Cp("Касовата бележка не е сторнирана досега: сторнирайте я с бутона \"Сторниране\"");
const std::string msgRepeatSomethingLeft =
    Cp("От касовата бележка има още за сторниране: сторнирайте го с бутона \"Сторниране\"");
