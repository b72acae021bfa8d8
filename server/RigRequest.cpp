// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/RigRequest.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<char, const char*>, 14> kLetters{{
    {'f', "get_freq"},
    {'F', "set_freq"},
    {'m', "get_mode"},
    {'M', "set_mode"},
    {'v', "get_vfo"},
    {'V', "set_vfo"},
    {'s', "get_split_vfo"},
    {'S', "set_split_vfo"},
    {'t', "get_ptt"},
    {'T', "set_ptt"},
    {'l', "get_level"},
    {'L', "set_level"},
    {'q', "quit"},
    {'Q', "quit"},
}};

constexpr std::array<const char*, 17> kLongNames{
    "get_freq",      "set_freq",      "get_mode", "set_mode",   "get_vfo",   "set_vfo",
    "get_split_vfo", "set_split_vfo", "get_ptt",  "set_ptt",    "get_level", "set_level",
    "get_powerstat", "set_powerstat", "chk_vfo",  "dump_state", "quit",
};

QString commandFor(const QString& token)
{
    if (token.size() == 1) {
        for (const auto& [letter, name] : kLetters)
            if (token.at(0) == QLatin1Char(letter))
                return QString::fromLatin1(name);
        return {};
    }
    if (token.size() > 1 && token.at(0) == u'\\') {
        const QString name = token.mid(1);
        for (const char* known : kLongNames)
            if (name == QLatin1String(known))
                return name;
    }
    return {};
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
    request.command = commandFor(words.takeFirst());
    request.kind = request.command.isEmpty() ? Kind::Unknown : Kind::Known;
    request.args = words;
    return request;
}
