/*
 * Compares each of the fifteen questions in the bank with a second copy of its expected values,
 * written out here in full. The table tests work in pairs: a _data function fills one row per
 * question, and the function of the same name fetches that row and checks the Question the bank
 * returns for its page. Pages count from 0 while question numbers and row names count from 1, so
 * row Q10 asks for page 9. The remaining tests spell out single rules that the tables would not
 * make plain, such as how the focus order is read. No test changes anything or leaves state for
 * another, so they can run in any order.
 */
#include "QuestionBank.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

using IntList = QList<int>;

namespace {

// Turns the bank's rectangle into one that QCOMPARE can compare and print as a whole. The numbers
// stay in twips; nothing is scaled to pixels.
QRect twips(const Twips::Rect &r)
{
    // This form of QRect takes a width and a height, not a second corner. The braces also refuse a
    // narrowing conversion, so a field wider than int would not compile.
    return {r.x, r.y, r.w, r.h};
}

} // namespace

class TestQuestionBank : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest pairs these slots by name: it calls content_data() once, then content() once per row.
    // Rename both or neither.
    void content_data();
    void content();
    void layout_data();
    void layout();
    void focusOrderVisits();
    void illustration_data();
    void illustration();
    void initialSelectionOnlyOnQuestion1();
    void captionsAndTopics();
};

// The topic is the number behind the Topic value, and correct is an index from 0 into the captions
// of the same row. In Q1 correct is 1, which is the second caption, Аль-Хорезми.
void TestQuestionBank::content_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("topic");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("correct");

    // The values of a row must follow the order of the columns above and have exactly their types;
    // QTest checks this when the test runs, not when it compiles.
    QTest::newRow("Q1") << 0 << 1 << u"Ученый, от имени которого произошло слово \"Алгоритм\""_s
                        << QStringList{u"Аль-Фараби"_s, u"Аль-Хорезми"_s, u"Архимед"_s, u"Аль-Фергани"_s} << 1;
    // Texts are compared character by character, so the space before the comma in the second
    // caption belongs to the expected value.
    QTest::newRow("Q2") << 1 << 1 << u"Какое из этих определений алгоритма является неправильным?"_s
                        << QStringList{u"Набор указаний, которые в точности должен выполнить исполнитель, чтобы решить задачу"_s,
                                       u"Последовательность неточных указаний для решения задачи , часть из которых можно опустить"_s,
                                       u"Последовательность выполнения действий для достижения нужного результата с использованием данных"_s,
                                       u"Точное и полное предписание о последовательности выполнения конечного числа действий, необходимых для решения поставленной задачи"_s}
                        << 1;
    QTest::newRow("Q3") << 2 << 1 << u"Общее название объекта, для которого создаётся алгоритм"_s
                        << QStringList{u"Компьютер"_s, u"Робот"_s, u"Исполнитель"_s, u"Человек"_s} << 2;
    QTest::newRow("Q4") << 3 << 1
                        << u"Алгоритм не должен содержать указаний, смысл которых может восприниматься неоднозначно. Это свойство алгоритма называется ..."_s
                        << QStringList{u"Результативностью"_s, u"Массовостью"_s, u"Определенностью"_s, u"Прерывностью"_s} << 2;
    QTest::newRow("Q5") << 4 << 1
                        << u"После выполнения конечного числа действий должен быть получен ответ. Это свойство алгоритма называется ..."_s
                        << QStringList{u"Определенностью"_s, u"Результативностью"_s, u"Массовостью"_s, u"Прерывностью"_s} << 1;
    // The two spaces after "Это" are part of the expected text as well.
    QTest::newRow("Q6") << 5 << 1
                        << u"Вычислительный процесс должен быть разбит на отдельные указания и только выполнив требования одного указания можно переходить к следующему. Это  свойство алгоритма называется ..."_s
                        << QStringList{u"Определенностью"_s, u"Массовостью"_s, u"Результативностью"_s, u"Прерывностью"_s} << 3;
    QTest::newRow("Q7") << 6 << 1
                        << u"Свойство алгоритма применяться для решения множества однотипных задач, называется ..."_s
                        << QStringList{u"Определенностью"_s, u"Массовостью"_s, u"Результативностью"_s, u"Прерывностью"_s} << 1;
    // From this row on the topic is 2; the seven rows before it have topic 1.
    QTest::newRow("Q8") << 7 << 2 << u"Графическое представление алгоритма - это..."_s
                        << QStringList{u"Программа"_s, u"Словесно-пошаговая запись"_s, u"Таблица"_s, u"Блок-схема"_s} << 3;
    // Four entries and not an empty list, because content() collects one caption per option and
    // compares the lists with their lengths.
    const QStringList none{QString(), QString(), QString(), QString()};
    QTest::newRow("Q9") << 8 << 2 << u"Выберите блок, которым обозначается ввод данных и вывод результатов"_s << none << 2;
    QTest::newRow("Q10") << 9 << 2 << u"Выберите блок, которым обозначается проверка условий"_s << none << 3;
    QTest::newRow("Q11") << 10 << 2 << u"Выберите блок, которым обозначается вычисление"_s << none << 0;
    QTest::newRow("Q12") << 11 << 2 << u"Какая из структур изображена на рисунке?"_s
                         << QStringList{u"Следование"_s, u"Сокращенная развилка"_s, u"Полная развилка"_s, u"Цикл \"Пока\""_s} << 2;
    QTest::newRow("Q13") << 12 << 2 << u"Какая структура изображена на рисунке?"_s
                         << QStringList{u"Сокращенная развилка"_s, u"Полная развилка"_s, u"Цикл \"Пока\""_s, u"Цикл \"До\""_s} << 2;
    QTest::newRow("Q14") << 13 << 2 << u"Дана блок-схема алгоритма. К какому виду относится этот алгоритм?"_s
                         << QStringList{u"Линейный"_s, u"Разветвляющийся"_s, u"Циклический"_s, u"Сложный"_s} << 0;
    QTest::newRow("Q15") << 14 << 2 << u"Дана блок-схема алгоритма. Определите значение переменной y при x=-3"_s
                         << QStringList{u"11"_s, u"9"_s, u"5"_s, u"-9"_s} << 1;
}

void TestQuestionBank::content()
{
    QFETCH(int, page);
    QFETCH(int, topic);
    QFETCH(QString, text);
    QFETCH(QStringList, captions);
    QFETCH(int, correct);

    const Question &q = QuestionBank::question(page);
    // The number shown to the pupil is one more than the page: page 9 holds question 10.
    QCOMPARE(q.number, page + 1);
    // The enum is compared as an int because the column holds plain ints.
    QCOMPARE(int(q.topic), topic);
    QCOMPARE(q.text, text);
    QStringList actual;
    int correctCount = 0;
    for (const AnswerOption &o : q.options) {
        actual << o.caption;
        // A bool adds 0 or 1, so the sum is the number of options marked as right.
        correctCount += o.correct;
    }
    QCOMPARE(actual, captions);
    // Exactly one option may be marked. With the next check this also fixes which one it is, so no
    // second right answer can slip in.
    QCOMPARE(correctCount, 1);
    QVERIFY(q.options[correct].correct);
    // The bank's own lookup has to agree with the marks on the options, or the two would name
    // different answers.
    QCOMPARE(QuestionBank::correctOption(page), correct);
}

// All measures are in twips. The options of a question share one left edge, and tops, heights and
// widths are parallel lists indexed by option. The tops rise in each row, so an option's index is
// also its place from the top.
void TestQuestionBank::layout_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QRect>("textPlace");
    QTest::addColumn<int>("optionX");
    QTest::addColumn<IntList>("tops");
    QTest::addColumn<IntList>("heights");
    QTest::addColumn<IntList>("widths");
    QTest::addColumn<IntList>("focus"); // positions from the top, 1..4, in the order visited

    // The place of the question text for all rows but Q1 and Q3, which give their own.
    const QRect text(360, 480, 9375, 855);
    const IntList wide{8655, 8655, 8655, 8655};
    // Heights come before widths in a row, the reverse of QRect's order. The second option here is
    // expected at QRect(960, 3000, 1815, 375).
    QTest::newRow("Q1") << 0 << QRect(360, 480, 8535, 855) << 960 << IntList{1920, 3000, 4080, 5160}
                        << IntList{375, 375, 375, 495} << IntList{1575, 1815, 1455, 1935} << IntList{3, 1, 4, 2};
    QTest::newRow("Q2") << 1 << text << 1080 << IntList{1680, 2760, 4200, 5520}
                        << IntList{615, 975, 615, 615} << wide << IntList{1, 2, 3, 4};
    QTest::newRow("Q3") << 2 << QRect(240, 480, 8895, 735) << 960 << IntList{1920, 3000, 4080, 5160}
                        << IntList{375, 375, 375, 495} << IntList{1575, 1455, 1815, 1935} << IntList{3, 4, 1, 2};
    QTest::newRow("Q4") << 3 << text << 1080 << IntList{1800, 3000, 4080, 5520}
                        << IntList{615, 615, 975, 615} << wide << IntList{4, 1, 2, 3};
    QTest::newRow("Q5") << 4 << text << 1080 << IntList{1800, 2880, 4320, 5520}
                        << IntList{615, 975, 615, 615} << wide << IntList{2, 3, 1, 4};
    QTest::newRow("Q6") << 5 << text << 1080 << IntList{1800, 3000, 4200, 5280}
                        << IntList{615, 615, 615, 975} << wide << IntList{3, 1, 2, 4};
    QTest::newRow("Q7") << 6 << text << 1080 << IntList{1800, 2760, 4200, 5520}
                        << IntList{615, 975, 615, 615} << wide << IntList{2, 4, 1, 3};
    QTest::newRow("Q8") << 7 << text << 1080 << IntList{1800, 3000, 4080, 5040}
                        << IntList{615, 615, 615, 975} << wide << IntList{4, 3, 1, 2};
    QTest::newRow("Q9") << 8 << text << 1080 << IntList{1800, 3000, 3960, 5520}
                        << IntList{615, 615, 975, 615} << IntList{375, 495, 495, 495} << IntList{2, 4, 3, 1};
    QTest::newRow("Q10") << 9 << text << 1080 << IntList{1800, 3000, 4200, 5280}
                         << IntList{615, 615, 615, 975} << IntList{375, 495, 495, 495} << IntList{1, 4, 3, 2};
    QTest::newRow("Q11") << 10 << text << 1080 << IntList{1560, 3000, 4200, 5400}
                         << IntList{975, 615, 615, 615} << IntList{495, 495, 495, 375} << IntList{2, 3, 1, 4};
    QTest::newRow("Q12") << 11 << text << 1080 << IntList{1680, 2880, 3960, 5400}
                         << IntList{615, 615, 975, 615} << IntList{2055, 2775, 2415, 2295} << IntList{4, 2, 1, 3};
    QTest::newRow("Q13") << 12 << text << 1080 << IntList{1800, 3000, 4200, 5400}
                         << IntList{495, 495, 615, 495} << IntList{2655, 2655, 2055, 2055} << IntList{1, 3, 4, 2};
    QTest::newRow("Q14") << 13 << text << 1080 << IntList{1680, 3000, 4080, 5160}
                         << IntList{975, 615, 615, 615} << IntList{2175, 2535, 2055, 2535} << IntList{2, 3, 1, 4};
    QTest::newRow("Q15") << 14 << text << 1080 << IntList{1800, 2760, 4200, 5520}
                         << IntList{615, 975, 615, 615} << IntList{735, 735, 615, 735} << IntList{3, 1, 4, 2};
}

void TestQuestionBank::layout()
{
    QFETCH(int, page);
    QFETCH(QRect, textPlace);
    QFETCH(int, optionX);
    QFETCH(IntList, tops);
    QFETCH(IntList, heights);
    QFETCH(IntList, widths);
    QFETCH(IntList, focus);

    const Question &q = QuestionBank::question(page);
    QCOMPARE(twips(q.textPlace), textPlace);
    IntList visits;
    for (int i = 0; i < 4; ++i) {
        // A mismatch ends the test for this row at once, so later options are not reported until
        // the first is right.
        QCOMPARE(twips(q.options[i].place), QRect(optionX, tops[i], widths[i], heights[i]));
        // The bank counts options from 0 and the table from 1. For Q1 the stored order 2, 0, 3, 1
        // becomes 3, 1, 4, 2.
        visits << q.focusOrder[i] + 1;
    }
    QCOMPARE(visits, focus);
}

// The focus order is the order of the visits, not a rank per position: on
// question 1 the third option from the top comes first.
void TestQuestionBank::focusOrderVisits()
{
    // Read as visits, 2, 0, 3, 1 starts at Архимед. Read as ranks, the same numbers would start at
    // Аль-Хорезми, so this comparison tells the two readings apart.
    const Question &q = QuestionBank::question(0);
    QStringList visited;
    for (int index : q.focusOrder)
        visited << q.options[index].caption;
    // The parentheses keep the macro from taking the commas inside the braces as separators of its
    // own arguments.
    QCOMPARE(visited, (QStringList{u"Архимед"_s, u"Аль-Фараби"_s, u"Аль-Фергани"_s, u"Аль-Хорезми"_s}));
}

void TestQuestionBank::illustration_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("pictureName");
    QTest::addColumn<QRect>("picturePlace");
    QTest::addColumn<QStringList>("accessibleNames");

    // The names of the four drawn blocks in option order. The right answers in content_data()
    // point into this list: 2 for input and output, 3 for a condition, 0 for a calculation.
    const QStringList blocks{u"Прямоугольник"_s, u"Овал"_s, u"Параллелограмм"_s, u"Ромб"_s};
    const QStringList unnamed{QString(), QString(), QString(), QString()};
    // Pages 0 to 7, that is Q1 to Q8, have no illustration. addRow() is used for its printf-style
    // row name, which newRow() does not offer.
    for (int page = 0; page < 8; ++page) {
        QTest::addRow("Q%d", page + 1) << page << int(Illustration::None) << QString() << QString()
                                       << QRect() << unnamed;
    }
    for (int page = 8; page < 11; ++page) {
        QTest::addRow("Q%d", page + 1) << page << int(Illustration::Blocks) << QString() << QString()
                                       << QRect() << blocks;
    }
    const int picture = int(Illustration::Picture);
    // The picture numbers do not follow the question numbers: Q12 to Q15 use images 5, 3, 2 and 4,
    // so each pair is written out.
    QTest::newRow("Q12") << 11 << picture << u":/assets/image5.svg"_s << u"Image5"_s
                         << QRect(3960, 2040, 5970, 3825) << unnamed;
    QTest::newRow("Q13") << 12 << picture << u":/assets/image3.svg"_s << u"Image3"_s
                         << QRect(4080, 2040, 5460, 3495) << unnamed;
    QTest::newRow("Q14") << 13 << picture << u":/assets/image2.svg"_s << u"Image2"_s
                         << QRect(5040, 960, 2100, 5730) << unnamed;
    QTest::newRow("Q15") << 14 << picture << u":/assets/image4.svg"_s << u"Image4"_s
                         << QRect(3480, 1200, 5610, 5445) << unnamed;
}

void TestQuestionBank::illustration()
{
    QFETCH(int, page);
    QFETCH(int, kind);
    QFETCH(QString, picture);
    QFETCH(QString, pictureName);
    QFETCH(QRect, picturePlace);
    QFETCH(QStringList, accessibleNames);

    const Question &q = QuestionBank::question(page);
    QCOMPARE(int(q.illustration), kind);
    QCOMPARE(q.picture, picture);
    QCOMPARE(q.pictureName, pictureName);
    // For the other kinds the row's QRect() only fills the column, and the bank's picturePlace is
    // not checked.
    if (kind == int(Illustration::Picture)) {
        QCOMPARE(twips(q.picturePlace), picturePlace);
        // Natural size: one pixel per 15 twips, no rounding anywhere.
        QCOMPARE(q.picturePlace.w % Twips::PerPixel, 0);
        // For Q12, 5970 by 3825 twips gives 398 by 255 pixels with nothing left over. A size that
        // leaves a remainder would make the picture be scaled by a fraction.
        QCOMPARE(q.picturePlace.h % Twips::PerPixel, 0);
    }
    QStringList names;
    for (const AnswerOption &o : q.options)
        names << o.accessibleName;
    QCOMPARE(names, accessibleNames);
}

void TestQuestionBank::initialSelectionOnlyOnQuestion1()
{
    const Question &first = QuestionBank::question(0);
    // This has to come before the next two checks: a failed QCOMPARE leaves the function, so a
    // value of -1 is never used as an index.
    QCOMPARE(first.initialSelection, 0);
    QCOMPARE(first.options[first.initialSelection].caption, u"Аль-Фараби"_s);
    // The option selected at the start is a wrong one: index 0, while the right answer of this
    // question is index 1.
    QVERIFY(!first.options[first.initialSelection].correct);
    // The loop starts at 1 to leave out the first question; on the others -1 stands for no
    // selection, as it is no valid index.
    for (int page = 1; page < QuestionBank::Count; ++page)
        QCOMPARE(QuestionBank::question(page).initialSelection, -1);
}

void TestQuestionBank::captionsAndTopics()
{
    // caption() takes the page, not the question number. The three samples are the first page, the
    // first number with two digits and the last page.
    QCOMPARE(QuestionBank::caption(0), u"Вопрос 1."_s);
    QCOMPARE(QuestionBank::caption(9), u"Вопрос 10."_s);
    QCOMPARE(QuestionBank::caption(14), u"Вопрос 15."_s);
    QCOMPARE(QuestionBank::topicTitle(Topic::Algorithm), u"Алгоритм и его свойства"_s);
    QCOMPARE(QuestionBank::topicTitle(Topic::Flowchart), u"Блок-схемы алгоритмов"_s);
    // The row title is a text of its own and not the number put before topicTitle(): here it lacks
    // the "и" that the topic title has.
    QCOMPARE(QuestionBank::topicRowTitle(Topic::Algorithm), u"1. Алгоритм его свойства"_s);
    QCOMPARE(QuestionBank::topicRowTitle(Topic::Flowchart), u"2. Блок-схемы алгоритмов"_s);
}

// This main creates no application object, so what the bank does here must work without one. The
// moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestQuestionBank)
#include "tst_questionbank.moc"
