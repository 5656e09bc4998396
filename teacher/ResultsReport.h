#pragma once

#include <QList>
#include <QString>

class QAbstractItemModel;
class QPagedPaintDevice;
class QTextDocument;

// The shown rows as a printable document: a title, a line that says which
// rows these are (class, dates, search), and a table of the given columns.
class ResultsReport {
public:
    // `subtitle` describes the selection, e.g. "Класс 7Б, с 01.12.2026 по 31.12.2026".
    static QTextDocument *build(const QAbstractItemModel &model, const QList<int> &columns,
                                const QString &subtitle);
    static void print(const QAbstractItemModel &model, const QList<int> &columns,
                      const QString &subtitle, QPagedPaintDevice *printer);
    static QString title();
};
