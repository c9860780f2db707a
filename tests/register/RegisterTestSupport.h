#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include "register/RefundRegister.h"

// An attempt with every field set, cp1251 bytes included, distinct per receipt number.
inline refreg::RefundAttempt SampleAttempt(int32_t receiptNo,
                                           const std::string& printerFmin = "50123456") {
  refreg::RefundAttempt a;
  a.PrinterFmin = printerFmin;
  a.PrinterSerial = "DT000001";
  a.ReceiptFmin = "02000001";
  a.ReceiptNo = receiptNo;
  a.UniqueSaleNo = "DT000001-0001-" + std::to_string(1000000 + receiptNo);
  a.ReceiptDate = "2026-01-15 10:20:30";
  a.Reason = 'R';
  a.OsUser = "\xCA\xE0\xF1\xE8\xE5\xF0";  // "Касиер"
  a.ProgramVersion = "1.6.1.0";
  a.Host = "till-1";
  a.DeskId = "5f0c2a9e7d3b41c8a6e2f19d0b7c4e13";
  return a;
}

inline std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

// One value of a query on the file, read with a connection of its own (as another program would).
inline std::string QueryText(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + path);
  }
  sqlite3_stmt* st = nullptr;
  std::string value;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(st, 0);
    value = text ? reinterpret_cast<const char*>(text) : "";
    rc = SQLITE_DONE;
  }
  const std::string error = sqlite3_errmsg(db);
  sqlite3_finalize(st);
  sqlite3_close(db);
  if (rc != SQLITE_DONE) throw std::runtime_error(sql + ": " + error);
  return value;
}
