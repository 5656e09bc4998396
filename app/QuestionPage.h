#pragma once

#include <QGroupBox>

#include <array>

class QButtonGroup;
class OptionButton;
struct Question;

// FraVopros(page): one question page, built from the question table: the
// question text, four options in one exclusive group, and the drawn blocks or
// the picture of the question.
class QuestionPage : public QGroupBox
{
    Q_OBJECT

public:
    explicit QuestionPage(int page, QWidget *parent = nullptr);

    int selectedOption() const; // on-screen index 0..3, -1 for none
    // Selects an option (-1: none) without raising selectionChanged.
    void setSelectedOption(int option);
    const QList<OptionButton *> &focusOrder() const { return m_focusOrder; }

Q_SIGNALS:
    // The pupil chose another option (on-screen index).
    void selectionChanged(int page, int option);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const Question &question() const;

    int m_page;
    QButtonGroup *m_group = nullptr;
    std::array<OptionButton *, 4> m_options{};
    QList<OptionButton *> m_focusOrder;
    bool m_restoring = false;
};
