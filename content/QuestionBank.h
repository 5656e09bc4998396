#pragma once

#include "Twips.h"

#include <QString>
#include <array>

enum class Topic { Algorithm = 1, Flowchart = 2 };

enum class Illustration { None, Blocks, Picture };

struct AnswerOption {
    QString caption;        // empty beside a drawn block (questions 9 to 11)
    bool correct = false;   // the page's member of Opt; every other option belongs to Opt1
    Twips::Rect place;      // relative to the page
    QString accessibleName; // the block beside a caption-less option, else empty
};

struct Question {
    int number = 0; // 1..15, page index number - 1
    Topic topic = Topic::Algorithm;
    QString text;
    Twips::Rect textPlace;
    std::array<AnswerOption, 4> options;
    // The focus order: on-screen indexes 0..3 in the order in which Tab
    // reaches the page and the arrow keys go round its options.
    std::array<int, 4> focusOrder{};
    int initialSelection = -1; // on-screen index, or -1 for none
    Illustration illustration = Illustration::None;
    QString picture;           // resource path of the picture, questions 12 to 15
    QString pictureName;       // Image5, Image3, Image2, Image4
    Twips::Rect picturePlace;  // natural size: one pixel per 15 twips
    // What the picture shows, as a sighted pupil sees it, for a screen reader:
    // its blocks, texts and arrows, without naming the structure asked for.
    QString pictureDescription;
};

namespace QuestionBank {

inline constexpr int Count = 15;

const std::array<Question, Count> &questions();
const Question &question(int page);   // page 0..14
int correctOption(int page);          // on-screen index 0..3 of Opt(page)
QString caption(int page);            // "Вопрос N."
QString topicTitle(Topic topic);      // as on the title page
QString topicRowTitle(Topic topic);   // as in the result table

} // namespace QuestionBank
