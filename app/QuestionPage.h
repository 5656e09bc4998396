#pragma once

#include <QGroupBox>

#include <array>

class QButtonGroup;
class QLabel;
class OptionButton;
class SvgPicture;
struct Question;

// FraVopros(page): one question page, built from the question table: the
// question text, four options in one exclusive group, and the drawn blocks or
// the picture of the question.
class QuestionPage : public QGroupBox
{
    Q_OBJECT

public:
    explicit QuestionPage(int page, QWidget *parent = nullptr);

    const Question &question() const;

    int selectedOption() const;            // on-screen index 0..3, -1 for none
    OptionButton *option(int index) const; // on-screen index 0..3
    const QList<OptionButton *> &focusOrder() const { return m_focusOrder; }
    QLabel *textLabel() const { return m_text; }
    SvgPicture *picture() const { return m_picture; } // questions 12 to 15, else null

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_page;
    QLabel *m_text = nullptr;
    QButtonGroup *m_group = nullptr;
    std::array<OptionButton *, 4> m_options{};
    QList<OptionButton *> m_focusOrder;
    SvgPicture *m_picture = nullptr;
    int m_pressedBlock = -1; // the drawn block a press began on
};
