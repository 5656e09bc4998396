#pragma once

#include "QuestionBank.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUuid>
#include <QtGlobal>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// The journal of a test: what a crash or a power cut must not take away. One
// file per attempt, "<attempt id>.journal" in the journal folder, replaced
// whole at every change (a temporary file beside it, written and flushed,
// renamed over it, the folder flushed), so that after a crash it holds either
// the last state or the one before, never a mix.
//
// The file is one line of header, then the state as JSON:
//     infotest-journal 1 sha256=<64 hex digits of the SHA-256 of the JSON>
//     { "state": "running", "attempt": "…", "nameTyped": "…", … }
// A file that is cut, garbled or written by another version fails the header,
// the checksum or the strict check of its fields, and is unreadable: set
// aside, never acted on.

// Where a results file was and how large, just before a record was appended.
struct ResultsFileMark {
    quint64 device = 0; // 0 and 0: there was no file
    quint64 inode = 0;
    QString path;       // absolute
    qint64 sizeBefore = 0;

    // The file at `path` as it is now; a missing file gives device and inode 0
    // and size 0. False (with errno set) when it cannot be looked at.
    static bool of(const QString &path, ResultsFileMark *mark);
    bool operator==(const ResultsFileMark &) const = default;
};

struct JournalEntry {
    // running: the test goes on. finished: its record is about to be appended
    // (or was); `record` and `resultsFile` say what and where. recorded: the
    // record is in the results file; the journal only waits to be removed.
    enum class State { Running, Finished, Recorded };
    static constexpr int DefaultMinutes = 10;
    static constexpr int MinMinutes = 10;
    static constexpr int MaxMinutes = 90;
    static constexpr int OptionsPerQuestion = 4;

    State state = State::Running;
    QUuid attempt;
    QString nameTyped;    // as the pupil typed it
    QString nameRecorded; // as the record holds it
    qint64 beginUtcMs = 0;   // the wall clock at Begin, ms since 1970 UTC
    qint64 elapsedMs = 0;    // on the forward-only clock since Begin, at the last write
    qint64 writtenUtcMs = 0; // the wall clock at the last write
    int minutes = DefaultMinutes;
    int page = 0; // 0..14 a question page, 15 the result page
    std::array<int, QuestionBank::Count> selections; // per page: -1 none, else the on-screen index
    // finished and recorded only
    QByteArray record;
    ResultsFileMark resultsFile;

    JournalEntry() { selections.fill(-1); }
    qint64 lengthMs() const { return qint64(minutes) * 60'000; }
    bool operator==(const JournalEntry &) const = default;
};

namespace JournalFormat {
inline constexpr int Version = 1;
// The file's bytes. Empty for an entry that cannot be written as it is (a
// record that is not UTF-8, a value out of range).
QByteArray serialize(const JournalEntry &entry);
// The entry, or nothing for bytes that are not a whole, valid journal of
// this version.
std::optional<JournalEntry> parse(QByteArrayView bytes);
} // namespace JournalFormat

// The journal of one attempt, held by this copy of the program: while the
// object lives, a lock on "<id>.lock" tells other copies (a second window of
// the same pupil) to leave the attempt alone. The lock goes with the
// process, so a crashed copy holds nothing.
class Journal {
public:
    // $XDG_STATE_HOME/infotest, or ~/.local/state/infotest when the variable
    // is unset, empty or not an absolute path.
    static QString defaultFolder();

    // Creates the folder if need be (mode 0700, its missing parents too) and
    // takes the attempt. Nothing when another copy holds it or the folder
    // cannot be made (errno says which: EWOULDBLOCK for the other copy).
    static std::unique_ptr<Journal> claim(const QString &folder, const QUuid &attempt);
    ~Journal();
    Journal(const Journal &) = delete;
    Journal &operator=(const Journal &) = delete;

    QString path() const; // <folder>/<id>.journal
    // Replaces the journal with `entry`, durably. 0 on success, else errno.
    int write(const JournalEntry &entry);
    // The journal is done with: the file and the lock file go. 0, else errno.
    int remove();
    // Keeps the journal under a name of its own (see setAside below) and
    // lets the attempt go. 0, else errno.
    int setAside(QString *newPath = nullptr);

    // Renames `path` to "<path>.discarded", or ".discarded.1", ".2", … when
    // that is taken: an existing file is never overwritten. 0, else errno.
    static int setAside(const QString &path, QString *newPath = nullptr);

private:
    Journal(QString folder, const QUuid &attempt, int lockFd, int folderFd);
    void release();

    QString m_folder;
    QString m_id;
    int m_lockFd = -1;
    int m_folderFd = -1;
};

// A journal left in the folder by an earlier run, as the start-up finds it.
struct FoundJournal {
    enum class Kind { Running, Finished, Recorded, Unreadable };
    Kind kind = Kind::Unreadable;
    QString path;
    QUuid attempt;      // from the file name
    JournalEntry entry; // all but Unreadable
};

namespace Journals {
// The journals in `folder`, oldest first by file time, except those that a
// running copy of the program holds. Temporary files that no running copy
// holds (a crash in the middle of a write) are removed on the way; set-aside
// files and anything else are left alone. A missing folder has none.
std::vector<FoundJournal> find(const QString &folder);

// The time a test has had, at `nowUtcMs` on the wall clock, after the
// program stopped: the forward-only clock's time at the last write, plus the
// wall-clock time since that write (the forward-only clock does not survive
// a reboot). When the wall clock now reads before the last write (it was put
// back), that time is not known and counts as none. Within 0..length.
qint64 elapsedMs(const JournalEntry &entry, qint64 nowUtcMs);
// The length less elapsedMs(): 0 when the time is over.
qint64 remainingMs(const JournalEntry &entry, qint64 nowUtcMs);

enum class RecordSearch { Found, NotFound, Unknown };
// Whether the finished test's record reached the results file: its exact
// bytes, at the start of a line, after the size the file had before the
// append, or anywhere in the file when it is no longer that file (another
// device or inode) or is shorter than it was (a Clear cut it); or anywhere in
// `backupPath`, where a Clear moves the records. Unknown when a file that is
// there cannot be read, and the record was not found in the other.
RecordSearch findRecord(const JournalEntry &entry, const QString &backupPath);
} // namespace Journals
