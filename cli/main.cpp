// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CivCtl.h"

#include "platform/os/StopSignals.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <memory>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("civctl"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (civctl::IsServe(args)) {
        const int served = civctl::Run(args, out, err);
        err.flush();
        return served;
    }
    // The command runs on a thread of its own, so that a stop signal is read by this
    // thread's event loop while an exchange blocks; the command then ends and closes
    // its port (and its lock) before the program exits.
    StopSignals stop;
    std::atomic<int> stopSignal{0};
    QObject::connect(&stop, &StopSignals::received, &app, [&stopSignal](int signal) { stopSignal = signal; });
    civctl::Environment env;
    env.stopRequested = [&stopSignal] { return stopSignal.load() != 0; };
    int status = 0;
    std::unique_ptr<QThread> command(QThread::create([&] { status = civctl::Run(args, out, err, env); }));
    QObject::connect(command.get(), &QThread::finished, &app, &QCoreApplication::quit);
    command->start();
    QCoreApplication::exec();
    command->wait();
    if (stopSignal != 0) {
        err << "civctl: stopped by signal " << stopSignal.load() << Qt::endl;
        status = StopSignals::exitStatus(stopSignal);
    }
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
