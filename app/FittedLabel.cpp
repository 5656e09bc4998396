#include "FittedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// The paragraphs of `text`: it breaks at each line feed and at each run of
// two or more blanks.
QStringList paragraphsOf(const QString &text)
{
    QStringList result;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype end = i;
        if (text[i] == u'\n') {
            end = i + 1;
        } else if (text[i] == u' ' && i + 1 < text.size() && text[i + 1] == u' ') {
            end = i + 2;
            while (end < text.size() && text[end] == u' ')
                ++end;
        }
        if (end == i) {
            ++i;
            continue;
        }
        result << text.sliced(from, i - from);
        from = i = end;
    }
    result << text.sliced(from);
    return result;
}

// The pieces a line is filled with: single words, or a whole quoted name
// (with what sticks to its closing quote, such as a comma). A null string
// marks a forced line break.
QStringList units(const QString &text)
{
    QStringList result;
    const QStringList paragraphs = paragraphsOf(text);
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        if (p > 0)
            result << QString();
        QString quoted;
        for (const QString &word : paragraphs[p].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (quoted.isEmpty() && !word.startsWith(QLatin1Char('"'))) {
                result << word;
                continue;
            }
            quoted = quoted.isEmpty() ? word : quoted + QLatin1Char(' ') + word;
            // Closed once it holds an even number of quotes.
            if (quoted.count(QLatin1Char('"')) % 2 == 0) {
                result << quoted;
                quoted.clear();
            }
        }
        if (!quoted.isEmpty())
            result << quoted;
    }
    return result;
}

// Fills lines of `width` with the units; a unit too wide for a line of its
// own is broken into its words.
QStringList fill(const QStringList &pieces, const QFontMetrics &metrics, int width)
{
    QStringList lines;
    QString line;
    bool open = false; // `line` has started
    const auto add = [&](const QString &piece) {
        const QString longer = open ? line + QLatin1Char(' ') + piece : piece;
        if (!open || metrics.horizontalAdvance(longer) <= width) {
            line = longer;
            open = true;
            return;
        }
        lines << line;
        line = piece;
    };
    for (const QString &piece : pieces) {
        if (piece.isNull()) {
            lines << line;
            line.clear();
            open = false;
        } else if (piece.contains(QLatin1Char(' ')) && metrics.horizontalAdvance(piece) > width) {
            for (const QString &word : piece.split(QLatin1Char(' ')))
                add(word);
        } else {
            add(piece);
        }
    }
    if (open)
        lines << line;
    return lines;
}

} // namespace

FittedLabel::FittedLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
}

FittedLabel::Layout FittedLabel::layOut() const
{
    const QFontMetrics metrics = fontMetrics();
    const QRect area = contentsRect();
    Layout layout;
    // A text that fits on one line is shown as it stands, blanks and all.
    if (!text().contains(QLatin1Char('\n')) && metrics.horizontalAdvance(text()) <= area.width())
        layout.lines = QStringList{text()};
    else
        layout.lines = fill(units(text()), metrics, area.width());
    layout.pitch = metrics.lineSpacing();

    // Closest spacing that still keeps capitals clear of the descenders above.
    const int tightest = metrics.capHeight() + metrics.descent() + 2;
    const int room = qMax(1, area.height() / tightest);
    if (layout.lines.size() > room) {
        const QString rest = layout.lines.mid(room - 1).join(QLatin1Char(' '));
        layout.lines = layout.lines.mid(0, room - 1);
        layout.lines << rest;
        layout.elided = true;
    }
    for (QString &line : layout.lines) {
        if (metrics.horizontalAdvance(line) > area.width()) {
            line = metrics.elidedText(line, Qt::ElideRight, area.width());
            layout.elided = true;
        }
    }
    const auto n = int(layout.lines.size());
    if (n > 1 && n * layout.pitch > area.height())
        layout.pitch = qMax(tightest, area.height() / n);
    return layout;
}

QStringList FittedLabel::lines() const
{
    return layOut().lines;
}

bool FittedLabel::isElided() const
{
    return layOut().elided;
}

bool FittedLabel::event(QEvent *event)
{
    // The whole text, when the label cannot show it all.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (isElided())
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

void FittedLabel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event); // the border, if any
    const Layout layout = layOut();
    const QRect area = contentsRect();
    const int horizontal = int(alignment() & Qt::AlignHorizontal_Mask);
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    int top = area.top();
    for (const QString &line : layout.lines) {
        painter.drawText(QRect(area.left(), top, area.width(), fontMetrics().height()),
                         horizontal | Qt::AlignTop | Qt::TextSingleLine, line);
        top += layout.pitch;
    }
}
