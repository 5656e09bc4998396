#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

// The main window's voice for a pupil who uses a screen reader: it has a
// short text spoken without a dialog and without moving the focus, and it
// hands the time key, F2, pressed anywhere in the window or its dialogs, to
// its owner. A sighted pupil sees nothing of either.
//
// A screen reader speaks what changes on the object that has the focus. Where
// the toolkit has no announcement of its own, the text is carried for a while
// as the accessible description of the focused widget, one change a text; the
// widget gets its own description back once the focus has left it, so that
// the change back is not spoken and the widget reads as before.
class TimeAnnouncer final : public QObject {
    Q_OBJECT
public:
    static constexpr int TimeKey = Qt::Key_F2;
    static const QString TimeKeyHint; // the time label's accessible description

    // `window` holds the widgets and dialogs; `timeKey` runs on F2.
    TimeAnnouncer(QWidget *window, std::function<void()> timeKey);
    ~TimeAnnouncer() override;

    void announce(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool belongsToWindow(QObject *object) const;
    void giveBack();

    QWidget *m_window;
    std::function<void()> m_timeKey;
    QPointer<QWidget> m_carrier; // the widget whose description carries a text
    QString m_ownDescription;    // the carrier's description before it
};
