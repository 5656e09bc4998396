#pragma once

#include <QAbstractItemModel>
#include <QStringList>

// The questions tab's first four rows for the four answering attempts that
// the results window's tests feed (from files' rows and from the classroom
// server), worked out by hand: the most-missed questions first.
inline QString questionsRowText(const QAbstractItemModel &questions, int row)
{
    QStringList cells;
    for (int column = 0; column < questions.columnCount(); ++column)
        cells.append(questions.index(row, column).data().toString());
    return cells.join(u'|');
}

inline const QStringList FourAttemptsMostMissed = {
        QStringLiteral("1|Ученый, от имени которого произошло слово \"Алгоритм\"|25 % (Аль-Хорезми)|"
                       "Аль-Фараби — 50 %, Архимед — 25 %"),
        QStringLiteral("9|Выберите блок, которым обозначается ввод данных и вывод результатов|25 % (параллелограмм)|"
                       "прямоугольник — 25 %, овал — 25 %, ромб — 25 %"),
        QStringLiteral("15|Дана блок-схема алгоритма. Определите значение переменной y при x=-3|50 % (9)|"
                       "нет ответа — 25 %, -9 — 25 %"),
        QStringLiteral("10|Выберите блок, которым обозначается проверка условий|75 % (ромб)|прямоугольник — 25 %"),
};
