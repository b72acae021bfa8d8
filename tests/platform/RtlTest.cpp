// SPDX-License-Identifier: GPL-3.0-or-later
// The run-time library stand-ins: conversions, rounding, the delimited split, the string
// list's index error, and the exception class.
#include "platform/rtl/Exception.h"
#include "platform/rtl/Rtl.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>

namespace {
using civtest::PrintTo;

struct IntCase {
    std::string name;
    QString text;
    std::optional<int> value;  // none: conversion error
};

class StrToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrToIntTest, ConvertsOrNamesTheText)
{
    const IntCase& c = GetParam();
    // Preset to a value no row yields, so a failed TryStrToInt can be seen to leave it alone.
    int v = 12345;
    EXPECT_EQ(rtl::TryStrToInt(c.text, &v), c.value.has_value());
    if (c.value) {
        EXPECT_EQ(v, *c.value);
        // StrToInt must agree with TryStrToInt on every accepted text.
        EXPECT_EQ(rtl::StrToInt(c.text), *c.value);
    } else {
        EXPECT_EQ(v, 12345);  // untouched on failure
        try {
            rtl::StrToInt(c.text);
            ADD_FAILURE() << "no conversion error";
        } catch (const EConvertError& e) {
            // The message quotes the text exactly as given, blanks included.
            EXPECT_EQ(e.Message, QStringLiteral("'%1' is not a valid integer value").arg(c.text));
        }
    }
}

// Accepted texts have an optional sign, a leading space, and decimal digits or hex after $ or 0x
// in either case. Eight hex digits wrap into 32 bits, so $FFFFFFFF gives -1, while a ninth digit
// or a decimal outside int overflows. Tabs, trailing blanks, a blank after the sign and lone
// prefixes are refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntTest,
    ::testing::Values(IntCase{"zero", QStringLiteral("0"), 0}, IntCase{"decimal", QStringLiteral("9600"), 9600},
                      IntCase{"negative", QStringLiteral("-5"), -5}, IntCase{"plus sign", QStringLiteral("+5"), 5},
                      IntCase{"leading zeros", QStringLiteral("00025"), 25},
                      IntCase{"leading blank", QStringLiteral(" 7"), 7},
                      IntCase{"dollar hex lower", QStringLiteral("$ff"), 255},
                      IntCase{"dollar hex upper", QStringLiteral("$FF"), 255},
                      IntCase{"0x hex", QStringLiteral("0x1A"), 26}, IntCase{"0X hex", QStringLiteral("0X1a"), 26},
                      IntCase{"negative hex", QStringLiteral("-$10"), -16},
                      IntCase{"hex fills 32 bits", QStringLiteral("$FFFFFFFF"), -1},
                      IntCase{"largest", QStringLiteral("2147483647"), std::numeric_limits<int>::max()},
                      IntCase{"smallest", QStringLiteral("-2147483648"), std::numeric_limits<int>::min()},
                      IntCase{"overflow", QStringLiteral("2147483648"), std::nullopt},
                      IntCase{"negative overflow", QStringLiteral("-2147483649"), std::nullopt},
                      IntCase{"long overflow", QStringLiteral("99999999999999999999"), std::nullopt},
                      IntCase{"hex overflow", QStringLiteral("$100000000"), std::nullopt},
                      IntCase{"empty", QString(), std::nullopt}, IntCase{"blank", QStringLiteral(" "), std::nullopt},
                      IntCase{"trailing blank", QStringLiteral("1 "), std::nullopt},
                      IntCase{"leading tab", QStringLiteral("\t7"), std::nullopt},
                      IntCase{"sign only", QStringLiteral("-"), std::nullopt},
                      IntCase{"dollar only", QStringLiteral("$"), std::nullopt},
                      IntCase{"0x only", QStringLiteral("0x"), std::nullopt},
                      IntCase{"letters after digits", QStringLiteral("12a"), std::nullopt},
                      IntCase{"hex letter in decimal", QStringLiteral("ff"), std::nullopt},
                      IntCase{"decimal point", QStringLiteral("1.5"), std::nullopt},
                      IntCase{"two signs", QStringLiteral("--1"), std::nullopt},
                      IntCase{"blank after sign", QStringLiteral("- 1"), std::nullopt},
                      IntCase{"hex digit beyond F", QStringLiteral("$1G"), std::nullopt}),
    RowName{});

// The two digit rules every layer checks its texts by.
struct DigitsCase {
    std::string name;
    QString text;
    bool onlyDigits;
    bool decimal;
};

class DigitsTest : public ::testing::TestWithParam<DigitsCase> {};

// Both rules are checked on each text; they differ only on the empty text.
TEST_P(DigitsTest, TellsDigitsFromEverythingElse)
{
    const DigitsCase& c = GetParam();
    EXPECT_EQ(rtl::OnlyDigits(c.text), c.onlyDigits);
    EXPECT_EQ(rtl::IsDecimal(c.text), c.decimal);
}

// OnlyDigits holds for the empty text and IsDecimal does not. Both refuse signs, blanks, hex
// letters, a trailing newline and the digit of another script.
INSTANTIATE_TEST_SUITE_P(Texts, DigitsTest,
                         ::testing::Values(DigitsCase{"empty", QString(), true, false},
                                           DigitsCase{"every digit", QStringLiteral("0123456789"), true, true},
                                           DigitsCase{"one zero", QStringLiteral("0"), true, true},
                                           DigitsCase{"sign", QStringLiteral("-1"), false, false},
                                           DigitsCase{"leading blank", QStringLiteral(" 1"), false, false},
                                           DigitsCase{"newline after", QStringLiteral("12\n"), false, false},
                                           DigitsCase{"hex digit", QStringLiteral("1A"), false, false},
                                           DigitsCase{"decimal point", QStringLiteral("1.5"), false, false},
                                           DigitsCase{"digit of another script", QString(QChar(0x0663)), false, false}),
                         RowName{});

TEST(IntToText, DecimalAndHex)
{
    EXPECT_EQ(rtl::IntToStr(-42), QStringLiteral("-42"));
    // The width is a minimum: 0x1234 at width 2 keeps all four digits, 7 is padded to "07", and
    // letters come out upper case.
    EXPECT_EQ(rtl::IntToHex(0xFD, 2), QStringLiteral("FD"));
    EXPECT_EQ(rtl::IntToHex(7, 2), QStringLiteral("07"));
    EXPECT_EQ(rtl::IntToHex(0x1234, 2), QStringLiteral("1234"));
}

struct RoundCase {
    std::string name;
    double value;
    qint64 result;
};

class RoundTest : public ::testing::TestWithParam<RoundCase> {};

// Halves go to the even neighbour: 1799.5 rounds up to 1800, 2000.5 down to 2000, and both 0.5 and
// -0.5 go to 0. Values off the half round to the nearest integer.
TEST_P(RoundTest, HalvesGoToTheEvenNeighbour)
{
    EXPECT_EQ(rtl::Round(GetParam().value), GetParam().result);
}

// The large row's value still carries an exact half, and its odd whole part rounds up to the even
// 4503599627370496.
INSTANTIATE_TEST_SUITE_P(Values, RoundTest,
                         ::testing::Values(RoundCase{"1799_5", 1799.5, 1800}, RoundCase{"2000_5", 2000.5, 2000},
                                           RoundCase{"2_5", 2.5, 2}, RoundCase{"3_5", 3.5, 4},
                                           RoundCase{"minus 2_5", -2.5, -2}, RoundCase{"minus 3_5", -3.5, -4},
                                           RoundCase{"0_5", 0.5, 0}, RoundCase{"minus 0_5", -0.5, 0},
                                           RoundCase{"below half", 14074.49, 14074},
                                           RoundCase{"above half", 14074.51, 14075}, RoundCase{"whole", 7074.0, 7074},
                                           RoundCase{"large", 4503599627370495.5, 4503599627370496}),
                         RowName{});

TEST(Round, KeepsTheCallersRoundingMode)
{
    // The mode is saved and restored so later tests run with the mode they started with.
    const int saved = std::fegetround();
    std::fesetround(FE_UPWARD);
    // Under upward rounding, 2.5 would become 3 if Round followed the current mode; it must still
    // give 2.
    EXPECT_EQ(rtl::Round(2.5), 2);
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    std::fesetround(saved);
}

TEST(Round, RefusesWhatHasNoInteger)
{
    // 1e300 is far outside qint64, and infinity and NaN have no integer, so each must raise the
    // floating-point message.
    for (double v : {1e300, -1e300, std::numeric_limits<double>::infinity(), std::nan("")}) {
        try {
            rtl::Round(v);
            ADD_FAILURE() << "no error for " << v;
        } catch (const Exception& e) {
            // Caught as the base Exception, so the check holds whichever subclass Round raises.
            EXPECT_EQ(e.Message, QStringLiteral("Invalid floating point operation"));
        }
    }
}

// An empty fields list means the text yields no field at all, which differs from one empty field.
struct SplitCase {
    std::string name;
    QString text;
    QStringList fields;
};

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, SplitsAsTheDelimitedTextReader)
{
    EXPECT_EQ(rtl::SplitDelimitedText(GetParam().text), GetParam().fields);
}

// Fields end at ';' and at any character up to a blank, but not at 127. Blanks around fields are
// dropped, so "a; " gives one field while "a;" gives two. Quotes group text and a doubled quote
// stands for one. An unclosed quote takes the rest of the text, and a NUL ends the text.
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitTest,
    ::testing::Values(
        SplitCase{"settings text", QStringLiteral("COM3;9600;8;0;0;25"), {"COM3", "9600", "8", "0", "0", "25"}},
        SplitCase{"empty text", QString(), {}}, SplitCase{"blanks only", QStringLiteral("  \t "), {}},
        SplitCase{"empty field", QStringLiteral("a;;b"), {"a", "", "b"}},
        SplitCase{"leading delimiter", QStringLiteral(";a"), {"", "a"}},
        SplitCase{"trailing delimiter", QStringLiteral("a;"), {"a", ""}},
        SplitCase{"trailing delimiter and blank", QStringLiteral("a; "), {"a"}},
        SplitCase{"only a delimiter", QStringLiteral(";"), {"", ""}},
        SplitCase{"blanks around fields", QStringLiteral("  a ;  b  "), {"a", "b"}},
        SplitCase{"blank ends a field", QStringLiteral("a b;c"), {"a", "b", "c"}},
        SplitCase{"control codes end a field",
                  QStringLiteral("a\tb\nc\x01"
                                 "d"),
                  {"a", "b", "c", "d"}},
        SplitCase{"code 127 does not",
                  QStringLiteral("a\x7F"
                                 "b"),
                  {"a\x7F"
                   "b"}},
        SplitCase{"quotes group", QStringLiteral("\"My Port\";9600"), {"My Port", "9600"}},
        SplitCase{"quoted delimiter", QStringLiteral("\"a;b\";c"), {"a;b", "c"}},
        SplitCase{"doubled quote", QStringLiteral("\"say \"\"hi\"\"\";x"), {"say \"hi\"", "x"}},
        SplitCase{"empty quotes", QStringLiteral("\"\";x"), {"", "x"}},
        SplitCase{"text after closing quote", QStringLiteral("\"ab\"cd;e"), {"ab", "cd", "e"}},
        SplitCase{"unterminated quote", QStringLiteral("\"abc;d"), {"abc;d"}},
        SplitCase{"quote inside a field", QStringLiteral("a\"b;c"), {"a\"b", "c"}},
        SplitCase{"NUL ends the text", QString::fromUtf16(u"a;b\0;c", 6), {"a", "b"}}),
    RowName{});

// Reading at -1, 2 or 100 raises EStringListError naming the index. Writing at index 2 of a
// two-item list also raises, so SetStrings does not append at Count.
TEST(StringList, IndexErrorsNameTheIndex)
{
    TStringList list;
    list.SetDelimitedText(QStringLiteral("a;b"));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Strings(1), QStringLiteral("b"));
    for (int index : {-1, 2, 100}) {
        try {
            list.Strings(index);
            ADD_FAILURE() << "no error for " << index;
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message, QStringLiteral("List index out of bounds (%1)").arg(index));
        }
    }
    EXPECT_THROW(list.SetStrings(2, QStringLiteral("c")), EStringListError);
}

// what() gives the message as UTF-8, so the accented letter becomes the two bytes C3 A9. The
// dynamic_cast shows that EConvertError is also the library's Exception, with its Message intact.
TEST(ExceptionClass, IsAStandardExceptionCarryingItsMessage)
{
    try {
        throw EConvertError(QStringLiteral("'\u00e9' is not a valid integer value"));
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "'\xc3\xa9' is not a valid integer value");
        const auto* ours = dynamic_cast<const Exception*>(&e);
        ASSERT_NE(ours, nullptr);
        EXPECT_EQ(ours->Message, QString::fromUtf8("'\xc3\xa9' is not a valid integer value"));
    }
}

}  // namespace
