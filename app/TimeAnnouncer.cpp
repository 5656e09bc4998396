#include "TimeAnnouncer.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

const QString TimeAnnouncer::TimeKeyHint =
        QStringLiteral("Чтобы услышать, сколько времени осталось, нажмите F2");

TimeAnnouncer::TimeAnnouncer(QWidget *window, std::function<void()> timeKey)
    : QObject(window), m_window(window), m_timeKey(std::move(timeKey))
{
    qApp->installEventFilter(this);
    // Given back once the focus has moved on, so that the change is not
    // spoken: queued behind the focus change the screen reader hears first.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *) {
        if (old && old == m_carrier)
            QTimer::singleShot(0, this, &TimeAnnouncer::giveBack);
    });
}

TimeAnnouncer::~TimeAnnouncer() = default;

void TimeAnnouncer::announce(const QString &text)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        focus = m_window->focusWidget();
    if (!focus)
        focus = m_window;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(focus, text);
    QAccessible::updateAccessibility(&event);
#else
    if (focus != m_carrier) {
        giveBack();
        m_carrier = focus;
        m_ownDescription = focus->accessibleDescription();
    }
    if (focus->accessibleDescription() != text) {
        focus->setAccessibleDescription(text);
    } else {
        // The same text again (the time key twice within a minute): told
        // as a change once more, so that it is spoken again.
        QAccessibleEvent event(focus, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
#endif
}

void TimeAnnouncer::giveBack()
{
    if (!m_carrier)
        return;
    const QPointer<QWidget> carrier = std::exchange(m_carrier, nullptr);
    carrier->setAccessibleDescription(std::exchange(m_ownDescription, QString()));
}

bool TimeAnnouncer::belongsToWindow(QObject *object) const
{
    if (!object->isWidgetType())
        return false;
    // The window itself, its widgets, and its dialogs and theirs.
    for (QWidget *w = static_cast<QWidget *>(object); w; w = w->parentWidget())
        if (w == m_window)
            return true;
    return false;
}

bool TimeAnnouncer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != TimeKey || key->modifiers() != Qt::NoModifier || !belongsToWindow(watched))
        return false;
    if (!key->isAutoRepeat())
        m_timeKey();
    return true;
}
