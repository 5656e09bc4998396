#pragma once

#include <QString>

// The fixed texts of the programs' command line, as --help shows them.
namespace CommandLineTexts {

inline const QString DirOption = QStringLiteral("Папка, в которой лежит файл результатов res.dt.");
inline const QString DirValue = QStringLiteral("папка");
inline const QString FilesName = QStringLiteral("файлы");
inline const QString FilesArgument = QStringLiteral("Файлы результатов, которые нужно открыть.");
inline const QString FilesSyntax = QStringLiteral("[файл…]");
// %1 and %2: the range, %3 the minutes without the option.
inline const QString MinutesOption =
        QStringLiteral("Сколько минут даётся на тест: целое число от %1 до %2 (без параметра — %3).");
inline const QString MinutesValue = QStringLiteral("минуты");
// %1: the value given, %2 and %3: the range.
inline const QString BadMinutes = QStringLiteral("Неверное время теста «%1»: укажите в параметре --minutes "
                                                 "целое число минут от %2 до %3.");
inline const QString ExtraArguments = QStringLiteral("Лишние параметры: %1");

} // namespace CommandLineTexts
