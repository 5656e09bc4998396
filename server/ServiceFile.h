#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Where libpq finds the connection service "infotest", read without libpq,
// so that the pupil's program can tell whether a classroom server is
// configured without loading anything of Qt SQL or libpq.
namespace ServiceFile {

inline constexpr QStringView Service = u"infotest";

// The service files libpq reads, the per-user one first: PGSERVICEFILE (or
// ~/.pg_service.conf), then pg_service.conf in PGSYSCONFDIR (or
// /etc/postgresql-common).
QStringList files();
// Whether one of them has the section "[infotest]".
bool configured();

} // namespace ServiceFile
