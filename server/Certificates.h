#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// The classroom's own certificates, made with the openssl command: a root
// certificate that the pupils' and the teachers' computers trust (root.crt;
// its key root.key stays on the server's computer), and the server's
// certificate for its names (server.crt, server.key). A root made before is
// kept, so that computers that already have root.crt go on trusting the
// server; the server's certificate is made anew each time.
namespace Certificates {

// `names`: the host names and addresses by which the computers reach the
// server. Gives false and a message in `error` on failure.
bool make(const QString &folder, const QStringList &names, QTextStream &out, QString &error);

} // namespace Certificates
