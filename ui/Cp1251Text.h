#pragma once

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

// The text areas hold Unicode; program files, viewer texts and program lines are
// Windows-1251 bytes. These convert between the two through the interpreter's table.

// Every byte has a character (0x98, which has none in Windows-1251, is carried as U+0098).
QString decodeCp1251(std::string_view bytes);

// A character without a Windows-1251 form becomes "?"; a surrogate pair is one character
// and so one "?".
std::string encodeCp1251(QStringView text);

// The text as a Windows-1251 text area would take it: each character without a
// Windows-1251 form replaced by "?".
QString cp1251Representable(QStringView text);
