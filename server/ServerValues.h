#pragma once

#include "ServerAttempt.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Values as the server's text input reads them, to be bound as parameters.
namespace ServerValues {

// Text as text: Qt binds a null QString as SQL NULL, which the server
// refuses; an empty class is the empty text.
inline QString text(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// ISO 8601 with milliseconds and the offset, so that the same moment comes
// back unchanged whatever the server's time zone.
inline QString timestamp(const QDateTime &t)
{
    return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

// A PostgreSQL array literal of the 15 answers: "{2,0,3,...}".
inline QString answersArray(const ServerAttempt::Answers &answers)
{
    QStringList items;
    for (int a : answers)
        items << QString::number(a);
    return u'{' + items.join(u',') + u'}';
}

} // namespace ServerValues
