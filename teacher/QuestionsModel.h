#pragma once

#include <QAbstractTableModel>
#include <QList>

#include <array>

class ResultsFilter;

// For the attempts shown that carry the pupils' answers: per question, the
// share who chose the right option, each wrong one, or none; the questions
// the class missed most come first. Results files carry no answers (then
// there are no rows); a classroom server keeps them with each attempt.
class QuestionsModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Number, Text, Right, Wrong, ColumnCount };
    static constexpr int RawRole = Qt::UserRole; // int: the number, the share in per cent

    struct Question {
        int page = 0;                 // 0..14
        std::array<int, 5> chosen{};  // how many chose none (0) or option 1..4 (on-screen index + 1)
        int right = 0;                // how many chose the right option
    };

    explicit QuestionsModel(QObject *parent = nullptr);

    // Counts the answers of the rows `shown` shows.
    void update(const ResultsFilter &shown);
    // How many of the shown attempts carry answers.
    int attempts() const { return m_attempts; }
    const Question &question(int row) const { return m_questions.at(row); }

    // The name of option 1..4 of a page as the pupil saw it (for questions
    // 9 to 11, the block beside it), or "нет ответа" for 0.
    static QString optionName(int page, int option);
    // The share of `count` among the attempts, in whole per cent.
    int percent(int count) const;
    // "Архимед — 30 %, нет ответа — 5 %": the wrong choices, most chosen first.
    QString wrongText(const Question &q) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<Question> m_questions; // most missed first
    int m_attempts = 0;
};
