// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Switches Qt's accessibility on as a screen reader's bridge would (without one, no event
// leaves the widgets), with `record` hearing every event and no root object kept.
#include <QAccessible>

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

inline bool ListenAsAScreenReader(QAccessible::UpdateHandler record)
{
    QAccessible::installUpdateHandler(record);
    QAccessible::installRootObjectHandler([](QObject*) {});
    QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    if (!platform)
        return false;
    platform->setActive(true);
    return QAccessible::isActive();
}
