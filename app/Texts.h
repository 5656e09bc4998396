#pragma once

#include <QString>

// The windows' fixed texts, exactly as designed. The questions, the topic
// names and the result table's rows are the question bank's.
namespace Texts {

// FrmMain
inline const QString MainCaption = QStringLiteral("Тест по Информатике");
inline const QString Subject = QStringLiteral("Предмет: Информатика");
// The blanks push the first topic onto a line of its own; %1 and %2 are the topics.
inline const QString Topics = QStringLiteral("Тест по темам:         \"%1\", \"%2\"");
// %1: the minutes allowed, "10 минут" unless the teacher gives more.
inline const QString Rules = QStringLiteral("Вы должны ответить на 15 вопросов за %1. Вам дается "
                                            "только одна попытка. Результаты фиксируются в памяти "
                                            "компьютера. Будьте внимательны!");
inline const QString Begin = QStringLiteral("Начать тест");
inline const QString Results = QStringLiteral("Результаты");
inline const QString Leave = QStringLiteral("Выйти");
inline const QString Back = QStringLiteral("Предыдущий");
inline const QString Next = QStringLiteral("Следующий");
inline const QString EndTest = QStringLiteral("Завершить тест");
inline const QString ResultCaption = QStringLiteral("Результат");
inline const QString TopicHeader = QStringLiteral("Тема");
inline const QString PointsHeader = QStringLiteral("Баллы");
inline const QString GradeHeader = QStringLiteral("Оценка");
inline const QString TellTheTeacher = QStringLiteral("Сообщите результат учителю!");

// FrmItogi
inline const QString ViewerCaption = QStringLiteral("Результаты");
inline const QString Ok = QStringLiteral("Ok");

// What a screen reader says of the pictures and the viewer's text.
inline const QString PortraitName = QStringLiteral("Портрет учёного");
inline const QString PortraitDescription =
        QStringLiteral("Пожилой бородатый мужчина в белой чалме и тёмно-красном халате, на фоне пергамента "
                       "с геометрическими линиями и письменами, в белой рамке фотокарточки");
inline const QString PictureName = QStringLiteral("Рисунок");
inline const QString ResultsTextName = QStringLiteral("Результаты тестов");

} // namespace Texts
