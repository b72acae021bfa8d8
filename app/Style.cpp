// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Style.h"

#include "window/MessageBoxes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStyleFactory>

// The flag's initializer runs once however often this is called; it sits outside the anonymous
// namespace because Q_INIT_RESOURCE cannot be used inside a namespace.
static void InitStyleResources()
{
    // The resources live in a static library: register them before the first look-up.
    static const bool registered = [] {
        Q_INIT_RESOURCE(styles);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {
const char* const kStyleDir = ":/styles";
// Style sheets are drawn over this base style, which honours them fully on every platform.
const char* const kBaseStyle = "Fusion";

// "Auric.qss" has the complete base name "Auric", compared without case, so "auric" finds it; the
// first match in directory order wins, and no match gives an empty path.
QString StylePath(const QString& name)
{
    InitStyleResources();
    const QFileInfoList files = QDir(QString::fromLatin1(kStyleDir)).entryInfoList({QStringLiteral("*.qss")});
    for (const QFileInfo& f : files)
        if (f.completeBaseName().compare(name, Qt::CaseInsensitive) == 0)
            return f.filePath();
    return {};
}
}  // namespace

QStringList AvailableStyles()
{
    InitStyleResources();
    QStringList names;
    for (const QFileInfo& f : QDir(QString::fromLatin1(kStyleDir)).entryInfoList({QStringLiteral("*.qss")}))
        names.append(f.completeBaseName());
    return names;
}

QString StyleSheet(const QString& name)
{
    const QString path = StylePath(name);
    if (path.isEmpty())
        return {};
    QFile file(path);
    // A file that cannot be opened reads as no style, the same as an unknown name.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

bool SelectStyle(const QString& name, IMessageBoxes& boxes)
{
    const QString sheet = StyleSheet(name);
    // An empty sheet, whether missing or an empty file, is reported as not found, and the look is
    // left unchanged.
    if (sheet.isEmpty()) {
        boxes.ErrorBox(nullptr, QStringLiteral("Style '%1' not found").arg(name));
        return false;
    }
    // If the base style cannot be created, the current style stays, but the sheet is still applied
    // over it.
    if (QStyle* base = QStyleFactory::create(QString::fromLatin1(kBaseStyle)))
        QApplication::setStyle(base);
    qApp->setStyleSheet(sheet);
    return true;
}
