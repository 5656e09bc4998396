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

// "минута" with a number, in the three forms Russian gives it: one (1, 21,
// 101), few (2–4, 22–24) and many (0, 5–20, 25–30), as the subject of a
// sentence and as its object ("за 21 минуту").
inline const QString MinutesNominative[] = {QStringLiteral("%1 минута"), QStringLiteral("%1 минуты"),
                                            QStringLiteral("%1 минут")};
// The time left, spoken: the verb agrees with the number («осталась 1 минута»).
inline const QString TimeLeftSpokenOne = QStringLiteral("Осталась ");
inline const QString TimeLeftSpoken = QStringLiteral("Осталось ");
inline const QString MinutesAccusative[] = {QStringLiteral("%1 минуту"), QStringLiteral("%1 минуты"),
                                            QStringLiteral("%1 минут")};

// A test that the last run left unfinished (a crash, a power cut), offered at
// the next start: %1 is the name the pupil typed, %2 the minutes left.
inline const QString ResumeTitle = QStringLiteral("Тест");
inline const QString ResumeQuestion = QStringLiteral("Прерванный тест: «%1».\n"
                                                     "До конца теста осталось %2.\n"
                                                     "Продолжить этот тест?");
inline const QString ResumeTimeOver = QStringLiteral("Прерванный тест: «%1».\n"
                                                     "Время теста уже вышло.\n"
                                                     "Завершить тест с сохранёнными ответами?");
// %1 the journal's full path, %2 the name it is kept under.
inline const QString JournalUnreadable =
        QStringLiteral("Не удалось прочитать сохранённый ход теста из файла «%1»: файл повреждён или записан "
                       "другой версией программы. Файл оставлен под именем «%2».");
// %1 the journal's full path, %2 the reason.
inline const QString JournalNotWritten =
        QStringLiteral("Не удалось сохранить ход теста в файл «%1»: %2. Тест продолжается, но если компьютер "
                       "или программа сейчас выключатся, ответы будут потеряны.");
inline const QString JournalNotKeptAside =
        QStringLiteral("Не удалось отложить сохранённый ход теста «%1»: %2.");

} // namespace RunTexts
