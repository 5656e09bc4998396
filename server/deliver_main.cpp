// infotest-deliver FILE...        hand these attempt files to the server
// infotest-deliver --spool [DIR]  every attempt waiting in the spool
//
// The pupil's program starts it at the finish with the attempt it has just
// written, so that the program itself loads nothing of the database client;
// the package's timer runs it with --spool as the delivery job's own user.
// Exit status: 0 delivered, 75 kept for later, 65 refused and moved aside,
// 64 a wrong command line.

#include "Delivery.h"
#include "Outbox.h"
#include "PupilSubmit.h"
#include "ServiceFile.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1StringView("--help") || args.first() == QLatin1StringView("-h")) {
        QTextStream(stderr) << "usage: infotest-deliver FILE... | --spool [DIR]\n";
        return args.isEmpty() ? Delivery::ExitUsage : 0;
    }
    if (!ServiceFile::configured()) {
        QTextStream(stderr) << "infotest-deliver: no connection service \"infotest\" is configured\n";
        return Delivery::ExitKept;
    }
    PupilSubmit submit;
    if (args.first() == QLatin1StringView("--spool")) {
        if (args.size() > 2)
            return Delivery::ExitUsage;
        const QString folder = args.size() == 2 ? args.at(1) : Outbox::machineSpool();
        return Delivery::exitCode(Delivery::deliverFolder(submit, folder));
    }
    Delivery::Result worst = Delivery::Result::Delivered;
    for (const QString &path : std::as_const(args)) {
        const Delivery::Result r = Delivery::deliver(submit, path);
        if (r == Delivery::Result::Kept || worst == Delivery::Result::Delivered)
            worst = r;
    }
    return Delivery::exitCode(worst);
}
