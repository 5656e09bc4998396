#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// Creates, or brings up to date, the classroom's database on a PostgreSQL
// server: the database infotest, its schema, the roles and their grants, and
// the answer key and grade scales taken from the program's own question bank
// and scoring. Connects as a superuser wherever libpq's environment points
// (PGHOST, PGPORT, PGUSER; the local socket by default). Running it again
// keeps every stored attempt and the pupils' password.
namespace SchemaSetup {

inline constexpr int CurrentVersion = 1;

inline constexpr QStringView Database = u"infotest";
inline constexpr QStringView OwnerRole = u"infotest_owner";
inline constexpr QStringView PupilRole = u"infotest_pupil";
inline constexpr QStringView TeacherRole = u"infotest_teacher";

struct Options {
    // Login names of the teachers (the server computer's accounts, for peer
    // authentication); each becomes a member of the teachers' role.
    QStringList teachers;
    // Where the pupils' password is kept: read from it when it exists, else
    // made and written there (only the owner may read it).
    QString pupilPasswordFile;
    int pupilConnections = 80;
};

// The default place of the pupils' password: the set-up user's own
// configuration folder.
QString defaultPasswordFile();

// Runs the set-up. What it did goes to `out`, line by line; on failure gives
// false and a message in `error`.
bool run(const Options &options, QTextStream &out, QString &error);

} // namespace SchemaSetup
