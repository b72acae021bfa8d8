// SPDX-License-Identifier: GPL-3.0-or-later
// civctl serve's options: the table the window's --listen is run through too. A command
// line taken goes on to open the port (here one that is not there); one refused ends
// with status 2 and the same message before any port is opened.
#include "cli/CivCtl.h"
#include "tests/server/ServeOptionsCases.h"

#include <gtest/gtest.h>

namespace civtest {
namespace {

class CivCtlServeOptionsTest : public ::testing::TestWithParam<ServeOptionsCase> {};

TEST_P(CivCtlServeOptionsTest, TakesTheLineOrRefusesItWithThisMessage)
{
    const ServeOptionsCase& c = GetParam();
    QString out, err;
    QTextStream o(&out), e(&err);
    const QString missing = QStringLiteral("/dev/civctl-test-missing");
    const int status =
        civctl::Run(QStringList{QStringLiteral("--port"), missing, QStringLiteral("serve")} + c.arguments, o, e, {});
    e.flush();
    EXPECT_EQ(status, civctl::BadUsage);
    const QStringList lines = err.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    if (c.kind == ServeOptionsCase::Taken) {
        EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Com File Open Error: ") + missing)) << err.toStdString();
    } else {
        EXPECT_EQ(lines.first(), QStringLiteral("civctl: ") + c.error);
        // A line it cannot read is shown how it goes.
        EXPECT_EQ(lines.size() > 1 && lines.at(1).startsWith(QStringLiteral("Usage: civctl")),
                  c.kind == ServeOptionsCase::BadUsage)
            << err.toStdString();
    }
    EXPECT_TRUE(out.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(CommandLines, CivCtlServeOptionsTest, ::testing::ValuesIn(ServeOptionsCases()), RowName());

}  // namespace
}  // namespace civtest
