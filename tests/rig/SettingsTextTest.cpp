// SPDX-License-Identifier: GPL-3.0-or-later
#include "rig/SettingsText.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <string>

namespace {
using civtest::PrintTo;

// A settings text and the refusal a connection would give, empty when it would be taken.
struct RefusalCase {
    std::string name;
    QString text;
    QString refusal;  // empty: a connection takes it
};

class ConnectRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ConnectRefusalTest, NamesWhatTheConnectionWouldRefuse)
{
    const RefusalCase& c = GetParam();
    const rig::TSettingsRead read = rig::ReadSettingsText(c.text);
    // Every text here must read without error, so any refusal comes from ConnectRefusal, not from
    // reading.
    ASSERT_EQ(read.error, QString());
    EXPECT_EQ(rig::ConnectRefusal(read.values), c.refusal);
}

// Fields are separated by semicolons: port, bit rate, data bits, parity, stop bits, a sixth value
// and an optional address, with a seventh field at most. The case names show stop bits code 1 is
// one and a half, taken only with five data bits.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConnectRefusalTest,
    ::testing::Values(
        RefusalCase{"usual", QStringLiteral("COM3;9600;8;0;0;25"), {}},
        RefusalCase{"with an address", QStringLiteral("COM3;9600;8;0;0;25;98"), {}},
        RefusalCase{"one and a half stop bits with five data bits", QStringLiteral("COM3;9600;5;0;1;25"), {}},
        RefusalCase{"empty port", QStringLiteral(";9600;8;0;0;25"), QStringLiteral("Com File Open Error")},
        RefusalCase{"a field after the address", QStringLiteral("COM3;9600;8;0;0;25;98;x"),
                    QStringLiteral("Settings text has fields after the address (7 at most)")},
        RefusalCase{"one and a half stop bits with eight data bits", QStringLiteral("COM3;9600;8;0;1;25"),
                    QStringLiteral("Serial Port Setup Error")},
        RefusalCase{"two stop bits with five data bits", QStringLiteral("COM3;9600;5;0;2;25"),
                    QStringLiteral("Serial Port Setup Error")}));

TEST(SettingsTextTest, CountsTheFieldsReadBeforeABadOne)
{
    // Parity is the fourth field, so reading stops after three good ones; the data bits already
    // read stay in values.
    const rig::TSettingsRead r = rig::ReadSettingsText(QStringLiteral("COM5;19200;7;9;0;25"));
    EXPECT_EQ(r.read, 3);  // port, bit rate, data bits
    EXPECT_EQ(r.values.dataBits, 7);
    EXPECT_EQ(r.error, QStringLiteral("Settings text: parity '9' out of range (0 to 4)"));
}

}  // namespace
