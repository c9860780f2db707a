/*
 * Decodes the refund request body with nlohmann::json in non-throwing mode, then walks each
 * top-level key through ReadField. ReadField checks type and range, fills TRefundRequestBody, and
 * hands list entries to ReadItem. The first failing key ends decoding with a TServiceError that
 * names it. nlohmann::json keeps object keys in a sorted map, so keys are visited alphabetically.
 * For the same reason, the compact dump kept as Canonical is identical for bodies that differ only
 * in key order or blanks.
 */
#include "app/service/RequestCodec.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

namespace {

using nlohmann::json;
using TResult = std::variant<TRefundRequestBody, TServiceError>;

constexpr size_t kMaxRequestIdBytes = 200;

TServiceError WrongType(const std::string& field, const std::string& expected) {
  return ServiceError("wrong_type", field + " must be " + expected, field);
}

// Accepts JSON integers only, so 5.0, being a float, is refused. An unsigned value beyond
// INT64_MAX is clamped to INT64_MAX, which lies above every high bound passed here (creditNote's
// is INT64_MAX - 1), so it is refused rather than wrapped.
std::optional<int64_t> WholeNumber(const json& value, int64_t low, int64_t high) {
  if (!value.is_number_integer()) return std::nullopt;
  const int64_t n = value.is_number_unsigned() && value.get<uint64_t>() > INT64_MAX
                        ? std::numeric_limits<int64_t>::max()
                        : value.get<int64_t>();
  if (n < low || n > high) return std::nullopt;
  return n;
}

// A quantity above zero with at most three decimals, in thousandths.
std::optional<int64_t> Thousandths(const json& value) {
  // Integers are accepted too: 2 gives 2000.
  if (!value.is_number()) return std::nullopt;
  const double q = value.get<double>();
  // Zero, negatives and anything above 1e9 are refused; the cap keeps the product far inside the
  // int64 range.
  if (!(q > 0) || q > 1e9) return std::nullopt;
  const double milli = q * 1000;
  // The tolerance absorbs binary rounding: 0.1 gives 100, while 1.0005 leaves half a thousandth
  // and is refused.
  if (std::fabs(milli - std::round(milli)) > 1e-6) return std::nullopt;
  return static_cast<int64_t>(std::llround(milli));
}

std::optional<TServiceError> ReadItem(const json& item, size_t index,
                                      std::vector<TRefundItem>& items) {
  const std::string at = "items[" + std::to_string(index) + "]";
  if (!item.is_object()) return WrongType(at, "an object");
  TRefundItem parsed;
  for (const auto& [key, value] : item.items()) {
    if (key == "article") {
      const auto n = WholeNumber(value, 1, std::numeric_limits<int32_t>::max());
      if (!n) return WrongType(at + ".article", "a whole number from 1");
      parsed.Article = static_cast<int32_t>(*n);
    } else if (key == "quantity") {
      const auto q = Thousandths(value);
      if (!q) return WrongType(at + ".quantity", "a number above 0 with up to three decimals");
      parsed.QuantityMilli = *q;
    } else {
      return ServiceError("unknown_field", "unknown field " + at + "." + key, at + "." + key);
    }
  }
  // Article 0 can only mean absent, since WholeNumber takes values from 1.
  if (parsed.Article == 0)
    return ServiceError("missing_field", at + ".article is required", at + ".article");
  // Compared against the items read so far; a repeated article fails on its later occurrence.
  for (const TRefundItem& other : items)
    if (other.Article == parsed.Article) return WrongType(at + ".article", "each article once");
  items.push_back(parsed);
  return std::nullopt;
}

std::optional<TServiceError> ReadBool(const json& value, const std::string& key,
                                      std::optional<bool>& target) {
  if (!value.is_boolean()) return WrongType(key, "true or false");
  target = value.get<bool>();
  return std::nullopt;
}

std::optional<TServiceError> ReadField(const std::string& key, const json& value,
                                       TRefundRequestBody& r) {
  if (key == "receipt") {
    const auto n = WholeNumber(value, 1, std::numeric_limits<int32_t>::max());
    if (!n) return WrongType(key, "a whole number from 1");
    r.Receipt = static_cast<int32_t>(*n);
  } else if (key == "reason") {
    // Only the exact one-letter texts pass; the first character is then stored.
    if (!value.is_string()) return WrongType(key, "\"O\", \"R\" or \"T\"");
    const std::string reason = value.get<std::string>();
    if (reason != "O" && reason != "R" && reason != "T")
      return WrongType(key, "\"O\", \"R\" or \"T\"");
    r.Reason = reason[0];
  } else if (key == "creditNote") {
    const auto n = WholeNumber(value, 1, std::numeric_limits<int64_t>::max() - 1);
    if (!n) return WrongType(key, "a whole number from 1");
    r.CreditNote = *n;
  } else if (key == "items") {
    // An empty list is refused, since leaving the key out is the way to ask for everything still
    // refundable.
    if (!value.is_array() || value.empty()) return WrongType(key, "a list of articles");
    for (size_t i = 0; i < value.size(); ++i)
      if (auto e = ReadItem(value[i], i, r.Items)) return e;
  } else if (key == "cashOnlyConfirmed") {
    return ReadBool(value, key, r.CashOnlyConfirmed);
  } else if (key == "cashExceedsConfirmed") {
    return ReadBool(value, key, r.CashExceedsConfirmed);
  } else if (key == "numberMismatchConfirmed") {
    return ReadBool(value, key, r.NumberMismatchConfirmed);
  } else if (key == "again") {
    const auto n = WholeNumber(value, 1, std::numeric_limits<int32_t>::max());
    if (!n) return WrongType(key, "the number of the receipt's newest refund receipt");
    r.Again = static_cast<int32_t>(*n);
  } else if (key == "requestId") {
    // The limit counts bytes of the UTF-8 text, not characters.
    if (!value.is_string() || value.get<std::string>().empty() ||
        value.get<std::string>().size() > kMaxRequestIdBytes)
      return WrongType(key, "a text of 1 to 200 bytes");
    r.RequestId = value.get<std::string>();
  } else {
    return ServiceError("unknown_field", "unknown field " + key, key);
  }
  return std::nullopt;
}

}  // namespace

TResult DecodeRefundRequest(const std::string& body) {
  // Invalid UTF-8 in a string is a parse error too.
  const json parsed = json::parse(body, nullptr, false);
  if (parsed.is_discarded()) return ServiceError("bad_json", "the body is not valid JSON");
  if (!parsed.is_object()) return ServiceError("bad_json", "the body must be a JSON object");
  TRefundRequestBody request;
  for (const auto& [key, value] : parsed.items())
    if (auto e = ReadField(key, value, request)) return *e;
  // Checked after all keys, so a body with both a bad field and no receipt reports the bad field.
  if (request.Receipt == 0) return ServiceError("missing_field", "receipt is required", "receipt");
  if (request.RequestId.empty())
    return ServiceError("missing_field", "requestId is required", "requestId");
  // Set only once every check has passed; this is the text the idempotency layer hashes.
  request.Canonical = parsed.dump();
  return request;
}
