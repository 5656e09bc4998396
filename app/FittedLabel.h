#pragma once

#include <QLabel>
#include <QStringList>

// A label whose text the program breaks into lines itself, so that it reads
// the same in the substitute face as in the design's. A text that fits on one
// line stays as it is; a longer one is broken:
// - a run of two or more blanks starts a new line (the design pushes words
//   onto a line of their own with blanks, which only works in its own face);
// - a quoted name stays on one line where it fits;
// - the lines fill the box, closer together than usual where that is what
//   makes them fit; what still does not fit is elided with "…", and the
//   whole text is then the label's tool tip.
// text() stays the text as designed or as written.
class FittedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit FittedLabel(const QString &text, QWidget *parent = nullptr);

    QStringList lines() const; // as painted, top to bottom
    bool isElided() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Layout {
        QStringList lines;
        int pitch = 0; // from one line's top to the next
        bool elided = false;
    };
    Layout layOut() const;
};
