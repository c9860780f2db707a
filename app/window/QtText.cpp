/*
 * Converts between the core's cp1251 strings and QString by way of UTF-8. MessageText replaces
 * "\r\n" pairs before lone "\r", so "a\r\nb" becomes two lines, not three.
 */
#include "app/window/QtText.h"

#include "platform/Cp1251.h"

QString FromCp(const std::string& cp1251) {
  return QString::fromStdString(platform::Cp1251ToUtf8(cp1251));
}

std::string ToCp(const QString& text) {
  return platform::Utf8ToCp1251(text.toStdString());
}

QString MessageText(const std::string& cp1251) {
  QString text = FromCp(cp1251);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QChar('\r'), QChar('\n'));
  return text;
}
