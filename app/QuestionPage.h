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

    int page() const { return m_page; }
    const Question &question() const;

    int selectedOption() const;           // on-screen index 0..3, -1 for none
    void setSelectedOption(int index);    // -1 clears the page's selection
    OptionButton *option(int index) const; // on-screen index 0..3
    QWidget *firstInFocusOrder() const;
    const QList<OptionButton *> &focusOrder() const { return m_focusOrder; } // the arrow keys' order
    QLabel *textLabel() const { return m_text; }
    SvgPicture *picture() const { return m_picture; } // questions 12 to 15, else null
    QButtonGroup *group() const { return m_group; }

signals:
    void selectionChanged(int index);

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
