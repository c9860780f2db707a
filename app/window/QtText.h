#pragma once

#include <QString>
#include <string>

// The border between the cp1251 text of the core and Qt's strings.
QString FromCp(const std::string& cp1251);
std::string ToCp(const QString& text);

// A message-box text of the core: "\r" (and "\r\n") separates lines.
QString MessageText(const std::string& cp1251);
