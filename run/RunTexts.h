#pragma once

#include <QString>

// The fixed texts of the test run, exactly as the pupil sees them.
namespace RunTexts {

inline const QString RegistrationTitle = QStringLiteral("Регистрация");
// Two lines, separated by a carriage return.
inline const QString RegistrationPrompt = QStringLiteral("Введите свою фамилию и класс,\rнапример: Иванов Сергей, 7б");
inline const QString EndTestTitle = QStringLiteral("Тест");
inline const QString EndTestQuestion = QStringLiteral("Вы уверены, что хотите завершить тест?");

// The line on the page while the results file waits for another program.
inline const QString FileBusyNote = QStringLiteral("Файл результатов занят другой программой, ждём…");

inline const QString TimeCaption = QStringLiteral("Осталось: %1 мин");

} // namespace RunTexts
