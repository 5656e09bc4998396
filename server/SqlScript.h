#pragma once

#include <QString>
#include <QStringList>

namespace SqlScript {

// The statements of a script, each without its closing semicolon. A
// semicolon ends a statement only outside quotes, dollar-quoted bodies and
// comments. (Qt's driver runs only the first result of a multi-statement
// text and reports the rest's failures as success, so every statement is
// run on its own.)
QStringList statements(const QString &script);

} // namespace SqlScript
