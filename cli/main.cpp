#include "cli/CivCtl.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("civctl"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    int status = civctl::Run(args, out, err);
    out.flush();
    // Output that never arrived is a failure, whatever the transceiver said.
    if (out.status() != QTextStream::Ok || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        err << "civctl: cannot write to standard output" << Qt::endl;
        if (status == civctl::Ok)
            status = civctl::NoAnswer;
    }
    err.flush();
    return status;
}
