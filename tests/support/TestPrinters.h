// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Failure messages show Qt texts as text, and table rows are named after their `name`.
#include <QString>
#include <QStringList>

#include <cctype>
#include <ostream>
#include <string>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[';
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? ", " : "") << '"' << l[i].toStdString() << '"';
    *os << ']';
}
QT_END_NAMESPACE

namespace civtest {
// A table row shows in failure messages as its name. GoogleTest finds PrintTo beside the row's
// type, so a test brings this in with `using civtest::PrintTo;` where its rows are declared.
template <class Row>
concept NamedRow = requires(const Row& row, std::ostream& os)
{
    os << row.name;
};

template <NamedRow Row>
void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}
}  // namespace civtest

// GoogleTest names a table row after its `name` field, other characters than letters and
// digits becoming '_'.
struct RowName {
    template <class ParamInfo>
    std::string operator()(const ParamInfo& info) const
    {
        std::string s = info.param.name;
        for (char& c : s)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return s;
    }
};
