#include "TimeAnnouncements.h"

#include <QStringView>

namespace TimeAnnouncements {

namespace {

constexpr QStringView One = u"Осталась %1 минута";  // 1, 21, 31 ...
constexpr QStringView Few = u"Осталось %1 минуты";  // 2-4, 22-24 ...
constexpr QStringView Many = u"Осталось %1 минут";  // 0, 5-20, 25-30 ...

} // namespace

bool isAnnounced(quint8 minutesLeft)
{
    return minutesLeft == 5 || minutesLeft == 2 || minutesLeft == 1;
}

QString text(quint8 minutesLeft)
{
    const int lastTwo = minutesLeft % 100;
    const int last = minutesLeft % 10;
    const QStringView form = lastTwo >= 11 && lastTwo <= 14 ? Many
                             : last == 1                    ? One
                             : last >= 2 && last <= 4       ? Few
                                                            : Many;
    return form.toString().arg(minutesLeft);
}

} // namespace TimeAnnouncements
