/*
 * Tallies the answers of the attempts that a filter shows and presents them as a table with one
 * row per question. An update counts each usable attempt into an array indexed by page, then
 * copies that array into the row list and sorts it. After the sort a row number no longer tells
 * the page, so later lookups go through the page stored in the row. Cell texts and percentages are
 * worked out on request from the stored counts and the shared number of attempts, so both must
 * come from the same update.
 */
#include "QuestionsModel.h"

#include "QuestionBank.h"
#include "ResultsFilter.h"
#include "ResultsTexts.h"

#include <algorithm>

QuestionsModel::QuestionsModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void QuestionsModel::update(const ResultsFilter &shown)
{
    beginResetModel();
    m_questions.clear();
    m_attempts = 0;
    // One slot per question, so a question nobody answered correctly still gets its row.
    std::array<Question, QuestionBank::Count> all{};
    for (int page = 0; page < QuestionBank::Count; ++page)
        all[size_t(page)].page = page;
    for (int r = 0, rows = shown.rowCount(); r < rows; ++r) {
        const ResultsRecord &record = shown.shownRow(r).record;
        if (!record.valid || !record.answers)
            continue;
        ++m_attempts;
        for (int page = 0; page < QuestionBank::Count; ++page) {
            int option = (*record.answers)[size_t(page)];
            // Question 1 starts with an option chosen: untouched, it stays chosen.
            if (option == 0)
                option = QuestionBank::question(page).initialSelection + 1;
            // Anything out of range counts as no answer, which also keeps the index inside the
            // five counters.
            if (option < 0 || option > 4)
                option = 0;
            Question &q = all[size_t(page)];
            ++q.chosen[size_t(option)];
            if (option == QuestionBank::correctOption(page) + 1)
                ++q.right;
        }
    }
    if (m_attempts > 0) {
        m_questions = QList<Question>(all.cbegin(), all.cend());
        // Stable, so questions with equally many right answers stay in page order.
        std::stable_sort(m_questions.begin(), m_questions.end(),
                         [](const Question &a, const Question &b) { return a.right < b.right; });
    }
    endResetModel();
}

QString QuestionsModel::optionName(int page, int option)
{
    if (option <= 0 || option > 4)
        return ResultsTexts::NoAnswer;
    const AnswerOption &o = QuestionBank::question(page).options[size_t(option - 1)];
    return o.caption.isEmpty() ? o.accessibleName.toLower() : o.caption;
}

int QuestionsModel::percent(int count) const
{
    // Rounds halves up in integers: 1 of 8 gives (200 + 8) / 16 = 13. The 64-bit factors keep the
    // products from overflowing int.
    return m_attempts == 0 ? 0 : int((200LL * count + m_attempts) / (2LL * m_attempts));
}

QString QuestionsModel::wrongText(const Question &q) const
{
    const int right = QuestionBank::correctOption(q.page) + 1;
    QList<int> options;
    // Starts at 0, so giving no answer is listed among the wrong choices.
    for (int option = 0; option <= 4; ++option)
        if (option != right && q.chosen[size_t(option)] > 0)
            options.append(option);
    // Equal counts keep option order, with no answer first.
    std::stable_sort(options.begin(), options.end(),
                     [&q](int a, int b) { return q.chosen[size_t(a)] > q.chosen[size_t(b)]; });
    QStringList parts;
    for (const int option : options)
        parts.append(ResultsTexts::OptionShare.arg(optionName(q.page, option)).arg(percent(q.chosen[size_t(option)])));
    return parts.join(QStringLiteral(", "));
}

int QuestionsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_questions.size());
}

int QuestionsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant QuestionsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_questions.size())
        return {};
    const Question &q = m_questions.at(index.row());
    switch (role) {
    case RawRole:
    case Qt::DisplayRole:
        switch (index.column()) {
        case Number: return q.page + 1;
        case Text: return QuestionBank::question(q.page).text;
        case Right:
            // Only this column differs between the roles: the bare number for RawRole, a text with
            // the right option's name for display.
            if (role == RawRole)
                return percent(q.right);
            return ResultsTexts::RightShare.arg(percent(q.right))
                    .arg(optionName(q.page, QuestionBank::correctOption(q.page) + 1));
        case Wrong: return wrongText(q);
        default: return {};
        }
    case Qt::ToolTipRole:
        if (index.column() == Text)
            return QuestionBank::question(q.page).text;
        return {};
    case Qt::TextAlignmentRole:
        return index.column() == Number ? QVariant(Qt::AlignCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant QuestionsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Number: return ResultsTexts::ColumnQuestionNumber;
    case Text: return ResultsTexts::ColumnQuestion;
    case Right: return ResultsTexts::ColumnRight;
    case Wrong: return ResultsTexts::ColumnWrong;
    default: return {};
    }
}
