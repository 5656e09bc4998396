/*
 * Runs openssl to set up a small certificate authority in one folder and to issue the server's
 * certificate from it. The names are checked before anything is written; then the root is made or
 * kept, and the server gets a new key and a request that the root signs. The first step that fails
 * ends the run with its message in error, and files written by then stay in the folder.
 */
#include "Certificates.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTextStream>

namespace Certificates {

namespace {

// In days: about ten years for the root, a little over two for the server's certificate, which
// another run of make renews under the same root.
constexpr int RootDays = 3650;
constexpr int ServerDays = 825;

bool openssl(const QStringList &arguments, QString &error)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (program.isEmpty()) {
        error = QStringLiteral("нет программы openssl: установите пакет openssl");
        return false;
    }
    QProcess process;
    // openssl explains its failures on stderr; merged, that text gets into the message below.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        error = QStringLiteral("openssl %1 не удался: %2")
                        .arg(arguments.value(0), QString::fromLocal8Bit(process.readAll()).trimmed());
        return false;
    }
    return true;
}

// The keys are written without a passphrase, so the file's permissions alone keep other users from
// reading them.
bool ownerOnly(const QString &path, QString &error)
{
    if (QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return true;
    error = QStringLiteral("не удалось закрыть доступ к %1").arg(path);
    return false;
}

} // namespace

bool make(const QString &folder, const QStringList &names, QTextStream &out, QString &error)
{
    // Names go into openssl's configuration text: only what a host name or
    // an address can hold.
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]{0,252})$"));
    QStringList altNames;
    for (const QString &name : names) {
        QHostAddress address;
        // An address is tried first, as digits and dots would pass for a host name too, and
        // clients look for an address among the IP entries, not the DNS ones.
        if (address.setAddress(name))
            altNames << QStringLiteral("IP:") + address.toString();
        else if (hostName.match(name).hasMatch())
            altNames << QStringLiteral("DNS:") + name;
        else {
            error = QStringLiteral("недопустимое имя сервера: \"%1\"").arg(name);
            return false;
        }
    }
    // names.first() below relies on this check.
    if (altNames.isEmpty()) {
        error = QStringLiteral("укажите имя сервера (--server-name), по которому к нему подключаются компьютеры");
        return false;
    }

    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("."))) {
        error = QStringLiteral("не удалось создать папку %1").arg(folder);
        return false;
    }
    const QString rootKey = dir.filePath(QStringLiteral("root.key"));
    const QString rootCrt = dir.filePath(QStringLiteral("root.crt"));
    const QString serverKey = dir.filePath(QStringLiteral("server.key"));
    const QString serverCsr = dir.filePath(QStringLiteral("server.csr"));
    const QString serverCrt = dir.filePath(QStringLiteral("server.crt"));
    // -nodes leaves the key unencrypted: the server can then start with nobody there to type a
    // passphrase.
    const QStringList ecKey = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                               QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};

    // Both files are needed to sign. If either is missing, a new pair is made, and computers with
    // the earlier root.crt need the new one.
    if (QFile::exists(rootKey) && QFile::exists(rootCrt)) {
        out << QStringLiteral("Корневой сертификат класса уже есть, он сохранён: %1").arg(rootCrt) << Qt::endl;
    } else {
        if (!openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey
                             + QStringList{QStringLiteral("-keyout"), rootKey, QStringLiteral("-out"), rootCrt,
                                           QStringLiteral("-days"), QString::number(RootDays),
                                           QStringLiteral("-subj"), QStringLiteral("/CN=infotest classroom root"),
                                           QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                           QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                     error)
            || !ownerOnly(rootKey, error))
            return false;
        out << QStringLiteral("Корневой сертификат класса создан: %1").arg(rootCrt) << Qt::endl;
    }

    // Deleted when make returns, so it outlives the signing that reads it.
    QTemporaryFile extensions;
    if (!extensions.open()) {
        error = QStringLiteral("не удалось создать временный файл: %1").arg(extensions.errorString());
        return false;
    }
    // Given at signing, since x509 takes no extensions over from the request by default.
    extensions.write(QStringLiteral("subjectAltName = %1\nbasicConstraints = critical,CA:FALSE\n"
                                    "keyUsage = critical,digitalSignature,keyEncipherment\n"
                                    "extendedKeyUsage = serverAuth\n")
                             .arg(altNames.join(u','))
                             .toUtf8());
    // openssl opens the file by name and would miss what is still in this process's buffer.
    extensions.flush();
    // Random, as one root signs a new certificate at each run and must not repeat a serial. The
    // shift clears the top two bits: the largest value is 0x3fffffffffffffff, positive, and
    // smaller ones are padded to 16 digits.
    const QString serial = QStringLiteral("0x%1").arg(QRandomGenerator::system()->generate64() >> 2, 16, 16, QLatin1Char('0'));
    // The order matters: signing needs the request that the first call writes.
    if (!openssl(QStringList{QStringLiteral("req")} + ecKey
                         + QStringList{QStringLiteral("-keyout"), serverKey, QStringLiteral("-out"), serverCsr,
                                       QStringLiteral("-subj"), QStringLiteral("/CN=") + names.first()},
                 error)
        || !ownerOnly(serverKey, error)
        || !openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), serverCsr,
                     QStringLiteral("-CA"), rootCrt, QStringLiteral("-CAkey"), rootKey,
                     QStringLiteral("-set_serial"), serial, QStringLiteral("-days"), QString::number(ServerDays),
                     QStringLiteral("-extfile"), extensions.fileName(), QStringLiteral("-out"), serverCrt},
                    error))
        return false;
    QFile::remove(serverCsr);
    out << QStringLiteral("Сертификат сервера для %1 создан: %2 (ключ %3).")
                    .arg(altNames.join(QStringLiteral(", ")), serverCrt, serverKey)
        << Qt::endl
        << QStringLiteral("В postgresql.conf сервера: ssl = on, ssl_cert_file = '%1', ssl_key_file = '%2'.")
                    .arg(serverCrt, serverKey)
        << Qt::endl
        << QStringLiteral("На каждый компьютер класса скопируйте %1.").arg(rootCrt) << Qt::endl;
    return true;
}

} // namespace Certificates
