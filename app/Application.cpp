#include "app/Application.h"

#include "window/CIVSelect.h"
#include "app/ErrorReport.h"
#include "app/Style.h"

#include "platform/os/StopSignals.h"

#include <QApplication>

int runApplication(int& argc, char** argv, const ApplicationOptions& options)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("civcontrol"));
    QApplication::setApplicationDisplayName(options.displayName);
    QApplication::setDesktopFileName(QStringLiteral("civcontrol"));

    auto boxes = std::make_shared<QtMessageBoxes>();
    SelectStyle(options.styleName, *boxes);

    TCIVControl window(nullptr, TCIVControlServices{options.registry, boxes});
    window.show();
    // Stopped from outside, it still closes the window's port and its lock on the way out.
    StopSignals stop;
    QObject::connect(&stop, &StopSignals::received, &app, [] { QApplication::quit(); });
    return QApplication::exec();
}
