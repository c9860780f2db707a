/*
 * Defines every operator message declared in StrResUnit.h as a namespace-scope constant, built by
 * Cp from a Bulgarian literal during dynamic initialization, in the order written here. Globals in
 * other files that read these texts from their own initializers may run first and see strings not
 * yet constructed. Many texts end with a label such as "Файл:", "Ред:", "FMIN:" or "No". The
 * caller completes these with a location, number or value. A "\r" inside a literal makes the
 * message two lines.
 */
#include "base/StrResUnit.h"

#include "platform/Cp1251.h"

using platform::Cp;

// Two texts carry a Latin letter among the Cyrillic ones, as the device-side texts always had:
// the "e" after "не" in msgRecieptNotFound and the final "o" of msgExceedsCash.
const std::string msgConfirmClose = Cp("Потвърдете за затваряне на програмата");
const std::string msgInvalidRecieptNo = Cp("Невалиден номер на касова бележка");
const std::string msgTypeRecieptNo = Cp("Въведете номер на касова бележка и натиснете Enter");
const std::string msgInvalidInvoiceNo = Cp("Невалиден номер на фактура");
const std::string msgError = Cp("Грешка");
const std::string msgConnectError = Cp("Грешка при свързване с фискален принтер");
const std::string msgCommError = Cp("Грешка при комуникация с фискален принтер");
const std::string msgPleaseWait = Cp("Моля, изчакайте");
const std::string msgConnectOk = Cp("Успешно свързване с фискален принтер");
const std::string msgRecieptDataError = Cp("Грешка при обработката на данните от касовата бележка");
const std::string msgNoItems = Cp("Не са открити артикули в касовата бележка");
const std::string msgRecieptNotFound = Cp("Касовата бележка не e намерена");
const std::string msgNoRecieptSelected = Cp("Не е избрана касова бележка за сторниране");
const std::string msgChooseReason = Cp("Изберете основание за сторниране");
// The four reasons the operator chooses from. msgTaxBaseInvoiceOnly repeats the third one's
// wording inside its own literal, so a renamed reason must be edited in both places.
const std::string msgReasonOperError = Cp("Опер.грешка");
const std::string msgReasonReturn = Cp("Връщане");
const std::string msgReasonTaxBase = Cp("Промяна дан.осн.");
const std::string msgReasonCancel = Cp("Отказ");
const std::string msgTaxBaseInvoiceOnly =
    Cp("Основание \"Промяна дан.осн.\" може да се използва само за фактури.");
const std::string msgPrinterInitError = Cp("Грешка при инициализация на фискално устройство");
const std::string msgStornoPrintError = Cp("Грешка при печат на сторно бележка");
const std::string msgComPort = Cp("Com порт");
const std::string msgInvoiceStorno = Cp("Сторниране на фактура");
const std::string msgEnterCreditNoteNo = Cp("Моля, въведете номер на новото кредитно известие");
const std::string msgStornoOk = Cp("Успешно сторниране на касова бележка");
const std::string msgNoPaper = Cp("Моля, заредете хартия в принтера. Няма хартия");
const std::string msgFiscalMemoryError = Cp("Хардуерен проблем с фискалната памет на принтера");
const std::string msgKlenEnd = Cp("Край на КЛЕН");
const std::string msgPrinterHardwareError = Cp("Хардуерен проблем с принтера");
const std::string msgAnnulledReciept = Cp("Не може да бъде сторнирана анулирана касова бележка.");
const std::string msgRefundReciept = Cp("Не може да бъде сторнирана сторно касова бележка.");
const std::string msgRecieptContents = Cp("Съдържание на касова бележка");
const std::string msgRecieptNo = Cp("Касова бележка No");
const std::string msgPartialStorno = Cp("Възможно е бележката да е частично сторнирана.");
// The "\r" puts the request to confirm on its own line under the statement that only cash is
// refunded.
const std::string msgCashOnly = Cp("Може да се сторнира само в брой.\rМоля, потвърдете");
// Unlike its neighbours, this text ends with a blank, so an amount can be appended directly after
// it.
const std::string msgPaidSum = Cp("Платената сума по касовата бележка ");
const std::string msgExceedsCash = Cp("надхвърля наличната във фискалното устройствo");
const std::string msgConfirmStorno = Cp("Потвърдете за строниране.");

// Adjacent literals are joined at compile time into one literal before Cp sees it. The blank at
// the end of the first piece is therefore the only space between the two words. The same holds for
// every split text below.
const std::string msgRegisterUnavailable =
    Cp("Регистърът на сторно бележките не може да бъде отворен или записан. Сторно бележка не е "
       "отпечатана.");
// Concatenation runs during dynamic initialization, and within this file that happens in
// definition order. msgRegisterUnavailable must stay defined above this line; below it, this line
// would read a string not yet constructed.
const std::string msgRegisterError = msgRegisterUnavailable + Cp("\rФайл:");
const std::string msgRegisterBusy =
    Cp("Регистърът на сторно бележките е зает от друга програма. Опитайте отново.");
// The group "storno" is written into the literal. UConstUnit.cpp names it separately in
// kStateGroup, so renaming the group means editing both. PrepareRegisterFile appends a blank and
// the folder after the final "Папка:".
const std::string msgRegisterFolderNotWritable =
    Cp("Папката на регистъра на сторно бележките не е достъпна за запис: потребителят трябва да е "
       "в група storno (sudo usermod -aG storno ПОТРЕБИТЕЛ, след това нов вход в системата). "
       "Сторно бележка не е отпечатана.\rПапка:");
const std::string msgAlreadyRefunded = Cp("Касовата бележка вече е сторнирана");
const std::string msgRefundDate = Cp("Дата");
const std::string msgRefundReceiptNo = Cp("Сторно бележка No");
const std::string msgRefundAgain = Cp("Да се сторнира ли отново");
const std::string msgRefundActiveElsewhere =
    Cp("Касовата бележка се сторнира в момента на друго работно място");
const std::string msgRefundInDoubt =
    Cp("Сторно бележката може да е отпечатана частично или изцяло. Следващият опит ще я довърши "
       "или анулира.");
const std::string msgNumberInData = Cp("Номер в данните на бележката");
const std::string msgContinueRefund = Cp("Да продължи ли сторнирането");
// Both end with "No" and take the receipt's number. They report which way an interrupted refund
// receipt was settled: finished or cancelled.
const std::string msgInterruptedClosed =
    Cp("Довършена е прекъснатата сторно бележка на касова бележка No");
const std::string msgInterruptedCancelled =
    Cp("Анулирана е прекъснатата сторно бележка на касова бележка No");
const std::string msgForeignOpenReceipt = Cp(
    "Във фискалния принтер имаше отворена бележка, непозната за програмата. Принтерът е върнат в "
    "изходно състояние. Проверете отпечатаното и опитайте отново.");
const std::string msgOpenNotCancellable =
    Cp("Във фискалния принтер има отворена сторно бележка, която не може да бъде анулирана. Нищо "
       "повече не е отпечатано.");
const std::string msgRegisterNotRecorded =
    Cp("Регистърът на сторно бележките не записа хода на сторнирането:");
// Three states of an interrupted refund receipt: printed and paid; paid in full but closing
// unknown; open with nothing paid. Each text promises what the next attempt will do.
const std::string msgOutcomeClosed =
    Cp("Сторно бележката е отпечатана и платена. Следващият опит само ще я запише в регистъра; не "
       "я сторнирайте отново.\rСторно бележка No");
const std::string msgOutcomeClosing =
    Cp("Сторно бележката е платена изцяло; не е известно дали принтерът я е затворил. Следващият "
       "опит ще я затвори, без да плаща отново.");
const std::string msgOutcomeNotPaid =
    Cp("Сторно бележката е отворена в принтера и нищо не е платено по нея. Следващият опит ще я "
       "анулира.");
// Covers the state the three texts above do not cover. It ends at "с командата:", where the
// command to record the answer follows. The two lower-case phrases below name the two answers the
// tape can give.
const std::string msgRefundUndecided =
    Cp("Не е известно дали прекъснатата сторно бележка е платена: плащане може да е изпратено, "
       "затваряне не е записано, а в принтера няма отворена бележка. Нищо не е отпечатано.\r"
       "Проверете контролната лента на принтера и запишете какво показва с командата:");
const std::string msgSettlePrinted = Cp("сторно бележката е отпечатана и платена");
const std::string msgSettleNotPrinted = Cp("няма такава сторно бележка");
const std::string msgSettled = Cp("Записано е в регистъра: сторно бележка на касова бележка No");
const std::string msgNothingToSettle =
    Cp("В регистъра няма незавършено сторниране на касова бележка No");
const std::string msgInterruptedOther =
    Cp("Прекъснатото сторниране беше с други артикули. Заявеното сега не е отпечатано.");
const std::string msgRefundRequestedToo = Cp("Да се сторнира ли и заявеното сега");
// The journal's FMIN and the printer's FMIN get separate texts. Both end with "FMIN:", followed by
// the value that was reported.
const std::string msgJournalFminInvalid =
    Cp("Електронната контролна лента не съобщава валиден номер на фискалната памет (FMIN), а "
       "сторно бележката трябва да го посочи. Сторно бележка не е отворена.\rFMIN:");
const std::string msgPrinterFminInvalid =
    Cp("Фискалният принтер не съобщава валиден номер на фискалната памет (FMIN). Сторно бележка "
       "не е отворена.\rFMIN:");
const std::string msgRegisterNotThisDesks =
    Cp("Регистърът на сторно бележките не е този, който работното място е използвало досега "
       "(изчезнал и създаден наново или подменен). Сторно бележка не е отпечатана.\rРегистър:");
// The remedy names the command "storno new-register" inside the literal, so a renamed command
// leaves this text stale.
const std::string msgStartNewRegister =
    Cp("Върнете файла на регистъра от резервно копие. Нов регистър се започва съзнателно с "
       "командата: storno new-register");
const std::string msgRegisterMissing =
    Cp("Файлът на регистъра на сторно бележките липсва, а работното място вече е работило с "
       "регистър. Сторно бележка не е отпечатана.\rФайл:");
const std::string msgDeskFileNotWritten =
    Cp("Самоличността на работното място не може да бъде записана. Сторно бележка не е "
       "отпечатана.\rФайл:");
const std::string msgNewRegisterStarted = Cp("Започнат е нов регистър на сторно бележките:");
const std::string msgRegisterExists =
    Cp("Файлът на регистъра вече съществува; преместете го, ако наистина започвате нов "
       "регистър.\rФайл:");
// Bare lower-case words with no punctuation, meant to be joined with numbers into a longer line.
const std::string msgAttempt = Cp("опит");
const std::string msgMinutesAgo = Cp("мин. назад");
const std::string msgCannotPrintLine =
    Cp("Касовата бележка не може да бъде отпечатана изцяло. Сторно бележка не е отворена.\rРед:");
const std::string msgManyReciepts = Cp("Данните от КЛЕН съдържат повече от една касова бележка");

// States that nothing was paid and that the refund receipt is being cancelled, so it fits only a
// path that has not yet paid.
const std::string msgRefundTotalMismatch =
    Cp("Сумата на сторно бележката във фискалния принтер не съвпада с изчислената от касовата "
       "бележка. Нищо не е изплатено; сторно бележката се анулира.");

const std::string msgReciept = Cp("Касова бележка");
const std::string msgNotInJournal = Cp("не е намерена в електронната контролна лента");
const std::string msgPortBusy = Cp("Портът се използва от друга програма.");
// The group "dialout" and the placeholder "ПОТРЕБИТЕЛ", which the operator replaces with the
// account name, are both written into the literal.
const std::string msgPortNoAccess =
    Cp("Няма права за достъп до порта: потребителят трябва да е в група dialout "
       "(sudo usermod -aG dialout ПОТРЕБИТЕЛ, след това нов вход в системата).");
const std::string msgPortMissing = Cp("Портът не съществува на този компютър.");
const std::string msgNoSerialPorts = Cp("Няма сериен порт");
const std::string msgNoSerialPortsFound =
    Cp("На този компютър не е намерен сериен порт: фискалното устройство не може да бъде "
       "свързано.");
const std::string msgPreviewRefund = Cp("Сторно бележка към касова бележка No");
const std::string msgPreviewCreditNote = Cp("Кредитно известие към фактура No");
const std::string msgPreviewTotal = Cp("Обща сума");
const std::string msgPreviewPayBack = Cp("За връщане в брой");
const std::string msgPreviewDiscount = Cp("Отстъпка");
const std::string msgPreviewSubtotalDiscount = Cp("Отстъпка върху междинната сума");
const std::string msgPreviewInLeva = Cp("Бележката е в лева");
// Same word as msgCourse in PreviewTexts.cpp, but a separate constant.
const std::string msgPreviewRate = Cp("курс");
const std::string msgPreviewCustomer = Cp("Получател");
const std::string msgCannotPrintWhole = Cp("Касовата бележка не може да бъде отпечатана изцяло.");
const std::string msgJournalLine = Cp("Ред от бележката");
const std::string msgRegisterUnread =
    Cp("Регистърът на сторно бележките не може да бъде прочетен: не е известно дали бележката "
       "вече е сторнирана.");
const std::string msgRefundHistory = Cp("История на сторнирането");
const std::string msgNoRefundsYet = Cp("Няма сторно бележки в регистъра.");
const std::string msgCreditNoteNo = Cp("Кредитно известие No");
const std::string msgPaidBack = Cp("Върната сума");
const std::string msgRefundWasPart = Cp("Сторнирана е част от касовата бележка, артикули");

const std::string msgNoSuchArticle = Cp("Касовата бележка няма артикул No");
// Both end with "No", so the article's number is appended after them.
const std::string msgQuantityAboveLeft =
    Cp("Исканото количество е повече от оставащото за сторниране от артикул No");
const std::string msgLeftToRefund = Cp("Остава за сторниране");
const std::string msgRefundedMeanwhile =
    Cp("Междувременно касовата бележка е сторнирана частично на друго работно място. Сторно "
       "бележка не е отворена.");
