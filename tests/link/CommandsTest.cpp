// SPDX-License-Identifier: GPL-3.0-or-later
// The transceiver commands: the exact bytes each one sends, what it makes of the
// replies by position, and the texts it refuses before sending.
#include "tests/link/ScriptedLinkFixture.h"
#include "tests/support/TestPrinters.h"

#include <algorithm>
#include <vector>

namespace civtest {
namespace {
using civtest::PrintTo;

using Action = std::function<QString(TQVCIVPort&)>;

// Turns a command's bool result into text, so every Action, whatever its command returns, yields a
// QString a row can compare.
QString yesNo(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// --- Byte-exact frames ---

struct Frame {
    std::string name;
    // Runs one command on the port. FrameTest drops the result; DecodeTest compares it.
    Action action;
    std::vector<QString> replies;   // one per exchange
    QStringList sent;               // every frame written, in order, as hex
    std::vector<int> replyLengths;  // rBytes of each exchange
};

// LinkTest provides the port and the scripted fake line; WithParamInterface adds the row.
class FrameTest : public LinkTest, public ::testing::WithParamInterface<Frame> {};

// Every reply is queued before the command runs, so the fake can answer each write in turn. The
// test then checks three things: the frames written, the bytes read per exchange, and that no
// queued reply was left unread.
TEST_P(FrameTest, SendsExactlyTheseBytes)
{
    const Frame& c = GetParam();
    openPort();
    for (const QString& r : c.replies)
        fake->queueReply(r);
    // Only what crossed the line is compared here.
    c.action(*port);
    EXPECT_EQ(fake->writes(), c.sent);
    // The bytes read for each exchange, however many reads took them in.
    std::vector<int> lengths;
    // The fake logs its calls as text. Each "write" starts a new count and each "read N" adds N
    // bytes to the newest one, so a reply taken in several reads still sums to its frame length.
    for (const QString& call : fake->calls()) {
        if (call.startsWith(u"write "))
            lengths.push_back(0);
        else if (call.startsWith(u"read "))
            lengths.back() += call.mid(5).toInt();
    }
    // A write that reads nothing, such as SendReceive with 0, leaves a zero that is dropped here,
    // so those rows expect no length for it.
    lengths.erase(std::remove(lengths.begin(), lengths.end(), 0), lengths.end());
    EXPECT_EQ(lengths, c.replyLengths);
    // A reply left over would mean the command made fewer exchanges than the row lists.
    EXPECT_EQ(fake->pendingReplies(), 0);
}

// The transceiver's acceptance, six bytes, the reply most set commands get.
const QString FB = QStringLiteral("FEFEE094FBFD");

// Builds the common row of one write and one reply. The reply defaults to FB.
Frame frame(std::string name, Action action, QString sent, int rBytes, QString reply = FB)
{
    // An rBytes of 0 queues no reply and expects no read, for commands that only write.
    if (rBytes == 0)
        return Frame{std::move(name), std::move(action), {}, {std::move(sent)}, {}};
    // One reply, and its frame length in bytes as the exchange's expected read.
    return Frame{std::move(name), std::move(action), {std::move(reply)}, {std::move(sent)}, {rBytes}};
}

// A register reply for band 03, register 01: 7.074.00 MHz, mode 03 (CW), filter 02, and
// seven further bytes.
const QString kRegister0301 = QStringLiteral("FEFEE0941A01 0301 0040070700 0302 11223344556677 FD").remove(u' ');

// A frequency text is in tens of hertz, with or without the dots, so 14.074.00 and 1407400 give
// one frame. A zero 1 Hz digit is added (14074000), and the ten digits go out as five
// packed-decimal bytes lowest first: 00 40 07 14 00. A read's length counts its whole reply frame.
// The frequency reply is 11 bytes: two FE, two addresses, the command, five data bytes and FD.
INSTANTIATE_TEST_SUITE_P(
    Commands, FrameTest,
    ::testing::Values(
        frame(
            "GetFrequency", [](TQVCIVPort& p) { return p.GetFrequency(); }, QStringLiteral("FEFE94E003FD"), 11,
            QStringLiteral("FEFEE094030040071400FD")),
        frame(
            "SetFrequency display form",
            [](TQVCIVPort& p) { return yesNo(p.SetFrequency(QStringLiteral("14.074.00"))); },
            QStringLiteral("FEFE94E0050040071400FD"), 6),
        frame(
            "SetFrequency text form", [](TQVCIVPort& p) { return yesNo(p.SetFrequency(QStringLiteral("1407400"))); },
            QStringLiteral("FEFE94E0050040071400FD"), 6),
        frame(
            "SetFrequency 7_023_50", [](TQVCIVPort& p) { return yesNo(p.SetFrequency(QStringLiteral("7.023.50"))); },
            QStringLiteral("FEFE94E0050035020700FD"), 6),
        frame(
            "SetFrequency 702350", [](TQVCIVPort& p) { return yesNo(p.SetFrequency(QStringLiteral("702350"))); },
            QStringLiteral("FEFE94E0050035020700FD"), 6),
        // All five bytes: 1.234.567.890 Hz, and the display form of 144 MHz.
        frame(
            "SetFrequency above 100 MHz",
            [](TQVCIVPort& p) { return yesNo(p.SetFrequency(QStringLiteral("123456789"))); },
            QStringLiteral("FEFE94E0059078563412FD"), 6),
        frame(
            "SetFrequency 144_174_00",
            [](TQVCIVPort& p) { return yesNo(p.SetFrequency(QStringLiteral("144.174.00"))); },
            QStringLiteral("FEFE94E0050040174401FD"), 6),
        frame(
            "SetFrequency highest", [](TQVCIVPort& p) { return yesNo(p.SetFrequency(QStringLiteral("9999.999.99"))); },
            QStringLiteral("FEFE94E0059099999999FD"), 6),
        frame(
            "GetCurrentMode", [](TQVCIVPort& p) { return p.GetCurrentMode(); }, QStringLiteral("FEFE94E004FD"), 8,
            QStringLiteral("FEFEE094040101FD")),
        frame(
            "SetCurrentMode FM", [](TQVCIVPort& p) { return yesNo(p.SetCurrentMode(QStringLiteral("05"))); },
            QStringLiteral("FEFE94E00605FD"), 6),
        frame(
            "SetCurrentMode with filter", [](TQVCIVPort& p) { return yesNo(p.SetCurrentMode(QStringLiteral("0301"))); },
            QStringLiteral("FEFE94E0060301FD"), 6),
        frame(
            "SetCurrentMode RTTY-R", [](TQVCIVPort& p) { return yesNo(p.SetCurrentMode(QStringLiteral("08"))); },
            QStringLiteral("FEFE94E00608FD"), 6),
        frame(
            "GetPowerSetting", [](TQVCIVPort& p) { return p.GetPowerSetting(); }, QStringLiteral("FEFE94E0140AFD"), 9,
            QStringLiteral("FEFEE094140A0128FD")),
        frame(
            "SetPower tune level", [](TQVCIVPort& p) { return yesNo(p.SetPower(QStringLiteral("0038"))); },
            QStringLiteral("FEFE94E0140A0038FD"), 6),
        frame(
            "SetPower full", [](TQVCIVPort& p) { return yesNo(p.SetPower(QStringLiteral("0255"))); },
            QStringLiteral("FEFE94E0140A0255FD"), 6),
        frame(
            "ReadSMeter", [](TQVCIVPort& p) { return QString::number(p.ReadSMeter()); },
            QStringLiteral("FEFE94E01502FD"), 9, QStringLiteral("FEFEE09415020120FD")),
        // Sixteen FE bytes wake a sleeping transceiver: 21 bytes in all.
        frame(
            "RigON", [](TQVCIVPort& p) { return yesNo(p.RigON()); },
            QStringLiteral("FE").repeated(16) + QStringLiteral("94E01801FD"), 6),
        frame(
            "RigOFF", [](TQVCIVPort& p) { return yesNo(p.RigOFF()); }, QStringLiteral("FEFE94E01800FD"), 6),
        frame(
            "SendReceive without reply",
            [](TQVCIVPort& p) { return yesNo(p.SendReceive(QStringLiteral("FEFE94E01800FD"), 0)); },
            QStringLiteral("FEFE94E01800FD"), 0),
        // The register's data mode (1, the high half of 11) follows its mode, with its filter.
        Frame{"ChangeBand",
              [](TQVCIVPort& p) { return yesNo(p.ChangeBand(QStringLiteral("03"), QStringLiteral("01"))); },
              {kRegister0301, FB, FB, FB},
              {QStringLiteral("FEFE94E01A010301FD"), QStringLiteral("FEFE94E0050040070700FD"),
               QStringLiteral("FEFE94E0060302FD"), QStringLiteral("FEFE94E01A060102FD")},
              {23, 6, 6, 6}},
        // The data mode in use (off) goes into the high half of the first further byte.
        Frame{"UpdateBandStack",
              [](TQVCIVPort& p) {
                  // The data mode is read first with 1A06 and comes back 00. Next the register is
                  // read. It is then written back with the new frequency 0035020700, the given
                  // mode and filter 0101, and its further bytes. The first further byte takes its
                  // high half from the data mode, so 11 becomes 01, and the other six bytes stay
                  // as read.
                  return yesNo(p.UpdateBandStack(QStringLiteral("03"), QStringLiteral("01"), QStringLiteral("7.023.50"),
                                                 QStringLiteral("0101")));
              },
              {QStringLiteral("FEFEE0941A060000FD"), kRegister0301, FB},
              {QStringLiteral("FEFE94E01A06FD"), QStringLiteral("FEFE94E01A010301FD"),
               QStringLiteral("FEFE94E01A0103010035020700010101223344556677FD")},
              {9, 23, 6}}),
    RowName{});

// The text's characters as the keyer gets them, in hex.
QString asciiHex(const QString& text)
{
    // Latin-1 gives one byte per keyer character, so CQ becomes 4351.
    return QString::fromLatin1(text.toLatin1().toHex().toUpper());
}

// 31 characters, one more than a CW frame carries in these rows, so SendCW cuts it into 30 and 1.
const QString kAlphabet31 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
// 61 characters, cut into 30, 30 and 1.
const QString kText61 = QStringLiteral("CQ CQ CQ DE DL1ABC DL1ABC DL1ABC PSE KN = TNX FER CALL 73 ES.");

// SetFrequencyHz sends every digit: 29450158 is 0029450158, whose pairs lowest first are 58 01 45
// 29 00. The VFO commands 25 and 26 put 00 for the selected VFO and 01 for the other. SendCW sends
// the text upper case after 17, at most 30 characters a frame, each frame answered before the
// next. The keyer speed goes out as four decimal digits: 20 wpm is 14 * 255 / 42 = 85, sent as
// 0085, while 6 gives 0000 and 48 gives 0255.
INSTANTIATE_TEST_SUITE_P(
    WholeTransceiver, FrameTest,
    ::testing::Values(
        frame(
            "GetFrequencyHz", [](TQVCIVPort& p) { return QString::number(p.GetFrequencyHz()); },
            QStringLiteral("FEFE94E003FD"), 11, QStringLiteral("FEFEE094035840071400FD")),
        // Every digit goes out, the 1 Hz digit in the low half of the first byte.
        frame(
            "SetFrequencyHz 1 Hz digit", [](TQVCIVPort& p) { return yesNo(p.SetFrequencyHz(29450158)); },
            QStringLiteral("FEFE94E0055801452900FD"), 6),
        frame(
            "SetFrequencyHz highest", [](TQVCIVPort& p) { return yesNo(p.SetFrequencyHz(9999999999)); },
            QStringLiteral("FEFE94E0059999999999FD"), 6),
        frame(
            "SetFrequencyHz zero", [](TQVCIVPort& p) { return yesNo(p.SetFrequencyHz(0)); },
            QStringLiteral("FEFE94E0050000000000FD"), 6),
        frame(
            "ReadSMeterLevel", [](TQVCIVPort& p) { return QString::number(p.ReadSMeterLevel()); },
            QStringLiteral("FEFE94E01502FD"), 9, QStringLiteral("FEFEE09415020120FD")),
        frame(
            "ReadPoMeter", [](TQVCIVPort& p) { return QString::number(p.ReadPoMeter()); },
            QStringLiteral("FEFE94E01511FD"), 9, QStringLiteral("FEFEE09415110143FD")),
        frame(
            "ReadSWRMeter", [](TQVCIVPort& p) { return QString::number(p.ReadSWRMeter()); },
            QStringLiteral("FEFE94E01512FD"), 9, QStringLiteral("FEFEE09415120048FD")),
        frame(
            "ReadALCMeter", [](TQVCIVPort& p) { return QString::number(p.ReadALCMeter()); },
            QStringLiteral("FEFE94E01513FD"), 9, QStringLiteral("FEFEE09415130060FD")),
        frame(
            "ReadMeter of another number", [](TQVCIVPort& p) { return QString::number(p.ReadMeter(0x15)); },
            QStringLiteral("FEFE94E01515FD"), 9, QStringLiteral("FEFEE09415150013FD")),
        frame(
            "GetSplit", [](TQVCIVPort& p) { return QString::number(p.GetSplit()); }, QStringLiteral("FEFE94E00FFD"), 7,
            QStringLiteral("FEFEE0940F00FD")),
        frame(
            "SetSplit on", [](TQVCIVPort& p) { return yesNo(p.SetSplit(true)); }, QStringLiteral("FEFE94E00F01FD"), 6),
        frame(
            "SetSplit off", [](TQVCIVPort& p) { return yesNo(p.SetSplit(false)); }, QStringLiteral("FEFE94E00F00FD"),
            6),
        frame(
            "SelectVFOA", [](TQVCIVPort& p) { return yesNo(p.SelectVFOA()); }, QStringLiteral("FEFE94E00700FD"), 6),
        frame(
            "SelectVFOB", [](TQVCIVPort& p) { return yesNo(p.SelectVFOB()); }, QStringLiteral("FEFE94E00701FD"), 6),
        frame(
            "SwapVFO", [](TQVCIVPort& p) { return yesNo(p.SwapVFO()); }, QStringLiteral("FEFE94E007B0FD"), 6),
        frame(
            "GetVFOFrequencyHz selected", [](TQVCIVPort& p) { return QString::number(p.GetVFOFrequencyHz(false)); },
            QStringLiteral("FEFE94E02500FD"), 12, QStringLiteral("FEFEE09425005840071400FD")),
        frame(
            "GetVFOFrequencyHz unselected", [](TQVCIVPort& p) { return QString::number(p.GetVFOFrequencyHz(true)); },
            QStringLiteral("FEFE94E02501FD"), 12, QStringLiteral("FEFEE09425010150070700FD")),
        frame(
            "SetVFOFrequencyHz selected", [](TQVCIVPort& p) { return yesNo(p.SetVFOFrequencyHz(false, 14074058)); },
            QStringLiteral("FEFE94E025005840071400FD"), 6),
        frame(
            "SetVFOFrequencyHz unselected", [](TQVCIVPort& p) { return yesNo(p.SetVFOFrequencyHz(true, 1296000001)); },
            QStringLiteral("FEFE94E025010100009612FD"), 6),
        frame(
            "GetVFOMode selected", [](TQVCIVPort& p) { return p.GetVFOMode(false); }, QStringLiteral("FEFE94E02600FD"),
            10, QStringLiteral("FEFEE0942600010102FD")),
        frame(
            "GetVFOMode unselected", [](TQVCIVPort& p) { return p.GetVFOMode(true); }, QStringLiteral("FEFE94E02601FD"),
            10, QStringLiteral("FEFEE0942601030001FD")),
        frame(
            "SetVFOMode selected", [](TQVCIVPort& p) { return yesNo(p.SetVFOMode(false, QStringLiteral("010102"))); },
            QStringLiteral("FEFE94E02600010102FD"), 6),
        frame(
            "SetVFOMode unselected RTTY-R",
            [](TQVCIVPort& p) { return yesNo(p.SetVFOMode(true, QStringLiteral("080003"))); },
            QStringLiteral("FEFE94E02601080003FD"), 6),
        // Lower case goes out upper case.
        frame(
            "SendCW", [](TQVCIVPort& p) { return yesNo(p.SendCW(QStringLiteral("cq de dl1abc/p"))); },
            QStringLiteral("FEFE94E017") + asciiHex(QStringLiteral("CQ DE DL1ABC/P")) + QStringLiteral("FD"), 6),
        frame(
            "SendCW every sign", [](TQVCIVPort& p) { return yesNo(p.SendCW(QStringLiteral("A /?.,-=+'():\"@"))); },
            QStringLiteral("FEFE94E01741202F3F2E2C2D3D2B2728293A2240FD"), 6),
        frame(
            "SendCW thirty characters in one frame",
            [](TQVCIVPort& p) { return yesNo(p.SendCW(kAlphabet31.left(30))); },
            QStringLiteral("FEFE94E017") + asciiHex(kAlphabet31.left(30)) + QStringLiteral("FD"), 6),
        Frame{"SendCW 31 characters in two frames",
              [](TQVCIVPort& p) { return yesNo(p.SendCW(kAlphabet31)); },
              {FB, FB},
              {QStringLiteral("FEFE94E017") + asciiHex(kAlphabet31.left(30)) + QStringLiteral("FD"),
               QStringLiteral("FEFE94E017") + asciiHex(QStringLiteral("4")) + QStringLiteral("FD")},
              {6, 6}},
        Frame{"SendCW 61 characters in three frames",
              [](TQVCIVPort& p) {
                  // A wrong length would move the cuts at 30 and 60 that the expected frames
                  // assume.
                  EXPECT_EQ(kText61.size(), 61);
                  return yesNo(p.SendCW(kText61));
              },
              {FB, FB, FB},
              {QStringLiteral("FEFE94E017") + asciiHex(kText61.left(30)) + QStringLiteral("FD"),
               QStringLiteral("FEFE94E017") + asciiHex(kText61.mid(30, 30)) + QStringLiteral("FD"),
               QStringLiteral("FEFE94E017") + asciiHex(kText61.mid(60)) + QStringLiteral("FD")},
              {6, 6, 6}},
        frame(
            "StopCW", [](TQVCIVPort& p) { return yesNo(p.StopCW()); }, QStringLiteral("FEFE94E017FFFD"), 6),
        frame(
            "GetKeyerSpeed", [](TQVCIVPort& p) { return QString::number(p.GetKeyerSpeed()); },
            QStringLiteral("FEFE94E0140CFD"), 9, QStringLiteral("FEFEE094140C0128FD")),
        frame(
            "SetKeyerSpeed slowest", [](TQVCIVPort& p) { return yesNo(p.SetKeyerSpeed(6)); },
            QStringLiteral("FEFE94E0140C0000FD"), 6),
        frame(
            "SetKeyerSpeed fastest", [](TQVCIVPort& p) { return yesNo(p.SetKeyerSpeed(48)); },
            QStringLiteral("FEFE94E0140C0255FD"), 6),
        // 21 * 255 / 42 = 127.5: a half goes up.
        frame(
            "SetKeyerSpeed 27", [](TQVCIVPort& p) { return yesNo(p.SetKeyerSpeed(27)); },
            QStringLiteral("FEFE94E0140C0128FD"), 6),
        frame(
            "SetKeyerSpeed 20", [](TQVCIVPort& p) { return yesNo(p.SetKeyerSpeed(20)); },
            QStringLiteral("FEFE94E0140C0085FD"), 6)),
    RowName{});

TEST(RigOnFrame, IsTwentyOneBytes)
{
    // Sixteen FE are 32 characters and 94E01801FD another 10, making 42 characters, two per byte.
    EXPECT_EQ((QStringLiteral("FE").repeated(16) + QStringLiteral("94E01801FD")).size(), 2 * 21);
}

// --- Replies read by position ---

struct Decode {
    std::string name;
    Action action;
    QString reply;  // "silent": no answer at all
    // The command's result as text, through yesNo or QString::number where it is not text already.
    QString result;
};

class DecodeTest : public LinkTest, public ::testing::WithParamInterface<Decode> {};

// A silent row queues three silent exchanges; other rows queue the one reply the command reads.
TEST_P(DecodeTest, ReadsTheResultFromTheReply)
{
    const Decode& c = GetParam();
    openPort();
    // The text silent is a marker and is never queued as a frame.
    if (c.reply == u"silent")
        fake->queueSilence(3);
    else
        fake->queueReply(c.reply);
    EXPECT_EQ(c.action(*port), c.result);
}

// Shared actions, so rows for one command differ only in reply and expected result.
const Action getFrequency = [](TQVCIVPort& p) { return p.GetFrequency(); };
const Action getMode = [](TQVCIVPort& p) { return p.GetCurrentMode(); };
const Action getPower = [](TQVCIVPort& p) { return p.GetPowerSetting(); };
const Action sMeter = [](TQVCIVPort& p) { return QString::number(p.ReadSMeter()); };
const Action setFrequency = [](TQVCIVPort& p) { return yesNo(p.SetFrequency(QStringLiteral("1407400"))); };
const Action setMode = [](TQVCIVPort& p) { return yesNo(p.SetCurrentMode(QStringLiteral("0101"))); };
const Action setPower = [](TQVCIVPort& p) { return yesNo(p.SetPower(QStringLiteral("0128"))); };
const Action rigOn = [](TQVCIVPort& p) { return yesNo(p.RigON()); };
const Action rigOff = [](TQVCIVPort& p) { return yesNo(p.RigOFF()); };

// GetFrequency gives tens of hertz and drops the 1 Hz digit: 035035020700 holds 0007023550, which
// is 7023550 Hz and is returned as 702355. Leading zeros go, so all zero or under 10 Hz leaves an
// empty string, and a non-decimal half-byte passes through as its hex digit. A refusal, an FB or
// silence gives Error, while the mode and power reads give empty text and the S meter gives 0. A
// set command is true only on FB.
INSTANTIATE_TEST_SUITE_P(
    Replies, DecodeTest,
    ::testing::Values(
        Decode{"frequency 14_074", getFrequency, QStringLiteral("FEFEE094030040071400FD"), QStringLiteral("1407400")},
        // 07023550 -> 7023550 -> 702355: the 1 Hz digit is dropped.
        Decode{"frequency 1 Hz digit dropped", getFrequency, QStringLiteral("FEFEE094035035020700FD"),
               QStringLiteral("702355")},
        Decode{"frequency 7_0235", getFrequency, QStringLiteral("FEFEE094030035020700FD"), QStringLiteral("702350")},
        // Byte 5 holds the hundreds of megahertz and the gigahertz.
        Decode{"frequency byte 5 read", getFrequency, QStringLiteral("FEFEE094030040071499FD"),
               QStringLiteral("991407400")},
        Decode{"frequency 144_174", getFrequency, QStringLiteral("FEFEE094030040174401FD"), QStringLiteral("14417400")},
        Decode{"frequency 1296", getFrequency, QStringLiteral("FEFEE094030000009612FD"), QStringLiteral("129600000")},
        Decode{"frequency all zero", getFrequency, QStringLiteral("FEFEE094030000000000FD"), QString()},
        Decode{"frequency below 10 Hz", getFrequency, QStringLiteral("FEFEE094030500000000FD"), QString()},
        Decode{"frequency field not packed decimal", getFrequency, QStringLiteral("FEFEE094030040A71400FD"),
               QStringLiteral("14A7400")},
        // A refusal is a failed read, never a value made of its bytes.
        Decode{"frequency refused", getFrequency, QStringLiteral("FEFEE094FAFD"), QStringLiteral("Error")},
        Decode{"frequency answered by FB", getFrequency, FB, QStringLiteral("Error")},
        Decode{"frequency silent", getFrequency, QStringLiteral("silent"), QStringLiteral("Error")},
        Decode{"mode USB filter 1", getMode, QStringLiteral("FEFEE094040101FD"), QStringLiteral("0101")},
        Decode{"mode RTTY-R filter 3", getMode, QStringLiteral("FEFEE094040803FD"), QStringLiteral("0803")},
        Decode{"mode silent", getMode, QStringLiteral("silent"), QString()},
        Decode{"mode answered by FB", getMode, FB, QString()},
        Decode{"mode refused", getMode, QStringLiteral("FEFEE094FAFD"), QString()},
        Decode{"power half", getPower, QStringLiteral("FEFEE094140A0128FD"), QStringLiteral("0128")},
        Decode{"power full", getPower, QStringLiteral("FEFEE094140A0255FD"), QStringLiteral("0255")},
        Decode{"power silent", getPower, QStringLiteral("silent"), QString()},
        Decode{"power answered by FB", getPower, FB, QString()},
        Decode{"power refused", getPower, QStringLiteral("FEFEE094FAFD"), QString()},
        Decode{"meter 120", sMeter, QStringLiteral("FEFEE09415020120FD"), QStringLiteral("120")},
        Decode{"meter 0241", sMeter, QStringLiteral("FEFEE09415020241FD"), QStringLiteral("241")},
        Decode{"meter silent", sMeter, QStringLiteral("silent"), QStringLiteral("0")},
        Decode{"meter refused", sMeter, QStringLiteral("FEFEE094FAFD"), QStringLiteral("0")},
        Decode{"set frequency accepted", setFrequency, FB, QStringLiteral("true")},
        Decode{"set frequency refused", setFrequency, QStringLiteral("FEFEE094FAFD"), QStringLiteral("false")},
        Decode{"set frequency answered otherwise", setFrequency, QStringLiteral("FEFEE09405FD"),
               QStringLiteral("false")},
        Decode{"set frequency silent", setFrequency, QStringLiteral("silent"), QStringLiteral("false")},
        Decode{"set mode accepted", setMode, FB, QStringLiteral("true")},
        Decode{"set mode refused", setMode, QStringLiteral("FEFEE094FAFD"), QStringLiteral("false")},
        Decode{"set power accepted", setPower, FB, QStringLiteral("true")},
        Decode{"set power refused", setPower, QStringLiteral("FEFEE094FAFD"), QStringLiteral("false")},
        Decode{"rig on accepted", rigOn, FB, QStringLiteral("true")},
        Decode{"rig on silent", rigOn, QStringLiteral("silent"), QStringLiteral("false")},
        Decode{"rig off accepted", rigOff, FB, QStringLiteral("true")},
        Decode{"rig off refused", rigOff, QStringLiteral("FEFEE094FAFD"), QStringLiteral("false")}),
    RowName{});

// Actions for the rows below; getOtherHz and getOtherMode ask for the unselected VFO.
const Action getHz = [](TQVCIVPort& p) { return QString::number(p.GetFrequencyHz()); };
const Action poMeter = [](TQVCIVPort& p) { return QString::number(p.ReadPoMeter()); };
const Action getSplit = [](TQVCIVPort& p) { return QString::number(p.GetSplit()); };
const Action getOtherHz = [](TQVCIVPort& p) { return QString::number(p.GetVFOFrequencyHz(true)); };
const Action getOtherMode = [](TQVCIVPort& p) { return p.GetVFOMode(true); };
const Action getKeyer = [](TQVCIVPort& p) { return QString::number(p.GetKeyerSpeed()); };
const Action setSplit = [](TQVCIVPort& p) { return yesNo(p.SetSplit(true)); };
const Action sendCW = [](TQVCIVPort& p) { return yesNo(p.SendCW(QStringLiteral("TEST"))); };

// GetFrequencyHz keeps the 1 Hz digit, takes zero as a valid 0, and gives -1 for any non-decimal
// half-byte, refusal, FB or silence. Meters take four decimal digits from 0000 to 0255, and give
// -1 for 0256, hex digits or a reply naming another meter. Split is 0 or 1, any other byte -1. A
// frequency answered for the selected VFO does not count for the unselected one. The keyer maps
// 0..255 back to 6..48 wpm and rejects a level above 255.
INSTANTIATE_TEST_SUITE_P(
    WholeTransceiver, DecodeTest,
    ::testing::Values(
        Decode{"hz with the 1 Hz digit", getHz, QStringLiteral("FEFEE094035840071400FD"), QStringLiteral("14074058")},
        Decode{"hz highest", getHz, QStringLiteral("FEFEE094039999999999FD"), QStringLiteral("9999999999")},
        Decode{"hz zero", getHz, QStringLiteral("FEFEE094030000000000FD"), QStringLiteral("0")},
        Decode{"hz field not packed decimal", getHz, QStringLiteral("FEFEE0940300400714A0FD"), QStringLiteral("-1")},
        Decode{"hz 1 Hz digit not decimal", getHz, QStringLiteral("FEFEE094030A40071400FD"), QStringLiteral("-1")},
        Decode{"hz refused", getHz, QStringLiteral("FEFEE094FAFD"), QStringLiteral("-1")},
        Decode{"hz answered by FB", getHz, FB, QStringLiteral("-1")},
        Decode{"hz silent", getHz, QStringLiteral("silent"), QStringLiteral("-1")},
        Decode{"meter lowest", poMeter, QStringLiteral("FEFEE09415110000FD"), QStringLiteral("0")},
        Decode{"meter highest", poMeter, QStringLiteral("FEFEE09415110255FD"), QStringLiteral("255")},
        Decode{"meter above 255", poMeter, QStringLiteral("FEFEE09415110256FD"), QStringLiteral("-1")},
        Decode{"meter not packed decimal", poMeter, QStringLiteral("FEFEE094151100FAFD"), QStringLiteral("-1")},
        Decode{"meter of another number", poMeter, QStringLiteral("FEFEE09415020120FD"), QStringLiteral("-1")},
        Decode{"meter refused", poMeter, QStringLiteral("FEFEE094FAFD"), QStringLiteral("-1")},
        Decode{"meter silent", poMeter, QStringLiteral("silent"), QStringLiteral("-1")},
        Decode{"split off", getSplit, QStringLiteral("FEFEE0940F00FD"), QStringLiteral("0")},
        Decode{"split on", getSplit, QStringLiteral("FEFEE0940F01FD"), QStringLiteral("1")},
        // A duplex setting is no split state.
        Decode{"split duplex", getSplit, QStringLiteral("FEFEE0940F11FD"), QStringLiteral("-1")},
        Decode{"split refused", getSplit, QStringLiteral("FEFEE094FAFD"), QStringLiteral("-1")},
        Decode{"split silent", getSplit, QStringLiteral("silent"), QStringLiteral("-1")},
        Decode{"other vfo frequency", getOtherHz, QStringLiteral("FEFEE09425010150070700FD"),
               QStringLiteral("7075001")},
        // The VFO in use answering is not the other one.
        Decode{"other vfo answered for the one in use", getOtherHz, QStringLiteral("FEFEE09425005840071400FD"),
               QStringLiteral("-1")},
        Decode{"other vfo frequency refused", getOtherHz, QStringLiteral("FEFEE094FAFD"), QStringLiteral("-1")},
        Decode{"other vfo mode", getOtherMode, QStringLiteral("FEFEE0942601030001FD"), QStringLiteral("030001")},
        Decode{"other vfo mode refused", getOtherMode, QStringLiteral("FEFEE094FAFD"), QString()},
        Decode{"other vfo mode silent", getOtherMode, QStringLiteral("silent"), QString()},
        Decode{"keyer slowest", getKeyer, QStringLiteral("FEFEE094140C0000FD"), QStringLiteral("6")},
        Decode{"keyer fastest", getKeyer, QStringLiteral("FEFEE094140C0255FD"), QStringLiteral("48")},
        // 6 + 100 * 42 / 255 = 22.47.
        Decode{"keyer between", getKeyer, QStringLiteral("FEFEE094140C0100FD"), QStringLiteral("22")},
        Decode{"keyer above 255", getKeyer, QStringLiteral("FEFEE094140C0300FD"), QStringLiteral("-1")},
        Decode{"keyer refused", getKeyer, QStringLiteral("FEFEE094FAFD"), QStringLiteral("-1")},
        Decode{"set split accepted", setSplit, FB, QStringLiteral("true")},
        Decode{"set split refused", setSplit, QStringLiteral("FEFEE094FAFD"), QStringLiteral("false")},
        Decode{"cw refused", sendCW, QStringLiteral("FEFEE094FAFD"), QStringLiteral("false")},
        Decode{"cw silent", sendCW, QStringLiteral("silent"), QStringLiteral("false")}),
    RowName{});

// --- Texts refused before sending ---

struct Refused {
    std::string name;
    // The call expected to throw; any result it has is not looked at.
    std::function<void(TQVCIVPort&)> action;
    QString reply;  // for commands that fail on what came back
    // The exception's message, compared whole.
    QString message;
    int writes;  // frames that went out before the error
};

class RefusedTest : public LinkTest, public ::testing::WithParamInterface<Refused> {};

// Checks the message first, then the count of writes. The count shows whether the text was refused
// before sending or after a reply came back.
TEST_P(RefusedTest, RaisesWithTheLibraryMessage)
{
    const Refused& c = GetParam();
    openPort();
    // Only rows that fail on a reply queue one; the rest must throw before any write.
    if (!c.reply.isEmpty())
        fake->queueReply(c.reply);
    EXPECT_EQ(messageOf([&] { c.action(*port); }), c.message);
    // Zero means the text was refused before anything went out.
    EXPECT_EQ(fake->writes().size(), c.writes);
}

// The frequency text is checked character by character, up to the ninth, and the message names the
// first bad one. Mode, power and band codes are read as hex pairs and fail as HexPair does. The
// meter read does go out, and its reply 00FA throws after one write.
INSTANTIATE_TEST_SUITE_P(
    Texts, RefusedTest,
    ::testing::Values(Refused{"letter in the frequency",
                              [](TQVCIVPort& p) { p.SetFrequency(QStringLiteral("14.07a.00")); },
                              {},
                              QStringLiteral("'a' is not a valid integer value"),
                              0},
                      Refused{"blank in the frequency",
                              [](TQVCIVPort& p) { p.SetFrequency(QStringLiteral("14 7400")); },
                              {},
                              QStringLiteral("' ' is not a valid integer value"),
                              0},
                      Refused{"sign in the frequency",
                              [](TQVCIVPort& p) { p.SetFrequency(QStringLiteral("-1407400")); },
                              {},
                              QStringLiteral("'-' is not a valid integer value"),
                              0},
                      Refused{"frequency text F",
                              [](TQVCIVPort& p) { p.SetFrequency(QStringLiteral("F")); },
                              {},
                              QStringLiteral("'F' is not a valid integer value"),
                              0},
                      Refused{"eighth character checked",
                              [](TQVCIVPort& p) { p.SetFrequency(QStringLiteral("1234567x")); },
                              {},
                              QStringLiteral("'x' is not a valid integer value"),
                              0},
                      Refused{"ninth character checked",
                              [](TQVCIVPort& p) { p.SetFrequency(QStringLiteral("12345678x")); },
                              {},
                              QStringLiteral("'x' is not a valid integer value"),
                              0},
                      Refused{"mode not hex",
                              [](TQVCIVPort& p) { p.SetCurrentMode(QStringLiteral("G5")); },
                              {},
                              QStringLiteral("Number out of range"),
                              0},
                      Refused{"mode of one digit",
                              [](TQVCIVPort& p) { p.SetCurrentMode(QStringLiteral("5")); },
                              {},
                              QStringLiteral("Number out of range"),
                              0},
                      Refused{"power not hex",
                              [](TQVCIVPort& p) { p.SetPower(QStringLiteral("0x38")); },
                              {},
                              QStringLiteral("Number out of range"),
                              0},
                      Refused{"meter not packed decimal", [](TQVCIVPort& p) { p.ReadSMeter(); },
                              QStringLiteral("FEFEE094150200FAFD"),
                              QStringLiteral("'00FA' is not a valid integer value"), 1},
                      Refused{"band code not hex",
                              [](TQVCIVPort& p) { p.ChangeBand(QStringLiteral("0G"), QStringLiteral("01")); },
                              {},
                              QStringLiteral("Number out of range"),
                              0},
                      Refused{"register frequency not a number",
                              [](TQVCIVPort& p) {
                                  // Error as the frequency throws at its E, before the data-mode
                                  // read that UpdateBandStack otherwise starts with, so no frame
                                  // goes out.
                                  p.UpdateBandStack(QStringLiteral("05"), QStringLiteral("01"), QStringLiteral("Error"),
                                                    QStringLiteral("0101"));
                              },
                              {},
                              QStringLiteral("'E' is not a valid integer value"),
                              0}),
    RowName{});

// --- Texts that would put something else than a setting on the wire ---

struct NotSent {
    std::string name;
    // The command with its result as a bool; ReadMeter rows count any level of 0 or more as sent.
    std::function<bool(TQVCIVPort&)> action;
};

class NotSentTest : public LinkTest, public ::testing::WithParamInterface<NotSent> {};

// The command must give false and write nothing.
TEST_P(NotSentTest, IsFalseAndSendsNothing)
{
    openPort();
    // FB is queued so that a frame sent by mistake would be answered and still show up among the
    // writes.
    fake->queueReply(FB);
    EXPECT_FALSE(GetParam().action(*port));
    EXPECT_EQ(fake->writes(), QStringList());
}

// Power must be four decimal digits up to 0255. A mode text that is empty, six digits long or
// contains FD is refused. An empty frequency or one of zero hertz is not sent.
INSTANTIATE_TEST_SUITE_P(
    Texts, NotSentTest,
    ::testing::Values(
        // A failed power read saved by Tune: "140A" + "" + "FD" is the read command.
        NotSent{"empty power", [](TQVCIVPort& p) { return p.SetPower(QString()); }},
        NotSent{"power of two digits", [](TQVCIVPort& p) { return p.SetPower(QStringLiteral("38")); }},
        NotSent{"power above full", [](TQVCIVPort& p) { return p.SetPower(QStringLiteral("0256")); }},
        NotSent{"power with hex letters", [](TQVCIVPort& p) { return p.SetPower(QStringLiteral("00FA")); }},
        NotSent{"empty mode", [](TQVCIVPort& p) { return p.SetCurrentMode(QString()); }},
        // A six-byte refusal to the mode read leaves "FD00": FD would end the frame.
        NotSent{"mode from a refused read", [](TQVCIVPort& p) { return p.SetCurrentMode(QStringLiteral("FD00")); }},
        NotSent{"mode of six digits", [](TQVCIVPort& p) { return p.SetCurrentMode(QStringLiteral("010101")); }},
        // Zero hertz cannot be read back.
        NotSent{"empty frequency", [](TQVCIVPort& p) { return p.SetFrequency(QString()); }},
        NotSent{"zero frequency", [](TQVCIVPort& p) { return p.SetFrequency(QStringLiteral("0.000.00")); }}),
    RowName{});

// Frequencies in hertz run from 0 to 9999999999. Meter numbers FD and FE are refused. A VFO mode
// needs exactly six digits, and modes 06, 09, 0A and FD, data mode 02, and filters 00 and 04 are
// refused. SendCW checks the whole text before its first frame, and the keyer takes only 6 to 48
// wpm.
INSTANTIATE_TEST_SUITE_P(
    WholeTransceiver, NotSentTest,
    ::testing::Values(
        NotSent{"negative hz", [](TQVCIVPort& p) { return p.SetFrequencyHz(-1); }},
        NotSent{"hz of eleven digits", [](TQVCIVPort& p) { return p.SetFrequencyHz(10'000'000'000); }},
        NotSent{"negative vfo hz", [](TQVCIVPort& p) { return p.SetVFOFrequencyHz(true, -10); }},
        NotSent{"vfo hz of eleven digits", [](TQVCIVPort& p) { return p.SetVFOFrequencyHz(false, 10'000'000'000); }},
        // FD would end the frame, FE break it.
        NotSent{"meter FD", [](TQVCIVPort& p) { return p.ReadMeter(0xFD) >= 0; }},
        NotSent{"meter FE", [](TQVCIVPort& p) { return p.ReadMeter(0xFE) >= 0; }},
        NotSent{"vfo mode empty", [](TQVCIVPort& p) { return p.SetVFOMode(true, QString()); }},
        NotSent{"vfo mode without data and filter", [](TQVCIVPort& p) { return p.SetVFOMode(true, "01"); }},
        NotSent{"vfo mode 06", [](TQVCIVPort& p) { return p.SetVFOMode(true, "060001"); }},
        NotSent{"vfo mode 09", [](TQVCIVPort& p) { return p.SetVFOMode(true, "090001"); }},
        NotSent{"vfo data mode 02", [](TQVCIVPort& p) { return p.SetVFOMode(false, "010201"); }},
        NotSent{"vfo filter 00", [](TQVCIVPort& p) { return p.SetVFOMode(false, "010100"); }},
        NotSent{"vfo filter 04", [](TQVCIVPort& p) { return p.SetVFOMode(false, "010104"); }},
        NotSent{"vfo mode hex", [](TQVCIVPort& p) { return p.SetVFOMode(false, "0A0001"); }},
        NotSent{"vfo mode with FD", [](TQVCIVPort& p) { return p.SetVFOMode(false, "FD0001"); }},
        NotSent{"vfo mode too long", [](TQVCIVPort& p) { return p.SetVFOMode(false, "01000101"); }},
        NotSent{"cw empty", [](TQVCIVPort& p) { return p.SendCW(QString()); }},
        NotSent{"cw exclamation mark", [](TQVCIVPort& p) { return p.SendCW(QStringLiteral("CQ!")); }},
        // Refused whole: not even the first frame goes out.
        NotSent{"cw bad character in the second frame",
                [](TQVCIVPort& p) { return p.SendCW(QStringLiteral("A").repeated(40) + QStringLiteral("#")); }},
        NotSent{"keyer too slow", [](TQVCIVPort& p) { return p.SetKeyerSpeed(5); }},
        NotSent{"keyer too fast", [](TQVCIVPort& p) { return p.SetKeyerSpeed(49); }}),
    RowName{});

// Without openPort, every command throws before writing anything.
TEST_F(LinkTest, EveryCommandNeedsAnOpenPort)
{
    const std::vector<std::function<void()>> commands{
        [&] { port->GetFrequency(); },
        [&] { port->SetFrequency(QStringLiteral("1407400")); },
        [&] { port->GetCurrentMode(); },
        [&] { port->SetCurrentMode(QStringLiteral("01")); },
        [&] { port->GetPowerSetting(); },
        [&] { port->SetPower(QStringLiteral("0128")); },
        [&] { port->ReadSMeter(); },
        [&] { port->RigON(); },
        [&] { port->RigOFF(); },
        [&] { port->ChangeBand(QStringLiteral("03"), QStringLiteral("01")); },
        [&] {
            port->UpdateBandStack(QStringLiteral("03"), QStringLiteral("01"), QStringLiteral("707400"),
                                  QStringLiteral("0101"));
        },
        [&] { port->GetFrequencyHz(); },
        [&] { port->SetFrequencyHz(14074058); },
        [&] { port->ReadMeter(0x02); },
        [&] { port->ReadSMeterLevel(); },
        [&] { port->ReadPoMeter(); },
        [&] { port->ReadSWRMeter(); },
        [&] { port->ReadALCMeter(); },
        [&] { port->GetSplit(); },
        [&] { port->SetSplit(true); },
        [&] { port->SelectVFOA(); },
        [&] { port->SelectVFOB(); },
        [&] { port->SwapVFO(); },
        [&] { port->GetVFOFrequencyHz(true); },
        [&] { port->SetVFOFrequencyHz(true, 7074000); },
        [&] { port->GetVFOMode(false); },
        [&] { port->SetVFOMode(false, QStringLiteral("010001")); },
        [&] { port->SendCW(QStringLiteral("CQ")); },
        [&] { port->StopCW(); },
        [&] { port->GetKeyerSpeed(); },
        [&] { port->SetKeyerSpeed(20); },
    };
    // Each command runs twice, once for its message and once for its exception type.
    for (size_t i = 0; i < commands.size(); ++i) {
        EXPECT_EQ(messageOf(commands[i]), QStringLiteral("Communication is not open")) << "command " << i;
        // Of its own type, which the server tells from a transceiver that did not answer.
        EXPECT_THROW(commands[i](), ENotOpen) << "command " << i;
    }
    // Neither run may reach the line.
    EXPECT_TRUE(fake->writes().isEmpty());
}

TEST_F(LinkTest, GetCurrentModeWithoutAnAnswerTriesThreeTimes)
{
    // No reply is queued, so each try meets silence.
    openPort();
    EXPECT_EQ(port->GetCurrentMode(), QString());
    // The same read frame goes out on each of the three tries before the result comes back empty.
    EXPECT_EQ(fake->writes(), QStringList(3, QStringLiteral("FEFE94E004FD")));
}

// --- Frequency forms ---

struct Format {
    std::string name;
    // Frequency text in tens of hertz.
    QString text;
    // The expected display form.
    QString display;
};

class FormatFreqStrTest : public ::testing::TestWithParam<Format> {};

// FormatFreqStr puts a dot before the last two digits and another three digits before that. So
// 1407400 becomes 14.074.00 and 123456 becomes 1.234.56. Texts of fewer than three characters,
// including empty and F, come back unchanged.
TEST_P(FormatFreqStrTest, InsertsTheTwoDots)
{
    EXPECT_EQ(TQVCIVPort::FormatFreqStr(GetParam().text), GetParam().display);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FormatFreqStrTest,
    ::testing::Values(Format{"14 MHz", QStringLiteral("1407400"), QStringLiteral("14.074.00")},
                      Format{"7 MHz", QStringLiteral("702350"), QStringLiteral("7.023.50")},
                      Format{"five digits", QStringLiteral("12345"), QStringLiteral("123.45")},
                      Format{"three digits", QStringLiteral("100"), QStringLiteral("1.00")},
                      Format{"two digits", QStringLiteral("99"), QStringLiteral("99")},
                      Format{"one digit", QStringLiteral("5"), QStringLiteral("5")},
                      Format{"empty", QString(), QString()}, Format{"F", QStringLiteral("F"), QStringLiteral("F")},
                      Format{"eight digits", QStringLiteral("12345678"), QStringLiteral("123.456.78")},
                      Format{"six digits", QStringLiteral("123456"), QStringLiteral("1.234.56")}),
    RowName{});

struct Field {
    std::string name;
    QString text;
    QString field;  // fFrBuffer positions 1 to 5
};

// LinkTest supplies the port whose StrToFreqBuffer and FrByte are tested.
class StrToFreqBufferTest : public LinkTest, public ::testing::WithParamInterface<Field> {};

TEST_P(StrToFreqBufferTest, BuildsThePackedDecimalField)
{
    // The port is not opened, as only the buffer is filled and nothing is sent.
    port->StrToFreqBuffer(GetParam().text);
    QString s;
    // FrByte at positions 1 to 5, each as two upper-case hex digits, in buffer order.
    for (int p = 1; p <= 5; ++p)
        s += QStringLiteral("%1").arg(port->FrByte(p), 2, 16, QLatin1Char('0')).toUpper();
    EXPECT_EQ(s, GetParam().field);
}

// The text is tens of hertz with a zero 1 Hz digit added: 700448310 is 7004483100 Hz, whose pairs
// lowest first are 00 31 48 04 70. Empty text gives an all-zero field. An x as the eleventh
// character raises nothing, and the field matches that of 123456789.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToFreqBufferTest,
    ::testing::Values(Field{"14_074", QStringLiteral("1407400"), QStringLiteral("0040071400")},
                      Field{"7_0235", QStringLiteral("702350"), QStringLiteral("0035020700")},
                      Field{"1_8 MHz", QStringLiteral("180000"), QStringLiteral("0000800100")},
                      Field{"empty is zero", QString(), QStringLiteral("0000000000")},
                      Field{"99_999_999_90 Hz", QStringLiteral("9999999"), QStringLiteral("9099999900")},
                      Field{"144_174", QStringLiteral("14417400"), QStringLiteral("0040174401")},
                      Field{"9_999_999_990 Hz", QStringLiteral("999999999"), QStringLiteral("9099999999")},
                      Field{"7_004_483_100 Hz", QStringLiteral("700448310"), QStringLiteral("0031480470")},
                      Field{"eleventh character ignored", QStringLiteral("1234567890x"), QStringLiteral("9078563412")}),
    RowName{});

// --- Frequency text typed by an operator ---

struct Typed {
    std::string name;
    QString text;
    QString freq;     // the frequency text, or "" when refused
    bool conversion;  // refused with the conversion error rather than the form's message
};

class OperatorFreqTextTest : public ::testing::TestWithParam<Typed> {};

// OperatorFreqText returns the digits without dots or leading zeros. A bad character comes out as
// the conversion error. A text of the wrong form gets a message that quotes it and shows both
// forms by example, 14.074.00 and 1407400.
TEST_P(OperatorFreqTextTest, TakesTheDisplayFormOrTensOfHertzOnly)
{
    const Typed& c = GetParam();
    QString freq;
    // messageOf gives an empty message when nothing is thrown, and freq is then set.
    const QString message = messageOf([&] { freq = TQVCIVPort::OperatorFreqText(c.text); });
    // A row with a frequency expects no exception and exactly that text back.
    if (!c.freq.isEmpty()) {
        EXPECT_EQ(message, QString());
        EXPECT_EQ(freq, c.freq);
    } else if (c.conversion) {
        // Conversion rows fail on a bad character, with the converter's message ending.
        EXPECT_TRUE(message.endsWith(QStringLiteral("is not a valid integer value"))) << message.toStdString();
    } else {
        EXPECT_TRUE(message.startsWith(QStringLiteral("'") + c.text + QStringLiteral("' is not a frequency")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("14.074.00")) && message.contains(QStringLiteral("1407400")))
            << message.toStdString();
    }
}

// The display form needs dots before the last two digits and before the three ahead of those, so
// 14.074 and 1.4074.00 are refused. Plain digits run to nine, and ten are refused. Zero in either
// form and a trailing dot are refused too. A leading zero is dropped from the result.
INSTANTIATE_TEST_SUITE_P(
    Texts, OperatorFreqTextTest,
    ::testing::Values(Typed{"display form", QStringLiteral("14.074.00"), QStringLiteral("1407400"), false},
                      Typed{"display form 144 MHz", QStringLiteral("144.174.00"), QStringLiteral("14417400"), false},
                      Typed{"display form 1296 MHz", QStringLiteral("1296.000.00"), QStringLiteral("129600000"), false},
                      Typed{"tens of hertz", QStringLiteral("1407400"), QStringLiteral("1407400"), false},
                      Typed{"nine digits", QStringLiteral("999999999"), QStringLiteral("999999999"), false},
                      Typed{"leading zeros", QStringLiteral("01407400"), QStringLiteral("1407400"), false},
                      Typed{"megahertz with a dot", QStringLiteral("14.074"), QString(), false},
                      Typed{"one decimal", QStringLiteral("3.5"), QString(), false},
                      Typed{"empty", QString(), QString(), false}, Typed{"zero", QStringLiteral("0"), QString(), false},
                      Typed{"zero in display form", QStringLiteral("0.000.00"), QString(), false},
                      Typed{"ten digits", QStringLiteral("1000000000"), QString(), false},
                      Typed{"dots misplaced", QStringLiteral("1.4074.00"), QString(), false},
                      Typed{"trailing dot", QStringLiteral("1407400."), QString(), false},
                      Typed{"letter", QStringLiteral("14.07a.00"), QString(), true},
                      Typed{"blank", QStringLiteral(" 1407400"), QString(), true}),
    RowName{});

}  // namespace
}  // namespace civtest
