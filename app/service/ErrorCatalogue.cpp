/*
 * Builds the service's error answers from two sources. ServiceError looks a code up in a fixed
 * table of status, Bulgarian operator text and retry advice. CoreFailure turns a refund layer's
 * failure kind into a code and a status, and carries that layer's own cp1251 texts over to UTF-8.
 * CoreFailure does not read the table: its statuses and retry flags come from its own chain of
 * cases. Both fill the same TServiceError, which the response codec then writes out as JSON.
 */
#include "app/service/ErrorCatalogue.h"

#include <map>
#include <regex>

#include "base/StrResUnit.h"
#include "platform/Cp1251.h"

namespace {

// One row of the catalogue: the HTTP status, the operator's text, whether the same request may
// later succeed, and the seconds a caller is told to wait, with 0 meaning no hint.
struct TEntry {
  int Status;
  const char* Message;  // UTF-8
  bool Retryable;
  int RetryAfter;
};

// Built once on first use as a function-local static and only read afterwards; ServiceError relies
// on the "internal" row being present for its fallback.
const std::map<std::string, TEntry>& Catalogue() {
  static const std::map<std::string, TEntry> entries = {
      {"bad_request", {400, "Невалидна HTTP заявка.", false, 0}},
      {"bad_json", {400, "Тялото на заявката не е валиден JSON.", false, 0}},
      {"body_too_large", {413, "Заявката е по-голяма от 64 kB.", false, 0}},
      {"request_timeout", {408, "Заявката не пристигна навреме.", false, 0}},
      {"not_implemented", {501, "Услугата не чете тяло с такова кодиране.", false, 0}},
      {"http_version_not_supported", {505, "Услугата говори само HTTP/1.0 и HTTP/1.1.", false, 0}},
      {"unknown_field", {400, "Заявката съдържа непознато поле.", false, 0}},
      {"wrong_type", {400, "Поле на заявката е от грешен тип или с невалидна стойност.", false, 0}},
      {"missing_field", {400, "Липсва задължително поле на заявката.", false, 0}},
      {"unauthorized", {401, "Липсва или е невалиден ключът за достъп.", false, 0}},
      {"not_found", {404, "Няма такъв адрес в услугата.", false, 0}},
      {"method_not_allowed", {405, "Адресът не приема този HTTP метод.", false, 0}},
      {"uri_too_long", {414, "Адресът на заявката е твърде дълъг.", false, 0}},
      {"unsupported_media_type",
       {415, "Тялото на заявката трябва да е JSON (Content-Type: application/json).", false, 0}},
      {"forbidden_origin", {403, "Услугата не приема заявки от уеб страници.", false, 0}},
      {"misdirected_request",
       {421, "Заявката е адресирана до име, което не е на тази услуга.", false, 0}},
      {"request_header_too_large", {431, "Заглавията на заявката са твърде големи.", false, 0}},
      {"invalid_receipt_number", {400, "Невалиден номер на касова бележка.", false, 0}},
      {"question_unanswered",
       {422, "Сторнирането задава въпрос, на който заявката не отговаря.", false, 0}},
      {"question_declined", {422, "Сторнирането е отказано с отговор на заявката.", false, 0}},
      {"field_not_asked",
       {422, "Заявката отговаря на въпрос, който сторнирането на тази бележка не задава.", false,
        0}},
      {"again_stale",
       {409, "Бележката е сторнирана след последния ѝ преглед. Прегледайте я отново.", false, 0}},
      {"request_id_reused", {422, "Този requestId е използван за друга заявка.", false, 0}},
      {"request_in_progress", {409, "Заявката с този requestId все още се изпълнява.", true, 2}},
      {"printer_busy", {503, "Принтерът е зает с други заявки. Опитайте отново.", true, 5}},
      {"shutting_down", {503, "Услугата спира. Опитайте отново по-късно.", true, 10}},
      {"internal", {500, "Вътрешна грешка на услугата.", true, 0}},
      // Ordinance N-18, art. 31: a return above the cash held is refused; with cash put in the
      // till, the same request may succeed.
      {"cash_insufficient",
       {422, "Сумата за връщане надвишава наличните в брой във фискалното устройство.", true, 0}},
  };
  return entries;
}

// A text for a program that may not see the machine: an absolute path becomes its file name, and
// the driver's bracketed command traces are left out (the log keeps both).
std::string Redacted(const std::string& text) {
  // An optional drive letter, then at least two separator-led segments, so "C:\data\logs\x.txt"
  // and "/var/log/app" match but a lone "/v1" does not.
  static const std::regex path(R"re((?:[A-Za-z]:)?(?:[/\\][^\s/\\:;,()"']+){2,}[/\\]?)re");
  // A bracketed run that starts with letters and a colon, together with the blanks before it, such
  // as " [CMD:48]".
  static const std::regex trace(R"(\s*\[[A-Za-z]+:[^\]]*\])");
  std::string out = std::regex_replace(text, trace, "");
  std::string result;
  auto begin = std::sregex_iterator(out.begin(), out.end(), path);
  std::size_t at = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    const std::string whole = it->str();
    // Searching back from the second-to-last character skips a trailing separator:
    // "C:\data\logs\x.txt" keeps "x.txt", while "/var/log/" keeps "log/".
    std::size_t cut = whole.find_last_of("/\\", whole.size() - 2);
    // Copies the untouched text between the previous match's end and this match's start.
    result += out.substr(at, static_cast<std::size_t>(it->position()) - at);
    result += whole.substr(cut == std::string::npos ? 0 : cut + 1);
    at = static_cast<std::size_t>(it->position() + it->length());
  }
  // Appends the tail after the last match; with no match at all, this is the whole trace-free
  // text.
  return result + out.substr(at);
}

// The code of a failure of the search or the refund, by its kind.
const char* CodeOf(TFailureKind kind) {
  // PrinterFailure, and any kind without a case, falls through to "printer_failure".
  switch (kind) {
    case TFailureKind::PrinterUnreachable:
      return "printer_unreachable";
    case TFailureKind::ReceiptNotFound:
      return "receipt_not_found";
    case TFailureKind::InvalidReceiptNo:
      return "invalid_receipt_number";
    case TFailureKind::AlreadyRefunded:
      return "already_refunded";
    case TFailureKind::RefundInProgress:
      return "refund_in_progress";
    case TFailureKind::CannotBePrinted:
      return "cannot_be_printed";
    case TFailureKind::RegisterUnavailable:
      return "register_unavailable";
    case TFailureKind::OutcomeInDoubt:
      return "outcome_in_doubt";
    case TFailureKind::CashInsufficient:
      return "cash_insufficient";
    case TFailureKind::PrinterFailure:
      break;
  }
  return "printer_failure";
}

}  // namespace

// Example: ServiceError("missing_field", "receipt is required", "receipt") gives status 400, code
// "missing_field", the catalogue text with " (receipt)" appended, and no retry. A code missing
// from the catalogue answers with the "internal" row (500) yet keeps the caller's detail and
// field.
TServiceError ServiceError(const std::string& code, const std::string& detail,
                           const std::string& field) {
  const auto found = Catalogue().find(code);
  const TEntry entry = found == Catalogue().end() ? Catalogue().at("internal") : found->second;
  TServiceError error;
  error.Status = entry.Status;
  // The code is rewritten to "internal" as well, so status, text and code agree for an unknown
  // code.
  error.Code = found == Catalogue().end() ? "internal" : code;
  error.Message = entry.Message;
  if (!field.empty()) error.Message += " (" + field + ")";
  error.Detail = detail;
  error.Field = field;
  error.RetryAfterSeconds = entry.RetryAfter;
  error.Retryable = entry.Retryable;
  return error;
}

TServiceError CoreFailure(TFailureKind kind, const std::string& userText,
                          const std::string& technical) {
  const std::string code = CodeOf(kind);
  TServiceError e;
  e.Code = code;
  // Paths and command traces are cut while the text is still cp1251, and only then converted to
  // UTF-8; the detail gets the same treatment.
  e.Message = platform::Cp1251ToUtf8(Redacted(userText));
  // The core separates the lines of a box with "\r"; JSON readers expect "\n".
  for (char& c : e.Message)
    if (c == '\r') c = '\n';
  e.Detail = platform::Cp1251ToUtf8(Redacted(technical));
  // The code string, not the kind, picks the status. Every branch sets Retryable except the
  // receipt_not_found, invalid_receipt_number, already_refunded and cannot_be_printed ones, which
  // keep the default false.
  if (code == "outcome_in_doubt") {
    e.Status = 502;
    e.Retryable = true;
    e.Detail += "; the refund receipt may be printed in part or in full";
    e.Recovery =
        "send the same request again (the same requestId and body): the interrupted refund is "
        "completed from the printer's state, or cancelled when nothing was paid, and its final "
        "result answered; it is never printed twice. Any other refund on this printer resolves "
        "it first as well.";
  } else if (code == "receipt_not_found") {
    e.Status = 404;
  } else if (code == "invalid_receipt_number") {
    e.Status = 400;
  } else if (code == "already_refunded") {
    e.Status = 409;
    // Names the request's "again" field, which a caller sets to refund a receipt that was refunded
    // already.
    e.Field = "again";
  } else if (code == "refund_in_progress") {
    // Same status as already_refunded, but retryable with a 5-second hint, since the other run may
    // end.
    e.Status = 409;
    e.Retryable = true;
    e.RetryAfterSeconds = 5;
  } else if (code == "cannot_be_printed") {
    e.Status = 422;
  } else if (code == "cash_insufficient") {
    // With cash put in the till, the same request may succeed.
    e.Status = 422;
    e.Retryable = true;
  } else if (code == "register_unavailable" || code == "printer_unreachable") {
    e.Status = 503;
    e.Retryable = true;
    e.RetryAfterSeconds = 5;
  } else {
    e.Status = 502;  // the printer refused or failed before the refund receipt was opened
    e.Retryable = true;
  }
  // An empty operator text falls back to msgStornoPrintError, converted from cp1251 like the rest.
  if (e.Message.empty()) e.Message = platform::Cp1251ToUtf8(msgStornoPrintError);
  return e;
}
