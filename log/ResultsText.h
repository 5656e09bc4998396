#pragma once

#include <QByteArray>
#include <QString>

// The text of a results file: how its bytes are read for the viewer, and how
// a name is cleaned before it goes into a record.
namespace ResultsText {

// The text for the viewer carries no longer line than this: a line is broken
// where it reaches this many characters, so a file that is not a results file
// cannot freeze the text box that lays it out.
inline constexpr qsizetype MaxLineChars = 4096;

// Text of a file for the viewer, line by line: each line read as UTF-8 where
// the whole line is valid UTF-8, else as Windows-1251 (files written by older
// copies of the program). Control characters other than tab, line feed and
// carriage return, and the controls of the writing direction, become U+FFFD,
// so neither a terminal nor a text box acts on them. Line ends stay as they
// are in the file; a leading byte-order mark is dropped; a line longer than
// MaxLineChars is broken into lines of that length.
QString decode(const QByteArray &bytes);

// A text as a record holds it: line breaks, tabs, other control characters
// and the controls of the writing direction become blanks, so a record is
// always one line of four fields that shows as it is stored.
QString fieldText(const QString &text);

} // namespace ResultsText
