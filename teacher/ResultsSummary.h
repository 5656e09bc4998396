#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <array>

class ResultsFilter;
class QPainter;
class QPaintDevice;

// What the shown rows add up to: how many records and pupils, and for each
// topic and the final grade the average and how many of each grade.
struct ResultsSummary {
    struct Grades {
        std::array<int, 4> counts{}; // of grades 2, 3, 4, 5
        int total() const { return counts[0] + counts[1] + counts[2] + counts[3]; }
        double average() const; // 0 when there are none
        int count(int grade) const { return counts[size_t(grade - 2)]; }
    };
    enum Part { Topic1, Topic2, Final, PartCount };

    int records = 0;
    int pupils = 0;
    std::array<Grades, PartCount> parts;

    static ResultsSummary of(const ResultsFilter &shown);
    static QString partTitle(int part);
    // "Записей: 5, учеников: 4"
    QString countsText() const;
    // "4,25" in the Russian way, "—" for no grades.
    static QString averageText(const Grades &grades);

    // The summary as a small table with a bar of the grades for each part,
    // in `area` (its height: height() of the same font and device).
    void paint(QPainter &painter, const QRectF &area, const QFont &font, QPaintDevice *device) const;
    static double height(const QFont &font, QPaintDevice *device);
    // A bar of a share 0..1 who answered right: green for it, red for the rest.
    static void paintShareBar(QPainter &painter, const QRectF &bar, double share);
};

// The summary in the window, above the table.
class SummaryView final : public QWidget {
    Q_OBJECT
public:
    explicit SummaryView(QWidget *parent = nullptr);
    void setSummary(const ResultsSummary &summary);
    const ResultsSummary &summary() const { return m_summary; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ResultsSummary m_summary;
};
