/*
 * Draws a radio button in its own layout and moves focus and selection between linked buttons with
 * the arrow keys. Painting and the public geometry queries share the same rectangle helpers, so a
 * measured caption lies where it is drawn. The style places the indicator horizontally, the
 * widget's height centres it, and the caption area starts to its right. Key presses follow links
 * that setFocusOrder must have set; until then the arrow keys are accepted but move nothing.
 */
#include "OptionButton.h"

#include "Design.h"
#include "Fonts.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

OptionButton::OptionButton(const QString &caption, QWidget *parent)
    : QRadioButton(caption, parent)
{
    setFont(Fonts::sans(Design::TextPoints));
}

void OptionButton::setFocusOrder(const QList<OptionButton *> &order)
{
    const qsizetype n = order.size();
    for (qsizetype i = 0; i < n; ++i) {
        // The modulo closes the ring: with four options, index 3 links forward to (3 + 1) % 4 = 0.
        // An empty list never enters the loop, so there is no division by zero.
        order[i]->m_next = order[(i + 1) % n];
        // Adding n first keeps the index from going negative: for i = 0 and n = 4 it gives 3.
        order[i]->m_previous = order[(i + n - 1) % n];
    }
}

QRect OptionButton::indicatorRect(const QStyleOptionButton &option) const
{
    QRect indicator = style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, this);
    indicator.moveTop((height() - indicator.height()) / 2);
    return indicator;
}

QRect OptionButton::indicatorRect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return indicatorRect(option);
}

QRect OptionButton::textRect(const QRect &indicator) const
{
    const int spacing = style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, this);
    // QRect::right() is left + width - 1, hence the extra 1 to get past the indicator's last pixel
    // column.
    const int left = indicator.right() + 1 + spacing;
    return QRect(left, Margin, width() - left - Margin, height() - 2 * Margin);
}

QRect OptionButton::textRect() const
{
    return textRect(indicatorRect());
}

QRect OptionButton::captionBoundingRect() const
{
    const QRect area = textRect();
    if (text().isEmpty())
        return QRect(area.topLeft(), QSize(0, 0));
    return fontMetrics().boundingRect(area, TextFlags, text());
}

bool OptionButton::captionFits() const
{
    return text().isEmpty() || textRect().contains(captionBoundingRect());
}

QSize OptionButton::sizeHint() const
{
    // The options are placed by the page's table; the hint only matters for
    // layouts and reports one line of caption beside the indicator.
    QStyleOptionButton option;
    initStyleOption(&option);
    const QSize indicator(style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &option, this),
                          style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, &option, this));
    const int spacing = style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &option, this);
    const QSize caption = fontMetrics().size(Qt::TextShowMnemonic, text());
    return QSize(indicator.width() + spacing + caption.width() + Margin,
                 qMax(indicator.height(), caption.height() + 2 * Margin));
}

QSize OptionButton::minimumSizeHint() const
{
    return sizeHint();
}

bool OptionButton::hitButton(const QPoint &pos) const
{
    // The whole box takes clicks, including the blank space around a short caption.
    return rect().contains(pos);
}

void OptionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);

    // A copy, so that narrowing the rectangle to the indicator leaves the option used below for
    // the caption and focus intact.
    QStyleOptionButton indicatorOption = option;
    indicatorOption.rect = indicatorRect(option);
    style()->drawPrimitive(QStyle::PE_IndicatorRadioButton, &indicatorOption, &painter, this);

    const QRect area = textRect(indicatorOption.rect);
    if (!text().isEmpty()) {
        style()->drawItemText(&painter, area, TextFlags, option.palette,
                              option.state & QStyle::State_Enabled, text(), foregroundRole());
    }

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.backgroundColor = option.palette.color(backgroundRole());
        // Around the caption, or around the indicator where there is none.
        const QRect target = text().isEmpty() ? indicatorOption.rect
                                              : fontMetrics().boundingRect(area, TextFlags, text());
        // One pixel outside the caption stays within the Margin of 2; clipping to the widget
        // covers a caption that overflows its area.
        focus.rect = target.adjusted(-1, -1, 1, 1).intersected(rect());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void OptionButton::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        step(false);
        event->accept();
        return;
    case Qt::Key_Down:
    case Qt::Key_Right:
        step(true);
        event->accept();
        return;
    default:
        QRadioButton::keyPressEvent(event);
    }
}

void OptionButton::step(bool forward)
{
    // Skip options that cannot take the focus; stop after one round.
    OptionButton *target = forward ? m_next : m_previous;
    // Coming back to this button ends the search, so a page with no other usable option does not
    // loop forever. isHidden() is true only for an explicitly hidden option, not for one whose
    // page is not shown.
    while (target && target != this && !(target->isEnabled() && !target->isHidden()))
        target = forward ? target->m_next : target->m_previous;
    if (!target || target == this)
        return;
    target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // click() rather than setChecked(), so that clicked() is emitted as for a mouse click.
    target->click();
}
