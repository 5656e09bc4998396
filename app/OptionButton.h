#pragma once

#include <QRadioButton>

class QStyleOptionButton;

// An option button whose caption wraps inside its box and is centred
// vertically in its height, so options of different heights read as evenly
// spaced rows. It stays a radio button of its page's exclusive group; the
// arrow keys move the focus and the selection round the page's focus order.
class OptionButton : public QRadioButton
{
    Q_OBJECT

public:
    explicit OptionButton(const QString &caption, QWidget *parent = nullptr);

    // Links the options of one page, round, in the page's focus order.
    static void setFocusOrder(const QList<OptionButton *> &order);

    QRect indicatorRect() const;    // the round indicator, centred vertically
    QRect textRect() const;         // the area the caption wraps in
    QRect captionBoundingRect() const; // where the wrapped caption actually lands
    bool captionFits() const;       // true when the wrapped caption lies wholly in textRect()

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool hitButton(const QPoint &pos) const override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    static constexpr int TextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap
                                     | Qt::TextShowMnemonic;
    static constexpr int Margin = 2; // room for the focus rectangle around the caption

    QRect indicatorRect(const QStyleOptionButton &option) const;
    QRect textRect(const QRect &indicator) const;
    void step(bool forward);

    OptionButton *m_next = nullptr;
    OptionButton *m_previous = nullptr;
};
