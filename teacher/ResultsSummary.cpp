/*
 * Adds up the rows a filter shows and draws the result as a small table with a bar of grades for
 * each part. of() walks the shown rows once and keeps plain counts; averages and texts are worked
 * out from those counts when asked for. paint() serves the window and the printed page alike,
 * because it measures the font on the device it is given and layoutOf() turns those measures into
 * columns. SummaryView keeps its own copy of a summary, so it has to be handed a new one when the
 * shown rows change.
 */
#include "ResultsSummary.h"

#include "ResultsFilter.h"
#include "ResultsTexts.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace {

// The grades' colours in the bars, 2 to 5: red to green, apart in grey too.
const std::array<QColor, 4> GradeColours{QColor(0xD3, 0x3B, 0x3B), QColor(0xF0, 0xA0, 0x30),
                                         QColor(0x8C, 0xC8, 0x50), QColor(0x2E, 0x8B, 0x3E)};

} // namespace

// The mean weighted by grade: counts {1, 0, 2, 1} give (2 + 0 + 8 + 5) / 4 = 3.75. The factors are
// doubles so that the division keeps its fraction.
double ResultsSummary::Grades::average() const
{
    const int n = total();
    if (n == 0)
        return 0;
    return (2.0 * counts[0] + 3.0 * counts[1] + 4.0 * counts[2] + 5.0 * counts[3]) / n;
}

ResultsSummary ResultsSummary::of(const ResultsFilter &shown)
{
    ResultsSummary s;
    // One flag for each pupil number. The size comes from all the records, not the shown ones,
    // since row.pupil is used as the index.
    QList<bool> seen(shown.records().pupilCount(), false);
    for (int r = 0, rows = shown.rowCount(); r < rows; ++r) {
        const ResultsModel::Row &row = shown.shownRow(r);
        // Lines that are no record must leave before their grades are used as indexes below.
        if (!row.record.valid)
            continue;
        ++s.records;
        if (row.pupil >= 0 && !seen[row.pupil]) {
            seen[row.pupil] = true;
            ++s.pupils;
        }
        // Grade 2 goes to slot 0 and grade 5 to slot 3. The index is not checked here, so a valid
        // record has to hold grades from 2 to 5.
        ++s.parts[Topic1].counts[size_t(row.record.grade1 - 2)];
        ++s.parts[Topic2].counts[size_t(row.record.grade2 - 2)];
        ++s.parts[Final].counts[size_t(row.finalGrade - 2)];
    }
    return s;
}

QString ResultsSummary::partTitle(int part)
{
    switch (part) {
    case Topic1: return ResultsTexts::ColumnGrade1;
    case Topic2: return ResultsTexts::ColumnGrade2;
    default: return ResultsTexts::ColumnFinal;
    }
}

QString ResultsSummary::countsText() const
{
    return ResultsTexts::SummaryCounts.arg(records).arg(pupils);
}

QString ResultsSummary::averageText(const Grades &grades)
{
    // Tested before average(), whose 0 for no grades would otherwise print as "0,00". The locale
    // is fixed, so 3.75 reads "3,75" whatever the system's language.
    if (grades.total() == 0)
        return ResultsTexts::NoGrades;
    return QLocale(QLocale::Russian, QLocale::Russia).toString(grades.average(), 'f', 2);
}

namespace {

// The columns of the summary's table, as shares of its width.
struct Layout {
    double line;
    double title;  // "Тема 1"
    double average;
    double count;  // each of "5", "4", "3", "2"
    double bar;    // the rest
};

// Every width comes from the font's metrics, so the table scales with the device's resolution.
// With an area 600 wide, a title of 60, an average of 70 and counts of 50 each, the bar gets 600 -
// 60 - 70 - 200 = 270.
Layout layoutOf(const QRectF &area, const QFontMetricsF &m)
{
    Layout l;
    l.line = m.height() * 1.4;
    l.title = m.horizontalAdvance(ResultsTexts::ColumnGrade1) + m.averageCharWidth() * 2;
    l.average = std::max(m.horizontalAdvance(ResultsTexts::SummaryAverage), m.horizontalAdvance(QStringLiteral("0,00")))
            + m.averageCharWidth() * 2;
    l.count = m.horizontalAdvance(QStringLiteral("000000")) + m.averageCharWidth();
    // Not below zero in a narrow area; paint() then leaves the bars out and still draws the
    // numbers.
    l.bar = std::max(0.0, area.width() - l.title - l.average - 4 * l.count);
    return l;
}

} // namespace

// Five lines: the counts, the header and one for each of the three parts. The factor 1.4 has to
// match the line height in layoutOf() and in SummaryView::sizeHint(), or the last part is cut off
// or a gap remains.
double ResultsSummary::height(const QFont &font, QPaintDevice *device)
{
    return QFontMetricsF(font, device).height() * 1.4 * (2 + PartCount);
}

// Uses the area's left, top and width but not its height, so the caller reserves height() first.
// The painter's font and pen are put back at the end.
void ResultsSummary::paint(QPainter &painter, const QRectF &area, const QFont &font, QPaintDevice *device) const
{
    const QFontMetricsF m(font, device);
    const Layout l = layoutOf(area, m);
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    double y = area.top();
    const auto text = [&](double x, double width, const QString &t, Qt::Alignment a) {
        painter.drawText(QRectF(x, y, width, l.line), int(a | Qt::AlignVCenter), t);
    };
    text(area.left(), area.width(), countsText(), Qt::AlignLeft);
    y += l.line;

    // Header: the grades, each over its count, and the bar's legend.
    double x = area.left() + l.title;
    text(x, l.average, ResultsTexts::SummaryAverage, Qt::AlignRight);
    x += l.average;
    // The grades run from 5 down to 2 here, in the count columns and in the bars, so that each
    // count stands under its own colour.
    for (int grade = 5; grade >= 2; --grade, x += l.count) {
        // The square is placed from the column's right edge backwards, past the right-aligned
        // digit and a small gap, and is centred on the line.
        const QRectF swatch(x + l.count - m.height() * 0.7 - m.horizontalAdvance(u'5') - m.averageCharWidth() * 0.5,
                            y + (l.line - m.height() * 0.6) / 2, m.height() * 0.6, m.height() * 0.6);
        painter.fillRect(swatch, GradeColours[size_t(grade - 2)]);
        text(x, l.count, QString::number(grade), Qt::AlignRight);
    }
    y += l.line;

    for (int part = 0; part < PartCount; ++part, y += l.line) {
        const Grades &g = parts[size_t(part)];
        QFont f = font;
        f.setBold(part == Final);
        painter.setFont(f);
        text(area.left(), l.title, partTitle(part), Qt::AlignLeft);
        text(area.left() + l.title, l.average, averageText(g), Qt::AlignRight);
        // Back to the first count column; after the loop below, x stands where the bar's column
        // begins.
        x = area.left() + l.title + l.average;
        for (int grade = 5; grade >= 2; --grade, x += l.count)
            text(x, l.count, QString::number(g.count(grade)), Qt::AlignRight);
        // The bar: the grades' shares side by side, 5 on the left.
        const QRectF bar(x + m.averageCharWidth() * 2, y + l.line * 0.2, l.bar - m.averageCharWidth() * 2, l.line * 0.6);
        // The loop's own step still moves y on, so the next part gets its line.
        if (bar.width() <= 0)
            continue;
        painter.setPen(QPen(Qt::gray, 0));
        painter.drawRect(bar);
        double left = bar.left();
        // The test of the total keeps an empty part from dividing by zero; it shows just the
        // frame.
        for (int grade = 5; grade >= 2 && g.total() > 0; --grade) {
            // In a bar 200 wide, one grade out of four takes 200 * 1 / 4 = 50.
            const double w = bar.width() * g.count(grade) / g.total();
            painter.fillRect(QRectF(left, bar.top(), w, bar.height()), GradeColours[size_t(grade - 2)]);
            left += w;
        }
        // The frame left a grey pen, and the next part's text needs black.
        painter.setPen(Qt::black);
    }
    painter.restore();
}

// A share outside 0..1 is clamped, so neither piece gets a negative width. At 0.75 a bar 200 wide
// is 150 green and 50 red, in the colours of grades 5 and 2.
void ResultsSummary::paintShareBar(QPainter &painter, const QRectF &bar, double share)
{
    const double right = bar.width() * std::clamp(share, 0.0, 1.0);
    painter.fillRect(QRectF(bar.left(), bar.top(), right, bar.height()), GradeColours[3]);
    painter.fillRect(QRectF(bar.left() + right, bar.top(), bar.width() - right, bar.height()), GradeColours[0]);
}

SummaryView::SummaryView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SummaryView"));
    // The height stays at sizeHint(), while the width takes what the layout offers.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SummaryView::setSummary(const ResultsSummary &summary)
{
    m_summary = summary;
    // What the picture shows, for a screen reader and a tooltip.
    QStringList lines{summary.countsText()};
    for (int part = 0; part < ResultsSummary::PartCount; ++part) {
        const ResultsSummary::Grades &g = summary.parts[size_t(part)];
        // The title and the average go in together as %1 and %2; the counts then fill %3 to %6
        // from grade 5 down, the order the pattern names them in.
        lines.append(ResultsTexts::SummaryLine.arg(ResultsSummary::partTitle(part), ResultsSummary::averageText(g))
                             .arg(g.count(5)).arg(g.count(4)).arg(g.count(3)).arg(g.count(2)));
    }
    setAccessibleDescription(lines.join(u'\n'));
    setToolTip(accessibleDescription());
    // A repaint is enough, since the size hint depends on the font and not on the numbers.
    update();
}

// Sixty digits wide; the extra 4 pixels of height are the 2 pixel margins above and below that
// paintEvent() takes off.
QSize SummaryView::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 60,
                 int(QFontMetricsF(font()).height() * 1.4 * (2 + ResultsSummary::PartCount)) + 4);
}

void SummaryView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_summary.paint(painter, QRectF(rect()).adjusted(2, 2, -2, -2), font(), this);
}
