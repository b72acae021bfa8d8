// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the Scope view as an operator sees it against a running civsim: the window connects
// to PORT, reads the frequency and mode, opens the Scope view and lets the waterfall fill
// from the simulator's own sweeps before the view is saved. scripts/pictures.sh starts
// civsim with its --signal options and runs this at 1x and (QT_SCALE_FACTOR=2) 2x.
// Usage: scope_picture PORT OUT.png [seconds]
#include "app/Style.h"
#include "platform/serial/PortRegistry.h"
#include "tests/support/FakeMessageBoxes.h"
#include "window/CIVSelect.h"
#include "window/ScopeView.h"

#include <QApplication>
#include <QCoroTask>
#include <QEventLoop>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

namespace {
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: scope_picture PORT OUT.png [seconds]\n");
        return 2;
    }
    // A full waterfall takes its history's sweeps at 19 a second.
    const int seconds = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 33;
    auto boxes = std::make_shared<FakeMessageBoxes>();
    SelectStyle(QStringLiteral("Auric"), *boxes);
    TCIVControlServices services;
    services.registry = std::make_shared<ListPortRegistry>(QStringList{args.at(1)});
    services.boxes = boxes;
    TCIVControl window(nullptr, services);
    window.show();
    QCoro::waitFor(window.OpenBtnClick());
    QCoro::waitFor(window.FreqReadClick());
    QCoro::waitFor(window.ModeReadBtnClick());
    if (!boxes->none()) {
        std::fprintf(stderr, "cannot connect to %s: %s\n", qPrintable(args.at(1)),
                     qPrintable(boxes->all().join(QStringLiteral("; "))));
        return 1;
    }
    window.SetTimer(true);
    window.OpenScopeView();
    TScopeView* view = window.ScopeView();
    if (!view) {
        std::fprintf(stderr, "no Scope view\n");
        return 1;
    }
    runFor(seconds * 1000);
    if (!view->Scope()->HasSweep()) {
        std::fprintf(stderr, "no sweep came from %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const QPixmap picture = view->grab();
    const int lines = view->Scope()->Waterfall().Lines();
    window.SetTimer(false);
    view->close();
    runFor(300);
    if (!picture.save(args.at(2))) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(args.at(2)));
        return 1;
    }
    std::printf("%s: %d x %d, %d waterfall lines\n", qPrintable(args.at(2)), picture.width(), picture.height(), lines);
    return 0;
}
