#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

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

// A pupil's name holds at most NameLimit characters as the pupil sees them
// (grapheme clusters: a letter with its accents is one) and, however many
// marks they carry, at most NameMaxUnits UTF-16 code units, so that a record
// stays well under one page (4096 bytes) of the file. The registration
// dialog stops there, and so does a classroom's server.
inline constexpr int NameLimit = 200;
inline constexpr qsizetype NameMaxUnits = 4 * NameLimit;

// How many characters of `text` the pupil sees.
qsizetype seenLength(const QString &text);
// `text` cut to at most `characters` seen characters and `units` code units,
// never inside a character.
QString cutName(const QString &text, qsizetype characters = NameLimit, qsizetype units = NameMaxUnits);

} // namespace ResultsText
