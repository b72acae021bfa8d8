// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/WindowFont.h"

#include <QFile>
#include <QFontDatabase>

namespace {
constexpr int kWindowFontPixels = 11;
const char* const kCompatibleTahoma = "/usr/share/wine/fonts/tahoma.ttf";

QString ResolveFamily()
{
    const QString tahoma = QStringLiteral("Tahoma");
    // An installed Tahoma wins; the file is loaded only when Tahoma is missing.
    if (QFontDatabase::hasFamily(tahoma))
        return tahoma;
    if (QFile::exists(QString::fromLatin1(kCompatibleTahoma))) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kCompatibleTahoma));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            return families.first();
    }
    return StandInFontFamily();
}
}  // namespace

QString StandInFontFamily()
{
    // Narrow enough for every caption in its place ("Disconnect" at 13 pixels); DejaVu Sans
    // is wider and the last resort.
    const QString liberation = QStringLiteral("Liberation Sans");
    // hasFamily is asked on each call; unlike WindowFontFamily, this result is not cached.
    return QFontDatabase::hasFamily(liberation) ? liberation : QStringLiteral("DejaVu Sans");
}

QString WindowFontFamily()
{
    // Resolved once, on the first call, so the file is added at most once per process.
    static const QString family = ResolveFamily();
    return family;
}

QFont WindowFont()
{
    QFont font(WindowFontFamily());
    font.setPixelSize(kWindowFontPixels);
    return font;
}
