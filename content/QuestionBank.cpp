#include "QuestionBank.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

// One row per question: what the page shows and where, in twips relative to
// the page. Options are listed top to bottom; `focus` lists their positions,
// counted from 1 at the top, in the order the keyboard visits them.
struct Row {
    Topic topic;
    QString text;
    Twips::Rect textPlace;
    int optionX;
    std::array<QString, 4> captions;
    int correct; // on-screen index of the page's Opt
    std::array<int, 4> tops, heights, widths, focus;
    int initialSelection = -1;
    Illustration illustration = Illustration::None;
    QString picture = {};
    QString pictureName = {};
    Twips::Rect picturePlace = {};
    QString pictureDescription = {};
};

constexpr Twips::Rect TextPlace{360, 480, 9375, 855};
constexpr int OptionX = 1080;
constexpr int Wide = 8655; // the long captions of questions 2 and 4 to 8
constexpr std::array<int, 4> WideWidths{Wide, Wide, Wide, Wide};
constexpr std::array<int, 4> Narrow1{375, 495, 495, 495};
constexpr std::array<int, 4> Narrow2{495, 495, 495, 375};

const std::array<Row, QuestionBank::Count> &rows()
{
    static const std::array<Row, QuestionBank::Count> table{{
        {Topic::Algorithm,
         u"Ученый, от имени которого произошло слово \"Алгоритм\""_s,
         {360, 480, 8535, 855}, 960,
         {u"Аль-Фараби"_s, u"Аль-Хорезми"_s, u"Архимед"_s, u"Аль-Фергани"_s}, 1,
         {1920, 3000, 4080, 5160}, {375, 375, 375, 495}, {1575, 1815, 1455, 1935}, {3, 1, 4, 2},
         0},
        {Topic::Algorithm,
         u"Какое из этих определений алгоритма является неправильным?"_s,
         TextPlace, OptionX,
         {u"Набор указаний, которые в точности должен выполнить исполнитель, чтобы решить задачу"_s,
          u"Последовательность неточных указаний для решения задачи , часть из которых можно опустить"_s,
          u"Последовательность выполнения действий для достижения нужного результата с использованием данных"_s,
          u"Точное и полное предписание о последовательности выполнения конечного числа действий, необходимых для решения поставленной задачи"_s},
         1,
         {1680, 2760, 4200, 5520}, {615, 975, 615, 615}, WideWidths, {1, 2, 3, 4}},
        {Topic::Algorithm,
         u"Общее название объекта, для которого создаётся алгоритм"_s,
         {240, 480, 8895, 735}, 960,
         {u"Компьютер"_s, u"Робот"_s, u"Исполнитель"_s, u"Человек"_s}, 2,
         {1920, 3000, 4080, 5160}, {375, 375, 375, 495}, {1575, 1455, 1815, 1935}, {3, 4, 1, 2}},
        {Topic::Algorithm,
         u"Алгоритм не должен содержать указаний, смысл которых может восприниматься неоднозначно. Это свойство алгоритма называется ..."_s,
         TextPlace, OptionX,
         {u"Результативностью"_s, u"Массовостью"_s, u"Определенностью"_s, u"Прерывностью"_s}, 2,
         {1800, 3000, 4080, 5520}, {615, 615, 975, 615}, WideWidths, {4, 1, 2, 3}},
        {Topic::Algorithm,
         u"После выполнения конечного числа действий должен быть получен ответ. Это свойство алгоритма называется ..."_s,
         TextPlace, OptionX,
         {u"Определенностью"_s, u"Результативностью"_s, u"Массовостью"_s, u"Прерывностью"_s}, 1,
         {1800, 2880, 4320, 5520}, {615, 975, 615, 615}, WideWidths, {2, 3, 1, 4}},
        {Topic::Algorithm,
         u"Вычислительный процесс должен быть разбит на отдельные указания и только выполнив требования одного указания можно переходить к следующему. Это  свойство алгоритма называется ..."_s,
         TextPlace, OptionX,
         {u"Определенностью"_s, u"Массовостью"_s, u"Результативностью"_s, u"Прерывностью"_s}, 3,
         {1800, 3000, 4200, 5280}, {615, 615, 615, 975}, WideWidths, {3, 1, 2, 4}},
        {Topic::Algorithm,
         u"Свойство алгоритма применяться для решения множества однотипных задач, называется ..."_s,
         TextPlace, OptionX,
         {u"Определенностью"_s, u"Массовостью"_s, u"Результативностью"_s, u"Прерывностью"_s}, 1,
         {1800, 2760, 4200, 5520}, {615, 975, 615, 615}, WideWidths, {2, 4, 1, 3}},
        {Topic::Flowchart,
         u"Графическое представление алгоритма - это..."_s,
         TextPlace, OptionX,
         {u"Программа"_s, u"Словесно-пошаговая запись"_s, u"Таблица"_s, u"Блок-схема"_s}, 3,
         {1800, 3000, 4080, 5040}, {615, 615, 615, 975}, WideWidths, {4, 3, 1, 2}},
        {Topic::Flowchart,
         u"Выберите блок, которым обозначается ввод данных и вывод результатов"_s,
         TextPlace, OptionX,
         {}, 2,
         {1800, 3000, 3960, 5520}, {615, 615, 975, 615}, Narrow1, {2, 4, 3, 1},
         -1, Illustration::Blocks},
        {Topic::Flowchart,
         u"Выберите блок, которым обозначается проверка условий"_s,
         TextPlace, OptionX,
         {}, 3,
         {1800, 3000, 4200, 5280}, {615, 615, 615, 975}, Narrow1, {1, 4, 3, 2},
         -1, Illustration::Blocks},
        {Topic::Flowchart,
         u"Выберите блок, которым обозначается вычисление"_s,
         TextPlace, OptionX,
         {}, 0,
         {1560, 3000, 4200, 5400}, {975, 615, 615, 615}, Narrow2, {2, 3, 1, 4},
         -1, Illustration::Blocks},
        {Topic::Flowchart,
         u"Какая из структур изображена на рисунке?"_s,
         TextPlace, OptionX,
         {u"Следование"_s, u"Сокращенная развилка"_s, u"Полная развилка"_s, u"Цикл \"Пока\""_s}, 2,
         {1680, 2880, 3960, 5400}, {615, 615, 975, 615}, {2055, 2775, 2415, 2295}, {4, 2, 1, 3},
         -1, Illustration::Picture, u":/assets/image5.svg"_s, u"Image5"_s, {3960, 2040, 5970, 3825},
         u"Сверху стрелка входит в ромб с надписью «Условие». От левого угла ромба, с подписью «Да», "
         "линия идёт влево и вниз, стрелкой в прямоугольник «Действие_1». От правого угла, с подписью «Нет», "
         "линия идёт вправо и вниз, стрелкой в прямоугольник «Действие_2». От обоих прямоугольников линии "
         "опускаются к одной горизонтальной линии, из её середины стрелка выходит вниз."_s},
        {Topic::Flowchart,
         u"Какая структура изображена на рисунке?"_s,
         TextPlace, OptionX,
         {u"Сокращенная развилка"_s, u"Полная развилка"_s, u"Цикл \"Пока\""_s, u"Цикл \"До\""_s}, 2,
         {1800, 3000, 4200, 5400}, {495, 495, 615, 495}, {2655, 2655, 2055, 2055}, {1, 3, 4, 2},
         -1, Illustration::Picture, u":/assets/image3.svg"_s, u"Image3"_s, {4080, 2040, 5460, 3495},
         u"Сверху линия входит в ромб с надписью «Условие». От левого угла ромба, с подписью «Да», "
         "линия идёт стрелкой вниз в прямоугольник «Действие». От низа прямоугольника линия идёт вниз, "
         "влево к левому краю рисунка, вверх выше ромба и вправо, стрелкой во входящую линию над ромбом. "
         "От правого угла ромба, с подписью «Нет», линия идёт вправо, вниз ниже прямоугольника, влево "
         "под ромб и стрелкой вниз, за нижний край рисунка."_s},
        {Topic::Flowchart,
         u"Дана блок-схема алгоритма. К какому виду относится этот алгоритм?"_s,
         TextPlace, OptionX,
         {u"Линейный"_s, u"Разветвляющийся"_s, u"Циклический"_s, u"Сложный"_s}, 0,
         {1680, 3000, 4080, 5160}, {975, 615, 615, 615}, {2175, 2535, 2055, 2535}, {2, 3, 1, 4},
         -1, Illustration::Picture, u":/assets/image2.svg"_s, u"Image2"_s, {5040, 960, 2100, 5730},
         u"Шесть пустых блоков один под другим, без надписей, соединённые пятью стрелками сверху вниз: "
         "овал, параллелограмм, прямоугольник, прямоугольник, параллелограмм, овал."_s},
        {Topic::Flowchart,
         u"Дана блок-схема алгоритма. Определите значение переменной y при x=-3"_s,
         TextPlace, OptionX,
         {u"11"_s, u"9"_s, u"5"_s, u"-9"_s}, 1,
         {1800, 2760, 4200, 5520}, {615, 975, 615, 615}, {735, 735, 615, 735}, {3, 1, 4, 2},
         -1, Illustration::Picture, u":/assets/image4.svg"_s, u"Image4"_s, {3480, 1200, 5610, 5445},
         u"Сверху вниз: овал «начало», стрелка, параллелограмм «X», стрелка, ромб «X>0». От левого угла "
         "ромба, с подписью «да», стрелка вниз в прямоугольник «Y := X + 8»; от правого угла, с подписью "
         "«нет», стрелка вниз в прямоугольник «Y := X²», X в квадрате. От обоих прямоугольников линии "
         "опускаются к одной горизонтальной линии; от её середины стрелка в параллелограмм «Y», стрелка, "
         "овал «конец»."_s},
    }};
    return table;
}

// The caption-less options of questions 9 to 11 stand beside these blocks, top to bottom.
const std::array<QString, 4> &blockNames()
{
    static const std::array<QString, 4> names{
        u"Прямоугольник"_s, u"Овал"_s, u"Параллелограмм"_s, u"Ромб"_s};
    return names;
}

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
            option.correct = i == row.correct;
            option.place = {row.optionX, row.tops[i], row.widths[i], row.heights[i]};
            q.focusOrder[i] = row.focus[i] - 1;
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

const std::array<Question, Count> &questions()
{
    static const std::array<Question, Count> all = build();
    return all;
}

const Question &question(int page)
{
    Q_ASSERT(page >= 0 && page < Count);
    return questions()[page];
}

int correctOption(int page)
{
    const auto &options = question(page).options;
    for (int i = 0; i < int(options.size()); ++i) {
        if (options[i].correct)
            return i;
    }
    Q_UNREACHABLE();
    return -1;
}

QString caption(int page)
{
    return u"Вопрос %1."_s.arg(question(page).number);
}

QString topicTitle(Topic topic)
{
    return topic == Topic::Algorithm ? u"Алгоритм и его свойства"_s : u"Блок-схемы алгоритмов"_s;
}

QString topicRowTitle(Topic topic)
{
    return topic == Topic::Algorithm ? u"1. Алгоритм его свойства"_s : u"2. Блок-схемы алгоритмов"_s;
}

} // namespace QuestionBank
