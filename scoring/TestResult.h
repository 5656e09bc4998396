#pragma once

#include <QString>
#include <QtGlobal>

// The outcome of one test, and the result page's texts made from it.
struct TestResult {
    int points1 = 0;       // 0..7, questions 1 to 7
    int grade1 = 2;        // 2..5
    int points2 = 0;       // 0..8, questions 8 to 15
    int grade2 = 2;        // 2..5
    quint8 finalGrade = 2; // integer part of the mean of the two grades
    QString comment;
};

// The captions of the result page's six written labels.
struct ResultTexts {
    QString name;    // LblName
    QString points1; // LblBall1
    QString points2; // LblBall2
    QString grade1;  // LblOcenka1
    QString grade2;  // LblOcenka2
    QString comment; // LblComment
};
