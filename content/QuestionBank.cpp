/*
 * Keeps the test's questions in one static table and serves them as Question records. On the first
 * call of questions(), build() goes through rows() once, turning the compact per-question columns
 * into four AnswerOption entries each and the keyboard order into indices from 0. The result is
 * kept in a static that the other lookups read, so nothing changes after that first call. Pages
 * are counted from 0 in every function here, while the number shown to the user is one higher.
 */
#include "QuestionBank.h"

#include <QStringList>

namespace {

// The order is x, y, width, height. Questions 1 and 3 override this place, and they are also the
// two that move their options to x = 960.
constexpr Twips::Rect TextPlace{360, 480, 9375, 855};
constexpr int OptionX = 1080;
// Ends the options where the question text ends: 1080 + 8655 = 9735, the same as 360 + 9375 for
// TextPlace. Change these numbers together.
constexpr int Wide = 8655; // the long captions of questions 2 and 4 to 8
constexpr std::array<int, 4> WideWidths{Wide, Wide, Wide, Wide};
// The caption-less options beside the drawn blocks: just the indicator.
constexpr std::array<int, 4> BesideBlocksWidths{375, 495, 495, 495};    // questions 9 and 10
// The widest of these options ends at 1080 + 495 = 1575, left of the drawn blocks, whose leftmost
// corner is at x = 1800 in FlowchartBlocks.cpp. Wider options would reach into the drawing.
constexpr std::array<int, 4> BesideBlocksWidthsQ11{495, 495, 495, 375}; // question 11

// One row per question: what the page shows and where, in twips relative to
// the page. Options are listed top to bottom; `focus` lists their positions,
// counted from 1 at the top, in the order the keyboard visits them.
struct Row {
    // The table uses designated initializers, which must follow the order of the fields here, so a
    // field cannot be moved without reordering the rows too. A field without a default that a row
    // leaves out becomes zero or empty without an error.
    Topic topic;
    QString text;
    Twips::Rect textPlace = TextPlace;
    int optionX = OptionX;
    std::array<QString, 4> captions = {}; // none beside the drawn blocks
    // Counted from 0, unlike `focus`. In the last row x = -3 fails the condition X>0, so the
    // picture's other branch gives Y = X² = 9, the caption at index 1; the 5 at index 2 is what
    // the wrong branch, X + 8, would give.
    int correct;                          // on-screen index of the page's Opt
    // The default belongs to `widths` alone. A row has to give `tops`, `heights` and `focus`
    // itself: a forgotten `focus` would be all zeros and come out of build() as -1, which is no
    // option's index.
    std::array<int, 4> tops, heights, widths = WideWidths, focus;
    // -1 is no option's index. The first question alone sets another value, 0, which is not its
    // correct answer.
    int initialSelection = -1;
    // Blocks needs no further fields, since FlowchartBlocks has its geometry fixed in code. Rows
    // with Picture fill in the four fields below as well.
    Illustration illustration = Illustration::None;
    QString picture = {};
    QString pictureName = {};
    // The option widths of the picture questions are chosen to end left of this place. In question
    // 12 the widest option ends at 1080 + 2775 = 3855 and the picture starts at 3960, so check one
    // when changing the other.
    Twips::Rect picturePlace = {};
    QString pictureDescription = {};
};

// The table is a local static, so its strings are made on the first call and not during program
// start.
const std::array<Row, QuestionBank::Count> &rows()
{
    // The position of a row decides its page and its question number, so inserting or moving a row
    // renumbers those after it. QuestionBank::Count must match the number of rows: one row too
    // many does not compile, but one too few compiles and leaves a question with an empty text at
    // the end.
    static const std::array<Row, QuestionBank::Count> table{{
        {.topic = Topic::Algorithm, .text = QStringLiteral("Ученый, от имени которого произошло слово \"Алгоритм\""),
         .textPlace = {360, 480, 8535, 855}, .optionX = 960,
         .captions = {QStringLiteral("Аль-Фараби"), QStringLiteral("Аль-Хорезми"), QStringLiteral("Архимед"), QStringLiteral("Аль-Фергани")}, .correct = 1,
         .tops = {1920, 3000, 4080, 5160}, .heights = {375, 375, 375, 495},
         .widths = {1575, 1815, 1455, 1935}, .focus = {3, 1, 4, 2}, .initialSelection = 0},
        {.topic = Topic::Algorithm, .text = QStringLiteral("Какое из этих определений алгоритма является неправильным?"),
         .captions = {QStringLiteral("Набор указаний, которые в точности должен выполнить исполнитель, чтобы решить задачу"),
                      QStringLiteral("Последовательность неточных указаний для решения задачи , часть из которых можно опустить"),
                      QStringLiteral("Последовательность выполнения действий для достижения нужного результата с использованием данных"),
                      QStringLiteral("Точное и полное предписание о последовательности выполнения конечного числа действий, необходимых для решения поставленной задачи")},
         .correct = 1, .tops = {1680, 2760, 4200, 5520}, .heights = {615, 975, 615, 615},
         .focus = {1, 2, 3, 4}},
        {.topic = Topic::Algorithm, .text = QStringLiteral("Общее название объекта, для которого создаётся алгоритм"),
         .textPlace = {240, 480, 8895, 735}, .optionX = 960,
         .captions = {QStringLiteral("Компьютер"), QStringLiteral("Робот"), QStringLiteral("Исполнитель"), QStringLiteral("Человек")}, .correct = 2,
         .tops = {1920, 3000, 4080, 5160}, .heights = {375, 375, 375, 495},
         .widths = {1575, 1455, 1815, 1935}, .focus = {3, 4, 1, 2}},
        {.topic = Topic::Algorithm,
         .text = QStringLiteral("Алгоритм не должен содержать указаний, смысл которых может восприниматься неоднозначно. Это свойство алгоритма называется ..."),
         .captions = {QStringLiteral("Результативностью"), QStringLiteral("Массовостью"), QStringLiteral("Определенностью"), QStringLiteral("Прерывностью")},
         .correct = 2, .tops = {1800, 3000, 4080, 5520}, .heights = {615, 615, 975, 615},
         .focus = {4, 1, 2, 3}},
        {.topic = Topic::Algorithm,
         .text = QStringLiteral("После выполнения конечного числа действий должен быть получен ответ. Это свойство алгоритма называется ..."),
         .captions = {QStringLiteral("Определенностью"), QStringLiteral("Результативностью"), QStringLiteral("Массовостью"), QStringLiteral("Прерывностью")},
         .correct = 1, .tops = {1800, 2880, 4320, 5520}, .heights = {615, 975, 615, 615},
         .focus = {2, 3, 1, 4}},
        {.topic = Topic::Algorithm,
         .text = QStringLiteral("Вычислительный процесс должен быть разбит на отдельные указания и только выполнив требования одного указания можно переходить к следующему. Это  свойство алгоритма называется ..."),
         .captions = {QStringLiteral("Определенностью"), QStringLiteral("Массовостью"), QStringLiteral("Результативностью"), QStringLiteral("Прерывностью")},
         .correct = 3, .tops = {1800, 3000, 4200, 5280}, .heights = {615, 615, 615, 975},
         .focus = {3, 1, 2, 4}},
        {.topic = Topic::Algorithm,
         .text = QStringLiteral("Свойство алгоритма применяться для решения множества однотипных задач, называется ..."),
         .captions = {QStringLiteral("Определенностью"), QStringLiteral("Массовостью"), QStringLiteral("Результативностью"), QStringLiteral("Прерывностью")},
         .correct = 1, .tops = {1800, 2760, 4200, 5520}, .heights = {615, 975, 615, 615},
         .focus = {2, 4, 1, 3}},
        {.topic = Topic::Flowchart, .text = QStringLiteral("Графическое представление алгоритма - это..."),
         .captions = {QStringLiteral("Программа"), QStringLiteral("Словесно-пошаговая запись"), QStringLiteral("Таблица"), QStringLiteral("Блок-схема")},
         .correct = 3, .tops = {1800, 3000, 4080, 5040}, .heights = {615, 615, 615, 975},
         .focus = {4, 3, 1, 2}},
        {.topic = Topic::Flowchart,
         .text = QStringLiteral("Выберите блок, которым обозначается ввод данных и вывод результатов"), .correct = 2,
         .tops = {1800, 3000, 3960, 5520}, .heights = {615, 615, 975, 615}, .widths = BesideBlocksWidths,
         .focus = {2, 4, 3, 1}, .illustration = Illustration::Blocks},
        {.topic = Topic::Flowchart, .text = QStringLiteral("Выберите блок, которым обозначается проверка условий"),
         .correct = 3, .tops = {1800, 3000, 4200, 5280}, .heights = {615, 615, 615, 975},
         .widths = BesideBlocksWidths, .focus = {1, 4, 3, 2}, .illustration = Illustration::Blocks},
        {.topic = Topic::Flowchart, .text = QStringLiteral("Выберите блок, которым обозначается вычисление"), .correct = 0,
         .tops = {1560, 3000, 4200, 5400}, .heights = {975, 615, 615, 615}, .widths = BesideBlocksWidthsQ11,
         .focus = {2, 3, 1, 4}, .illustration = Illustration::Blocks},
        {.topic = Topic::Flowchart, .text = QStringLiteral("Какая из структур изображена на рисунке?"),
         .captions = {QStringLiteral("Следование"), QStringLiteral("Сокращенная развилка"), QStringLiteral("Полная развилка"), QStringLiteral("Цикл \"Пока\"")},
         .correct = 2, .tops = {1680, 2880, 3960, 5400}, .heights = {615, 615, 975, 615},
         .widths = {2055, 2775, 2415, 2295}, .focus = {4, 2, 1, 3}, .illustration = Illustration::Picture,
         .picture = QStringLiteral(":/assets/image5.svg"), .pictureName = QStringLiteral("Image5"),
         .picturePlace = {3960, 2040, 5970, 3825},
         .pictureDescription =
             QStringLiteral("Сверху стрелка входит в ромб с надписью «Условие». От левого угла ромба, с подписью «Да», "
             "линия идёт влево и вниз, стрелкой в прямоугольник «Действие_1». От правого угла, с подписью «Нет», "
             "линия идёт вправо и вниз, стрелкой в прямоугольник «Действие_2». От обоих прямоугольников линии "
             "опускаются к одной горизонтальной линии, из её середины стрелка выходит вниз.")},
        {.topic = Topic::Flowchart, .text = QStringLiteral("Какая структура изображена на рисунке?"),
         .captions = {QStringLiteral("Сокращенная развилка"), QStringLiteral("Полная развилка"), QStringLiteral("Цикл \"Пока\""), QStringLiteral("Цикл \"До\"")},
         .correct = 2, .tops = {1800, 3000, 4200, 5400}, .heights = {495, 495, 615, 495},
         .widths = {2655, 2655, 2055, 2055}, .focus = {1, 3, 4, 2}, .illustration = Illustration::Picture,
         .picture = QStringLiteral(":/assets/image3.svg"), .pictureName = QStringLiteral("Image3"),
         .picturePlace = {4080, 2040, 5460, 3495},
         .pictureDescription =
             QStringLiteral("Сверху линия входит в ромб с надписью «Условие». От левого угла ромба, с подписью «Да», "
             "линия идёт стрелкой вниз в прямоугольник «Действие». От низа прямоугольника линия идёт вниз, "
             "влево к левому краю рисунка, вверх выше ромба и вправо, стрелкой во входящую линию над ромбом. "
             "От правого угла ромба, с подписью «Нет», линия идёт вправо, вниз ниже прямоугольника, влево "
             "под ромб и стрелкой вниз, за нижний край рисунка.")},
        {.topic = Topic::Flowchart,
         .text = QStringLiteral("Дана блок-схема алгоритма. К какому виду относится этот алгоритм?"),
         .captions = {QStringLiteral("Линейный"), QStringLiteral("Разветвляющийся"), QStringLiteral("Циклический"), QStringLiteral("Сложный")}, .correct = 0,
         .tops = {1680, 3000, 4080, 5160}, .heights = {975, 615, 615, 615},
         .widths = {2175, 2535, 2055, 2535}, .focus = {2, 3, 1, 4}, .illustration = Illustration::Picture,
         .picture = QStringLiteral(":/assets/image2.svg"), .pictureName = QStringLiteral("Image2"),
         .picturePlace = {5040, 960, 2100, 5730},
         .pictureDescription =
             QStringLiteral("Шесть пустых блоков один под другим, без надписей, соединённые пятью стрелками сверху вниз: "
             "овал, параллелограмм, прямоугольник, прямоугольник, параллелограмм, овал.")},
        {.topic = Topic::Flowchart,
         .text = QStringLiteral("Дана блок-схема алгоритма. Определите значение переменной y при x=-3"),
         .captions = {QStringLiteral("11"), QStringLiteral("9"), QStringLiteral("5"), QStringLiteral("-9")}, .correct = 1, .tops = {1800, 2760, 4200, 5520},
         .heights = {615, 975, 615, 615}, .widths = {735, 735, 615, 735}, .focus = {3, 1, 4, 2},
         .illustration = Illustration::Picture, .picture = QStringLiteral(":/assets/image4.svg"),
         .pictureName = QStringLiteral("Image4"), .picturePlace = {3480, 1200, 5610, 5445},
         .pictureDescription =
             QStringLiteral("Сверху вниз: овал «начало», стрелка, параллелограмм «X», стрелка, ромб «X>0». От левого угла "
             "ромба, с подписью «да», стрелка вниз в прямоугольник «Y := X + 8»; от правого угла, с подписью "
             "«нет», стрелка вниз в прямоугольник «Y := X²», X в квадрате. От обоих прямоугольников линии "
             "опускаются к одной горизонтальной линии; от её середины стрелка в параллелограмм «Y», стрелка, "
             "овал «конец».")},
    }};
    return table;
}

// The caption-less options of questions 9 to 11 stand beside these blocks, top to bottom.
const std::array<QString, 4> &blockNames()
{
    // The order must be that of the shapes from top to bottom in FlowchartBlocks.cpp, because the
    // rows' `correct` indices count on it: question 9 has 2, the parallelogram, question 10 has 3,
    // the rhombus, and question 11 has 0, the rectangle.
    static const std::array<QString, 4> names{
        QStringLiteral("Прямоугольник"), QStringLiteral("Овал"), QStringLiteral("Параллелограмм"), QStringLiteral("Ромб")};
    return names;
}

// Expands each row into a Question, gathering the parallel columns of the table into one record
// per option. It relies on every row holding `correct` from 0 to 3 and `focus` as a permutation of
// 1 to 4; neither is checked here.
std::array<Question, QuestionBank::Count> build()
{
    std::array<Question, QuestionBank::Count> questions;
    for (int page = 0; page < QuestionBank::Count; ++page) {
        const Row &row = rows()[page];
        Question &q = questions[page];
        q.number = page + 1;
        q.topic = row.topic;
        q.text = row.text;
        q.textPlace = row.textPlace;
        for (int i = 0; i < 4; ++i) {
            AnswerOption &option = q.options[i];
            option.caption = row.captions[i];
            // Flags exactly one option while the row's index is within 0 to 3. correctOption()
            // depends on that.
            option.correct = i == row.correct;
            // The four options share their left edge and differ in the rest. The first option of
            // question 1 becomes {960, 1920, 1575, 375}.
            option.place = {row.optionX, row.tops[i], row.widths[i], row.heights[i]};
            // From positions counted from 1 to indices counted from 0, still in visiting order:
            // {3, 1, 4, 2} in question 1 becomes {2, 0, 3, 1}, so the keyboard comes to the third
            // option from the top first.
            q.focusOrder[i] = row.focus[i] - 1;
            // The captions are empty in these questions, so the block's name is the only text that
            // tells such an option from the others. Elsewhere the name stays empty and the caption
            // does this.
            if (row.illustration == Illustration::Blocks)
                option.accessibleName = blockNames()[i];
        }
        q.initialSelection = row.initialSelection;
        q.illustration = row.illustration;
        q.picture = row.picture;
        q.pictureName = row.pictureName;
        q.picturePlace = row.picturePlace;
        q.pictureDescription = row.pictureDescription;
    }
    return questions;
}

} // namespace

namespace QuestionBank {

// Built on the first call and kept until the program ends, so callers may hold on to the reference
// and to the questions in it.
const std::array<Question, Count> &questions()
{
    static const std::array<Question, Count> all = build();
    return all;
}

const Question &question(int page)
{
    // The caller has to keep `page` within 0 to Count - 1. The assertion checks this in debug
    // builds; a release build indexes the array directly.
    Q_ASSERT(page >= 0 && page < Count);
    return questions()[page];
}

// Finds the answer by searching for the flag that build() set, so the index is not stored a second
// time in Question. For page 5, which is question 6, it gives 3.
int correctOption(int page)
{
    const auto &options = question(page).options;
    for (int i = 0; i < int(options.size()); ++i) {
        if (options[i].correct)
            return i;
    }
    // Reached only if no option is flagged, which a `correct` outside 0 to 3 in the table would
    // cause. The macro promises the compiler that this does not happen, so the -1 below is not a
    // result that callers can test for.
    Q_UNREACHABLE();
    return -1;
}

// Takes the page counted from 0 but shows the stored number: page 0 gives "Вопрос 1."
QString caption(int page)
{
    return QStringLiteral("Вопрос %1.").arg(question(page).number);
}

QString topicTitle(Topic topic)
{
    return topic == Topic::Algorithm ? QStringLiteral("Алгоритм и его свойства") : QStringLiteral("Блок-схемы алгоритмов");
}

// A text of its own, with the topic's number in front, and not composed from topicTitle(): a
// change of wording has to be made in both. In both functions any value other than
// Topic::Algorithm gets the flowchart title, so a third topic would need a case in each.
QString topicRowTitle(Topic topic)
{
    return topic == Topic::Algorithm ? QStringLiteral("1. Алгоритм его свойства") : QStringLiteral("2. Блок-схемы алгоритмов");
}

} // namespace QuestionBank
