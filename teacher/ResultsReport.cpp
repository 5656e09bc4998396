#include "ResultsReport.h"

#include "QuestionsModel.h"
#include "ResultsFilter.h"
#include "ResultsModel.h"
#include "ResultsSummary.h"
#include "ResultsTexts.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSet>

#include <algorithm>

namespace {

// The widest text of a column of digits such as "31.12.2026": each digit as
// wide as the font's widest.
QString widestDigits(const QString &format, const QFontMetricsF &metrics)
{
    QChar widest = u'0';
    for (char16_t d = u'1'; d <= u'9'; ++d)
        if (metrics.horizontalAdvance(QChar(d)) > metrics.horizontalAdvance(widest))
            widest = QChar(d);
    QString text = format;
    for (QChar &c : text)
        if (c.isLetter())
            c = widest;
    return text;
}

QFont font(double points, bool bold = false)
{
    QFont f;
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace

bool ResultsReport::print(const ResultsFilter &model, const QList<int> &columns,
                          const QString &subtitle, QPagedPaintDevice *printer)
{
    QPainter painter(printer);
    if (!painter.isActive())
        return false;
    const QRectF page(QPointF(0, 0), printer->pageLayout().paintRectPixels(printer->logicalDpiX()).size());

    const QFont titleFont = font(16, true);
    const QFont subtitleFont = font(11);
    const QFont headFont = font(10, true);
    const QFont cellFont = font(10);
    // Font metrics on the printer itself: its resolution, not the screen's.
    const QFontMetricsF cellMetrics(cellFont, printer);
    const double rowHeight = cellMetrics.height() * 1.5;
    const double padding = cellMetrics.averageCharWidth() * 0.6;

    // The date, time, class and grade columns as wide as their widest text
    // (header or cell) in the printer's fonts. The name and the file share
    // the rest: each its widest where both fit, else the name first, the
    // file keeping a third.
    const QFontMetricsF headMetrics(headFont, printer);
    QList<double> widths;
    for (const int c : columns) {
        double w = headMetrics.horizontalAdvance(model.headerData(c, Qt::Horizontal).toString());
        if (c == ResultsModel::Date || c == ResultsModel::Time) {
            const QString format = c == ResultsModel::Date ? ResultsTexts::DateFormat : ResultsTexts::TimeFormat;
            w = std::max({w, cellMetrics.horizontalAdvance(widestDigits(format, cellMetrics)),
                          cellMetrics.horizontalAdvance(ResultsTexts::NotRecord)});
        } else {
            QSet<QString> texts;
            for (int r = 0, rows = model.rowCount(); r < rows; ++r)
                texts.insert(model.index(r, c).data().toString());
            for (const QString &t : texts)
                w = std::max(w, cellMetrics.horizontalAdvance(t));
        }
        widths.append(w + 2 * padding + 1);
    }
    const qsizetype name = columns.indexOf(ResultsModel::Pupil);
    const qsizetype file = columns.indexOf(ResultsModel::File);
    double fixedWidth = 0;
    for (qsizetype i = 0; i < columns.size(); ++i)
        fixedWidth += i == name || i == file ? 0 : widths.at(i);
    const double rest = std::max(0.0, page.width() - fixedWidth);
    if (file >= 0) {
        const double nameNeed = name >= 0 ? widths.at(name) : 0;
        widths[file] = std::min(widths.at(file), std::max(rest / 3, rest - nameNeed));
    }
    if (name >= 0)
        widths[name] = std::max(0.0, rest - (file >= 0 ? widths.at(file) : 0));
    // Too many for the page (never with these columns on A4): all shrink alike.
    double total = 0;
    for (const double w : widths)
        total += w;
    QList<double> lefts;
    double x = page.left();
    for (double &w : widths) {
        if (total > page.width())
            w *= page.width() / total;
        lefts.append(x);
        x += w;
    }

    const QPen grid(Qt::gray, 0);
    const auto drawCell = [&](int i, double top, const QString &text, Qt::Alignment alignment) {
        const QRectF cell(lefts.at(i), top, widths.at(i), rowHeight);
        painter.setPen(grid);
        painter.drawRect(cell);
        painter.setPen(Qt::black);
        const QRectF inner = cell.adjusted(padding, 0, -padding, 0);
        const QString shown = QFontMetricsF(painter.font(), printer).elidedText(text, Qt::ElideRight, inner.width());
        painter.drawText(inner, int(alignment | Qt::AlignVCenter), shown);
    };
    const auto drawHeader = [&](double top) {
        painter.fillRect(QRectF(page.left(), top, page.width(), rowHeight), QColor(0xE8, 0xE8, 0xE8));
        painter.setFont(headFont);
        for (qsizetype i = 0; i < columns.size(); ++i)
            drawCell(int(i), top, model.headerData(columns.at(i), Qt::Horizontal).toString(), Qt::AlignHCenter);
        painter.setFont(cellFont);
        return top + rowHeight;
    };
    int pageNumber = 1;
    const auto drawPageNumber = [&] {
        painter.setFont(cellFont);
        painter.setPen(Qt::black);
        painter.drawText(page, int(Qt::AlignRight | Qt::AlignBottom), QString::number(pageNumber));
    };
    const auto nextPage = [&] {
        drawPageNumber();
        printer->newPage();
        ++pageNumber;
    };

    // The title block, on the first page only.
    double y = page.top();
    // Lines that are no record print too, but are not counted.
    for (const auto &[text, f] : {std::pair{ResultsTexts::Title, titleFont}, std::pair{subtitle, subtitleFont},
                                  std::pair{ResultsTexts::Count.arg(model.recordCount()), subtitleFont}}) {
        painter.setFont(f);
        const double height = QFontMetricsF(f, printer).height() * 1.3;
        painter.drawText(QRectF(page.left(), y, page.width(), height), int(Qt::AlignCenter), text);
        y += height;
    }
    y = drawHeader(y + rowHeight * 0.5);
    const double bottom = page.bottom() - rowHeight * 1.5; // room for the page number

    for (int r = 0, rows = model.rowCount(); r < rows; ++r) {
        if (y + rowHeight > bottom) {
            nextPage();
            y = drawHeader(page.top());
        }
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const QModelIndex index = model.index(r, columns.at(i));
            const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
            drawCell(int(i), y, index.data().toString(), alignment ? alignment : Qt::AlignLeft);
        }
        y += rowHeight;
    }

    // The summary after the rows, on a page of its own when it does not fit.
    const double summaryHeight = ResultsSummary::height(cellFont, printer);
    y += rowHeight;
    if (y + summaryHeight > bottom) {
        nextPage();
        y = page.top();
    }
    ResultsSummary::of(model).paint(painter, QRectF(page.left(), y, page.width(), summaryHeight), cellFont, printer);
    y += summaryHeight;

    // Which questions were missed, where the attempts carry the answers.
    QuestionsModel questions;
    questions.update(model);
    if (questions.attempts() > 0) {
        const double bar = cellMetrics.height() * 0.5;
        // What follows goes to the next page when it does not fit on this one.
        const auto room = [&](double height) {
            if (y + height <= bottom)
                return;
            nextPage();
            y = page.top();
        };
        // A text that wraps.
        const auto paragraph = [&](const QString &text, const QFont &f, double indent) {
            painter.setFont(f);
            const QRectF box(page.left() + indent, 0, page.width() - indent, page.height());
            const QRectF needed = painter.boundingRect(box, int(Qt::TextWordWrap), text);
            room(needed.height());
            painter.drawText(QRectF(box.left(), y, box.width(), needed.height()), int(Qt::TextWordWrap), text);
            y += needed.height();
        };
        y += rowHeight * 0.5;
        paragraph(ResultsTexts::TabQuestions, headFont, 0);
        paragraph(ResultsTexts::AnswersCount.arg(questions.attempts()), cellFont, 0);
        const double indent = cellMetrics.horizontalAdvance(QStringLiteral("00. "));
        for (int r = 0; r < questions.rowCount(); ++r) {
            const QuestionsModel::Question &q = questions.question(r);
            y += rowHeight * 0.3;
            QFont bold = cellFont;
            bold.setBold(true);
            paragraph(QStringLiteral("%1. %2").arg(q.page + 1).arg(questions.index(r, QuestionsModel::Text).data().toString()),
                      bold, 0);
            const QString right = ResultsTexts::ColumnRight + QStringLiteral(": ")
                    + questions.index(r, QuestionsModel::Right).data().toString();
            paragraph(right, cellFont, indent);
            // The right share as a bar under its line.
            const double share = questions.percent(q.right) / 100.0;
            room(bar * 1.5);
            ResultsSummary::paintShareBar(painter, QRectF(page.left() + indent, y, (page.width() - indent) / 2, bar),
                                          share);
            y += bar * 1.5;
            if (const QString wrong = questions.wrongText(q); !wrong.isEmpty())
                paragraph(ResultsTexts::ColumnWrong + QStringLiteral(": ") + wrong, cellFont, indent);
        }
    }
    drawPageNumber();
    return painter.end();
}
