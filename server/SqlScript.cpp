/*
 * Splits a script in one pass over its characters, with two states: inside a dollar-quoted body or
 * inside a quoted text. Both are tested first, so that semicolons, dashes and dollars in them are
 * copied as they are.
 */
#include "SqlScript.h"

namespace SqlScript {

QStringList statements(const QString &script)
{
    QStringList result;
    QString current;
    // Blank pieces are dropped, so ";;" adds no statement.
    const auto flush = [&] {
        const QString s = current.trimmed();
        if (!s.isEmpty())
            result.append(s);
        current.clear();
    };

    QString dollarTag; // the tag of the dollar-quoted body we are in, e.g. "$$"
    bool inQuote = false;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (!dollarTag.isEmpty()) {
            if (script.sliced(i).startsWith(dollarTag)) {
                current += dollarTag;
                // The loop adds the last step itself: for "$$" i moves by one here and by one
                // there.
                i += dollarTag.size() - 1;
                dollarTag.clear();
            } else {
                current += c;
            }
            continue;
        }
        if (inQuote) {
            current += c;
            if (c == u'\'')
                inQuote = false; // a doubled quote leaves and re-enters at once
            continue;
        }
        if (c == u'-' && i + 1 < script.size() && script.at(i + 1) == u'-') {
            const qsizetype end = script.indexOf(u'\n', i);
            i = end < 0 ? script.size() : end;
            // The newline stands in for the comment, so that the words around it stay apart.
            current += u'\n';
            continue;
        }
        if (c == u'\'') {
            inQuote = true;
            current += c;
            continue;
        }
        if (c == u'$') {
            const qsizetype end = script.indexOf(u'$', i + 1);
            if (end > i) {
                const QString tag = script.sliced(i, end - i + 1);
                // "$$" has nothing between its dollars and passes; "$1 + $" fails on the space,
                // and its first dollar is copied as plain text.
                bool isTag = true;
                for (QChar t : QStringView(tag).sliced(1, tag.size() - 2))
                    isTag = isTag && (t.isLetterOrNumber() || t == u'_');
                if (isTag) {
                    dollarTag = tag;
                    current += tag;
                    i = end;
                    continue;
                }
            }
        }
        if (c == u';') {
            flush();
            continue;
        }
        current += c;
    }
    // The last statement may lack its semicolon.
    flush();
    return result;
}

} // namespace SqlScript
