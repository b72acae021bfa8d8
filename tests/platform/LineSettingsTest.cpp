// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal settings a device control block becomes, checked on plain termios
// values: the word format survives the raw line, and refused settings change nothing.
#include "platform/serial/LineSettings.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <ostream>
#include <string>

namespace {
using civtest::PrintTo;

// A terminal as the kernel hands it out, with flow control and odd leftovers on top.
termios cookedTerminal()
{
    // The struct is zeroed first so its padding bytes are equal too, which the whole-struct memcmp
    // of refused rows relies on.
    termios t;
    std::memset(&t, 0, sizeof t);
    // Every input, output and local flag that a raw line must drop is set here, so a check below
    // fails if ApplyBlock leaves one behind.
    t.c_iflag = ICRNL | IXON | IXOFF | IXANY | INLCR | ISTRIP | BRKINT | INPCK | IMAXBEL;
    t.c_oflag = OPOST | ONLCR;
    t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN;
    // Six bits with even parity and two stops differ from every accepted row's format, so a
    // leftover CSIZE or parity bit shows up in the format check.
    t.c_cflag = CS6 | PARENB | CSTOPB | CRTSCTS | HUPCL;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 5;
    t.c_cc[VSTART] = 17;
    t.c_cc[VSTOP] = 19;
    ::cfsetospeed(&t, B38400);
    ::cfsetispeed(&t, B38400);
    return t;
}

// Only the word format and flags vary between blocks. BaudRate 9600 never reaches the termios
// speed, which stays at 38400 after ApplyBlock.
DeviceControlBlock block(quint8 byteSize, quint8 parity, quint8 stopBits, quint32 flags = 0)
{
    DeviceControlBlock d;
    d.length = 28;
    d.BaudRate = 9600;
    d.ByteSize = byteSize;
    d.Parity = parity;
    d.StopBits = stopBits;
    d.Flags = flags;
    d.XonChar = 17;
    d.XoffChar = 19;
    return d;
}

struct Case {
    std::string name;
    DeviceControlBlock dcb;
    std::optional<tcflag_t> format;  // CSIZE | PARENB | PARODD | CMSPAR | CSTOPB; none: refused
    tcflag_t iflow;                  // IXON | IXOFF expected
    // Whether CRTSCTS ends up set, which both the CTS flag and RTS control 2 ask for.
    bool crtscts;
};

class ApplyBlockTest : public ::testing::TestWithParam<Case> {};

TEST_P(ApplyBlockTest, GivesTheFormatOnARawLine)
{
    const Case& c = GetParam();
    termios t = cookedTerminal();
    const termios before = t;
    // ApplyBlock reports true exactly when the row expects a format, and a refusal must leave
    // every byte of t as it was.
    ASSERT_EQ(line::ApplyBlock(c.dcb, t), c.format.has_value());
    if (!c.format) {
        EXPECT_EQ(std::memcmp(&t, &before, sizeof t), 0);
        return;
    }
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB), *c.format);
    EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.crtscts);
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), c.iflow);
    EXPECT_EQ(t.c_iflag & (IXANY | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | IMAXBEL | PARMRK), 0u);
    EXPECT_EQ((t.c_iflag & INPCK) != 0, (c.dcb.Flags & DeviceControlBlock::ParityCheck) != 0);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN), 0u);
    // VMIN and VTIME of zero make a read return at once with whatever bytes are waiting.
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B38400));  // speed is left to the caller

    // Reading the result back gives the row's codes again. With five bits, CSTOPB reads back as
    // stop code 1 (one and a half), as in the "5 bits" row.
    DeviceControlBlock back;
    line::ReadBlock(t, back);
    EXPECT_EQ(back.ByteSize, c.dcb.ByteSize);
    EXPECT_EQ(back.Parity, c.dcb.Parity);
    EXPECT_EQ(back.StopBits, c.dcb.StopBits);
}

using D = DeviceControlBlock;

// Parity codes run 0 none, 1 odd, 2 even, 3 mark, 4 space. Stop code 0 is one stop, 1 is one and a
// half only with five bits, and 2 is two except with five bits. Only CTS and RTS control 2 map to
// CRTSCTS; DSR, DTR control 2 and RTS control 3 are refused.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ApplyBlockTest,
    ::testing::Values(Case{"8N1 no flow control", block(8, 0, 0), tcflag_t(CS8), 0, false},
                      Case{"7 even 1", block(7, 2, 0), tcflag_t(CS7 | PARENB), 0, false},
                      Case{"7 odd 2", block(7, 1, 2), tcflag_t(CS7 | PARENB | PARODD | CSTOPB), 0, false},
                      Case{"8 mark 1", block(8, 3, 0), tcflag_t(CS8 | PARENB | PARODD | CMSPAR), 0, false},
                      Case{"8 space 2", block(8, 4, 2), tcflag_t(CS8 | PARENB | CMSPAR | CSTOPB), 0, false},
                      Case{"6 none 2", block(6, 0, 2), tcflag_t(CS6 | CSTOPB), 0, false},
                      Case{"5 bits one and a half stop", block(5, 0, 1), tcflag_t(CS5 | CSTOPB), 0, false},
                      Case{"parity checked", block(8, 2, 0, D::ParityCheck), tcflag_t(CS8 | PARENB), 0, false},
                      Case{"XON/XOFF out", block(8, 0, 0, D::OutX), tcflag_t(CS8), tcflag_t(IXON), false},
                      Case{"XON/XOFF both ways", block(8, 0, 0, D::OutX | D::InX), tcflag_t(CS8),
                           tcflag_t(IXON | IXOFF), false},
                      Case{"CTS handshake", block(8, 0, 0, D::OutxCtsFlow), tcflag_t(CS8), 0, true},
                      Case{"RTS handshake", block(8, 0, 0, 2u << D::RtsControlShift), tcflag_t(CS8), 0, true},
                      Case{"DTR and RTS on", block(8, 0, 0, (1u << D::DtrControlShift) | (1u << D::RtsControlShift)),
                           tcflag_t(CS8), 0, false},
                      Case{"four data bits", block(4, 0, 0), std::nullopt, 0, false},
                      Case{"nine data bits", block(9, 0, 0), std::nullopt, 0, false},
                      Case{"parity code 5", block(8, 5, 0), std::nullopt, 0, false},
                      Case{"stop code 3", block(8, 0, 3), std::nullopt, 0, false},
                      Case{"one and a half stop with 8 bits", block(8, 0, 1), std::nullopt, 0, false},
                      Case{"two stop with 5 bits", block(5, 0, 2), std::nullopt, 0, false},
                      Case{"DSR handshake", block(8, 0, 0, D::OutxDsrFlow), std::nullopt, 0, false},
                      Case{"DSR sensitivity", block(8, 0, 0, D::DsrSensitivity), std::nullopt, 0, false},
                      Case{"DTR handshake", block(8, 0, 0, 2u << D::DtrControlShift), std::nullopt, 0, false},
                      Case{"RTS toggle", block(8, 0, 0, 3u << D::RtsControlShift), std::nullopt, 0, false}),
    RowName{});

// The cooked terminal reads back as 6 bits, even parity (PARENB without PARODD) and two stops. It
// also reports both XON/XOFF directions, CTS flow with RTS control 2, and parity checking from
// INPCK.
TEST(ReadBlock, ReportsFlowControlAndTheRawLine)
{
    termios t = cookedTerminal();
    DeviceControlBlock d;
    line::ReadBlock(t, d);
    EXPECT_EQ(d.ByteSize, 6);
    EXPECT_EQ(d.Parity, 2);
    EXPECT_EQ(d.StopBits, 2);
    EXPECT_TRUE(d.Flags & DeviceControlBlock::OutX);
    EXPECT_TRUE(d.Flags & DeviceControlBlock::InX);
    EXPECT_TRUE(d.Flags & DeviceControlBlock::OutxCtsFlow);
    EXPECT_TRUE(d.Flags & DeviceControlBlock::ParityCheck);
    EXPECT_FALSE(d.Flags & DeviceControlBlock::BinaryMode);  // line editing on
    EXPECT_EQ(d.rtsControl(), 2);

    // After an 8N1 block with no flags, BinaryMode is the only flag left, so every flow and check
    // bit was cleared.
    ASSERT_TRUE(line::ApplyBlock(block(8, 0, 0), t));
    DeviceControlBlock raw;
    line::ReadBlock(t, raw);
    EXPECT_EQ(raw.Flags, unsigned(DeviceControlBlock::BinaryMode));
}

}  // namespace
