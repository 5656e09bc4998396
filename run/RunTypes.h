#pragma once

#include <QString>
#include <QtGlobal>

enum class RunState { Title, Running, Finished };

struct TestResult {
    int points1 = 0; // 0..7, questions 1 to 7
    int grade1 = 2;  // 2..5
    int points2 = 0; // 0..8, questions 8 to 15
    int grade2 = 2;  // 2..5
    quint8 final = 2; // integer part of the mean of the two grades
    QString comment;
};

// The captions of the result page's six written labels.
struct ResultTexts {
    QString name;    // LblName
    QString ball1;   // LblBall1
    QString ball2;   // LblBall2
    QString ocenka1; // LblOcenka1
    QString ocenka2; // LblOcenka2
    QString comment; // LblComment
};
