// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/RigRequest.h"

namespace {

const TRigCommandRow* commandFor(const QString& token)
{
    if (token.size() == 1)
        return rigcommands::FindLetter(token.at(0));
    if (token.size() > 1 && token.at(0) == u'\\')
        return rigcommands::FindName(QStringView(token).mid(1));
    return nullptr;
}

}  // namespace

TRigRequest TRigRequest::Parse(const QByteArray& line)
{
    TRigRequest request;
    // Tabs separate as blanks do.
    QString text = QString::fromLatin1(line).replace(u'\t', u' ').trimmed();
    if (text.startsWith(u'+')) {
        request.extended = true;
        text = text.mid(1).trimmed();
    }
    QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        request.kind = request.extended ? Kind::Unknown : Kind::Empty;
        return request;
    }
    request.row = commandFor(words.takeFirst());
    request.kind = request.row ? Kind::Known : Kind::Unknown;
    if (request.row)
        request.command =
            QString::fromLatin1(request.row->name.data(), static_cast<qsizetype>(request.row->name.size()));
    request.args = words;
    return request;
}
