// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/HandlerGuard.h"

#include "platform/rtl/Exception.h"

#include <QDebug>

// Rethrows the exception in flight to sort it by kind: Exception gives its Message, std::exception
// its what() decoded as local 8-bit text, and anything else a fixed text.
QString CurrentExceptionMessage()
{
    try {
        throw;
    } catch (const Exception& e) {
        return e.Message;
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

void RunGuarded(IMessageBoxes& boxes, QWidget* parent, const std::function<void()>& handler) noexcept
{
    try {
        handler();
    } catch (...) {
        const QString message = CurrentExceptionMessage();
        // A throw from the report would otherwise leave this noexcept function, which terminates
        // the program.
        try {
            boxes.ErrorReport(parent, message);
        } catch (...) {
            // Showing the report itself failed (out of memory, say): keep the window alive.
            qCritical().noquote() << "Unreported error:" << message;
        }
    }
}
