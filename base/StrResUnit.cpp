#include "base/StrResUnit.h"

#include "platform/Cp1251.h"

using platform::Cp;

// Two texts carry a Latin letter among the Cyrillic ones, as the device-side texts always had:
// the "e" after "не" in msgRecieptNotFound and the final "o" of msgExceedsCash.
const std::string msgConfirmClose = Cp("Потвърдете за затваряне на програмата");
const std::string msgInvalidRecieptNo = Cp("Невалиден номер на касова бележка");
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
const std::string msgCashOnly = Cp("Може да се сторнира само в брой.\rМоля, потвърдете");
const std::string msgPaidSum = Cp("Платената сума по касовата бележка ");
const std::string msgExceedsCash = Cp("надхвърля наличната във фискалното устройствo");
const std::string msgConfirmStorno = Cp("Потвърдете за строниране.");

const std::string msgRegisterError =
    Cp("Регистърът на сторно бележките не може да бъде отворен или записан. Сторно бележка не е "
       "отпечатана.\rФайл:");
const std::string msgRegisterBusy =
    Cp("Регистърът на сторно бележките е зает от друга програма. Опитайте отново.");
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
const std::string msgCannotPrintLine =
    Cp("Касовата бележка не може да бъде отпечатана изцяло. Сторно бележка не е отворена.\rРед:");
const std::string msgManyReciepts = Cp("Данните от КЛЕН съдържат повече от една касова бележка");

const std::string msgRefundTotalMismatch =
    Cp("Сумата на сторно бележката във фискалния принтер не съвпада с изчислената от касовата "
       "бележка. Нищо не е изплатено; сторно бележката се анулира.");

const std::string msgReciept = Cp("Касова бележка");
const std::string msgNotInJournal = Cp("не е намерена в електронната контролна лента");
const std::string msgPortBusy = Cp("Портът се използва от друга програма.");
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

const std::string msgNoSuchArticle = Cp("Касовата бележка няма артикул No");
const std::string msgQuantityAboveLeft =
    Cp("Исканото количество е повече от оставащото за сторниране от артикул No");
const std::string msgLeftToRefund = Cp("Остава за сторниране");
const std::string msgRefundedMeanwhile =
    Cp("Междувременно касовата бележка е сторнирана частично на друго работно място. Сторно "
       "бележка не е отворена.");
