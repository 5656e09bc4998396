#pragma once

#include <QString>

// The fixed texts of the programs' command line, as --help shows them.
namespace CommandLineTexts {

inline const QString DirOption = QStringLiteral("Папка, в которой лежит файл результатов res.dt.");
inline const QString DirValue = QStringLiteral("папка");
inline const QString FilesName = QStringLiteral("файлы");
inline const QString FilesArgument = QStringLiteral("Файлы результатов, которые нужно открыть.");
inline const QString FilesSyntax = QStringLiteral("[файл…]");
inline const QString ExtraArguments = QStringLiteral("Лишние параметры: %1");

} // namespace CommandLineTexts
