// SPDX-License-Identifier: GPL-3.0-or-later
// The receive and transmit controls: the frame each sends by value, what it makes of its
// reply, the values refused before anything is sent, and the tuning that goes out once.
#include "tests/link/ScriptedCase.h"

#include "rig/Capabilities.h"
#include "tests/support/TestPrinters.h"

#include <vector>

namespace civtest {
namespace {
using civtest::PrintTo;

using rig::TControl;

using Case = ScriptedCase;

// Each case queues its replies, checks the frames written against its list, and compares the
// action's returned text with its result.
class ControlFrameTest : public ScriptedCaseTest {};

TEST_P(ControlFrameTest, SendsTheseFramesAndGivesThisResult)
{
    play(GetParam());
}

// ReadControl's int becomes the result text, so a failed read shows as "-1".
Action read(TControl c)
{
    return [c](TQVCIVPort& p) { return QString::number(p.ReadControl(c)); };
}
// SetControl's bool is turned into the "true" or "false" text that the cases expect.
Action set(TControl c, int value)
{
    return [c, value](TQVCIVPort& p) { return yesNo(p.SetControl(c, value)); };
}
// The index read gives -1 when the reply is refused or holds an index beyond 49.
Action getWidth = [](TQVCIVPort& p) { return QString::number(p.GetFilterWidthIndex()); };
Action setWidth(int index)
{
    return [index](TQVCIVPort& p) { return yesNo(p.SetFilterWidthIndex(index)); };
}
// GetFilterWidthHz reads the mode first, then the index, and maps both through the controls table.
// In FM no index read follows, because the mode takes no width.
Action getWidthHz = [](TQVCIVPort& p) { return QString::number(p.GetFilterWidthHz()); };
// SetFilterWidthHz reads the mode, finds the index for the hertz in that mode and sends it. 2400
// in USB goes out as index 28, and 10000 in AM as index 49. A width off the steps, a width too
// wide, or any width in FM ends after the mode read. 0 Hz is refused before even that.
Action setWidthHz(int hz)
{
    return [hz](TQVCIVPort& p) { return yesNo(p.SetFilterWidthHz(hz)); };
}
// SetFilter reads the mode and sends it back together with the filter number. CW with filter 2
// goes out as 03 02. FM is not refused here. Only numbers 1 to 3 are accepted: 0 and 4 send
// nothing.
Action setFilter(int filter)
{
    return [filter](TQVCIVPort& p) { return yesNo(p.SetFilter(filter)); };
}
// An empty optional from GetRitOffsetHz is shown as "none". This keeps a failed read apart from an
// offset of 0.
Action getRit = [](TQVCIVPort& p) {
    const auto hz = p.GetRitOffsetHz();
    return hz ? QString::number(*hz) : QStringLiteral("none");
};
Action setRit(int hz)
{
    return [hz](TQVCIVPort& p) { return yesNo(p.SetRitOffsetHz(hz)); };
}

// Sets of a control: its frame, or nothing at all when the value is not allowed.
Case sets(std::string name, TControl c, int value, const char* frame)
{
    // A refused value queues no reply and expects no write, so the case also proves that nothing
    // reached the line. An accepted value expects exactly its frame, answered by FB.
    if (!frame)
        return Case{std::move(name), set(c, value), {}, {}, "false"};
    return Case{std::move(name), set(c, value), {FB}, {QString::fromLatin1(frame)}, "true"};
}
// The request comes before the reply in the arguments, but Case takes replies first and written
// frames second, so they swap below.
Case reads(std::string name, TControl c, const char* request, const char* reply, const char* result)
{
    return Case{std::move(name), read(c), {QString::fromLatin1(reply)}, {QString::fromLatin1(request)}, result};
}

// The byte after 04 carries the mode. The values 01, 02, 03 and 05 are the same mode keys the
// controls table uses for USB, AM, CW and FM. kReadMode is the request that the hertz and filter
// actions send first.
const QString kModeUsb = QStringLiteral("FEFEE094040101FD");
const QString kModeAm = QStringLiteral("FEFEE094040201FD");
const QString kModeCw = QStringLiteral("FEFEE094040301FD");
const QString kModeFm = QStringLiteral("FEFEE094040501FD");
const QString kReadMode = QStringLiteral("FEFE94E004FD");

// Levels go out as four packed decimal digits after the sub-command, so 255 is sent as 02 55 and
// 128 as 01 28. The values 256 and -1 are refused before anything is written. A read reply of 0256
// decodes but exceeds 255, and A0 holds a non-decimal digit, so both give -1. An FA refusal also
// gives -1.
INSTANTIATE_TEST_SUITE_P(
    Levels, ControlFrameTest,
    ::testing::Values(sets("af lowest", TControl::AfGain, 0, "FEFE94E014010000FD"),
                      sets("af highest", TControl::AfGain, 255, "FEFE94E014010255FD"),
                      sets("af above the range", TControl::AfGain, 256, nullptr),
                      sets("af below the range", TControl::AfGain, -1, nullptr),
                      sets("rf", TControl::RfGain, 128, "FEFE94E014020128FD"),
                      sets("sql", TControl::Squelch, 7, "FEFE94E014030007FD"),
                      sets("nr level", TControl::NrLevel, 99, "FEFE94E014060099FD"),
                      sets("pbt inner centre", TControl::PbtInner, rig::kPbtCentre, "FEFE94E014070128FD"),
                      sets("pbt outer", TControl::PbtOuter, 200, "FEFE94E014080200FD"),
                      sets("cw pitch", TControl::CwPitch, 100, "FEFE94E014090100FD"),
                      sets("mic", TControl::MicGain, 50, "FEFE94E0140B0050FD"),
                      sets("notch position", TControl::NotchPosition, 10, "FEFE94E0140D0010FD"),
                      sets("comp level", TControl::CompLevel, 1, "FEFE94E0140E0001FD"),
                      sets("nb level", TControl::NbLevel, 254, "FEFE94E014120254FD"),
                      reads("af read", TControl::AfGain, "FEFE94E01401FD", "FEFEE09414010128FD", "128"),
                      reads("nb level read highest", TControl::NbLevel, "FEFE94E01412FD", "FEFEE09414120255FD", "255"),
                      reads("level read over 255", TControl::AfGain, "FEFE94E01401FD", "FEFEE09414010256FD", "-1"),
                      reads("level read not packed decimal", TControl::AfGain, "FEFE94E01401FD", "FEFEE094140101A0FD",
                            "-1"),
                      reads("level read refused", TControl::RfGain, "FEFE94E01402FD", "FEFEE094FAFD", "-1"),
                      // The answer to another level is not this one's: three attempts, then a failure.
                      Case{"level read answered for another level",
                           read(TControl::AfGain),
                           {"FEFEE09414020128FD", "FEFEE09414020128FD", "FEFEE09414020128FD"},
                           QStringList(3, QStringLiteral("FEFE94E01401FD")),
                           "-1"}),
    RowName());

// Each switch accepts only its listed values: preamp 0 to 2, attenuator 0 or 20 (not 10), AGC 1 to
// 3, noise blanker 0 or 1, and tuner 0 or 1 as a setting. Any other value sends nothing. Reads of
// unlisted values, such as attenuator 10, AGC 0 or noise blanker 2, give -1. A refused set (FA)
// returns false after its one write.
INSTANTIATE_TEST_SUITE_P(
    Switches, ControlFrameTest,
    ::testing::Values(
        sets("preamp off", TControl::Preamp, 0, "FEFE94E0160200FD"),
        sets("preamp 2", TControl::Preamp, 2, "FEFE94E0160202FD"), sets("preamp 3", TControl::Preamp, 3, nullptr),
        sets("attenuator 20 dB", TControl::Attenuator, 20, "FEFE94E01120FD"),
        sets("attenuator off", TControl::Attenuator, 0, "FEFE94E01100FD"),
        sets("attenuator 10 dB", TControl::Attenuator, 10, nullptr),
        sets("agc slow", TControl::Agc, 3, "FEFE94E0161203FD"), sets("agc 0", TControl::Agc, 0, nullptr),
        sets("agc 4", TControl::Agc, 4, nullptr), sets("break-in full", TControl::BreakIn, 2, "FEFE94E0164702FD"),
        sets("tuner on", TControl::Tuner, 1, "FEFE94E01C0101FD"),
        sets("tuner tuning is StartTuning's", TControl::Tuner, 2, nullptr),
        sets("nb on", TControl::NoiseBlanker, 1, "FEFE94E0162201FD"), sets("nb 2", TControl::NoiseBlanker, 2, nullptr),
        sets("nr off", TControl::NoiseReduction, 0, "FEFE94E0164000FD"),
        sets("auto notch", TControl::AutoNotch, 1, "FEFE94E0164101FD"),
        sets("comp", TControl::Compressor, 1, "FEFE94E0164401FD"),
        sets("monitor", TControl::Monitor, 1, "FEFE94E0164501FD"), sets("vox", TControl::Vox, 1, "FEFE94E0164601FD"),
        sets("manual notch", TControl::ManualNotch, 1, "FEFE94E0164801FD"),
        sets("rit on", TControl::RitOn, 1, "FEFE94E0210101FD"), sets("xit off", TControl::XitOn, 0, "FEFE94E0210200FD"),
        sets("xit -1", TControl::XitOn, -1, nullptr),
        Case{"set refused", set(TControl::Vox, 1), {FA}, {"FEFE94E0164601FD"}, "false"},
        reads("attenuator read", TControl::Attenuator, "FEFE94E011FD", "FEFEE0941120FD", "20"),
        reads("attenuator read unknown", TControl::Attenuator, "FEFE94E011FD", "FEFEE0941110FD", "-1"),
        reads("agc read", TControl::Agc, "FEFE94E01612FD", "FEFEE094161202FD", "2"),
        reads("agc read 0", TControl::Agc, "FEFE94E01612FD", "FEFEE094161200FD", "-1"),
        reads("tuner read tuning", TControl::Tuner, "FEFE94E01C01FD", "FEFEE0941C0102FD", "2"),
        reads("nb read on", TControl::NoiseBlanker, "FEFE94E01622FD", "FEFEE094162201FD", "1"),
        reads("nb read 2", TControl::NoiseBlanker, "FEFE94E01622FD", "FEFEE094162202FD", "-1"),
        reads("rit read", TControl::RitOn, "FEFE94E02101FD", "FEFEE094210101FD", "1")),
    RowName());

// Width indices 0 to 49 go out as two decimal digits after 1A 03, so index 49 is sent as 49. A
// read of 50 or of an FA gives -1, and a set of 50 or -1 sends nothing.
INSTANTIATE_TEST_SUITE_P(
    Filter, ControlFrameTest,
    ::testing::Values(
        Case{"width read", getWidth, {"FEFEE0941A0334FD"}, {"FEFE94E01A03FD"}, "34"},
        Case{"width read 49", getWidth, {"FEFEE0941A0349FD"}, {"FEFE94E01A03FD"}, "49"},
        Case{"width read 50", getWidth, {"FEFEE0941A0350FD"}, {"FEFE94E01A03FD"}, "-1"},
        Case{"width read refused", getWidth, {FA}, {"FEFE94E01A03FD"}, "-1"},
        Case{"width set 0", setWidth(0), {FB}, {"FEFE94E01A0300FD"}, "true"},
        Case{"width set 49", setWidth(49), {FB}, {"FEFE94E01A0349FD"}, "true"},
        Case{"width set 50", setWidth(50), {}, {}, "false"}, Case{"width set -1", setWidth(-1), {}, {}, "false"},
        Case{"width in hertz, USB", getWidthHz, {kModeUsb, "FEFEE0941A0334FD"}, {kReadMode, "FEFE94E01A03FD"}, "3000"},
        Case{"width in hertz, CW", getWidthHz, {kModeCw, "FEFEE0941A0309FD"}, {kReadMode, "FEFE94E01A03FD"}, "500"},
        Case{"width in hertz, AM", getWidthHz, {kModeAm, "FEFEE0941A0344FD"}, {kReadMode, "FEFE94E01A03FD"}, "9000"},
        Case{"width in hertz, FM has none", getWidthHz, {kModeFm}, {kReadMode}, "-1"},
        Case{"width in hertz, index beyond the mode's",
             getWidthHz,
             {kModeUsb, "FEFEE0941A0341FD"},
             {kReadMode, "FEFE94E01A03FD"},
             "-1"},
        Case{"set 2400 Hz in USB", setWidthHz(2400), {kModeUsb, FB}, {kReadMode, "FEFE94E01A0328FD"}, "true"},
        Case{"set 50 Hz in CW", setWidthHz(50), {kModeCw, FB}, {kReadMode, "FEFE94E01A0300FD"}, "true"},
        Case{"set 10000 Hz in AM", setWidthHz(10000), {kModeAm, FB}, {kReadMode, "FEFE94E01A0349FD"}, "true"},
        Case{"set 2450 Hz in USB, off the steps", setWidthHz(2450), {kModeUsb}, {kReadMode}, "false"},
        Case{"set 3700 Hz in USB, too wide", setWidthHz(3700), {kModeUsb}, {kReadMode}, "false"},
        Case{"set a width in FM", setWidthHz(3000), {kModeFm}, {kReadMode}, "false"},
        Case{"set 0 Hz", setWidthHz(0), {}, {}, "false"},
        Case{"filter 2 keeps the mode", setFilter(2), {kModeCw, FB}, {kReadMode, "FEFE94E0060302FD"}, "true"},
        Case{"filter 3 in FM", setFilter(3), {kModeFm, FB}, {kReadMode, "FEFE94E0060503FD"}, "true"},
        Case{"filter after a refused mode read", setFilter(1), {FA}, {kReadMode}, "false"},
        Case{"filter 0", setFilter(0), {}, {}, "false"}, Case{"filter 4", setFilter(4), {}, {}, "false"}),
    RowName());

// The offset goes out as four decimal digits, low pair first, followed by a sign byte: 00 for plus
// and 01 for minus. So 1234 is 34 12 00, -50 is 50 00 01, and -7 is 07 00 01. A sign byte of 02 or
// a non-decimal digit reads as none. Values of 10000 and -10000 are refused before sending.
INSTANTIATE_TEST_SUITE_P(
    Offset, ControlFrameTest,
    ::testing::Values(Case{"offset read plus", getRit, {"FEFEE0942100341200FD"}, {"FEFE94E02100FD"}, "1234"},
                      Case{"offset read minus", getRit, {"FEFEE0942100500001FD"}, {"FEFE94E02100FD"}, "-50"},
                      Case{"offset read lowest", getRit, {"FEFEE0942100999901FD"}, {"FEFE94E02100FD"}, "-9999"},
                      Case{"offset read bad sign", getRit, {"FEFEE0942100341202FD"}, {"FEFE94E02100FD"}, "none"},
                      Case{"offset read not packed", getRit, {"FEFEE09421003A1200FD"}, {"FEFE94E02100FD"}, "none"},
                      Case{"offset read refused", getRit, {FA}, {"FEFE94E02100FD"}, "none"},
                      Case{"offset set plus", setRit(1234), {FB}, {"FEFE94E02100341200FD"}, "true"},
                      Case{"offset set minus", setRit(-9999), {FB}, {"FEFE94E02100999901FD"}, "true"},
                      Case{"offset set highest", setRit(9999), {FB}, {"FEFE94E02100999900FD"}, "true"},
                      Case{"offset set zero", setRit(0), {FB}, {"FEFE94E02100000000FD"}, "true"},
                      Case{"offset set 7 Hz", setRit(-7), {FB}, {"FEFE94E02100070001FD"}, "true"},
                      Case{"offset above the range", setRit(10000), {}, {}, "false"},
                      Case{"offset below the range", setRit(-10000), {}, {}, "false"}),
    RowName());

// ---- the tuning: sent once whatever becomes of its reply -------------------------------

struct Tuning {
    std::string name;
    std::vector<QString> replies;  // "" for silence
    // failWrites(1) makes the single tuning write fail.
    bool failWrite;
    // The expected return of StartTuning, followed by what LastReplyUnclear, LastReplyRefused and
    // TransmitMayBeOn report after it.
    bool result;
    bool unclear;
    bool refused;
    bool transmitMayBeOn;
};

class TuningTest : public LinkTest, public ::testing::WithParamInterface<Tuning> {};

// The tuner control set to value 2, the "tuning" choice that SetControl refuses and only
// StartTuning sends.
const QString kTune = QStringLiteral("FEFE94E01C0102FD");

TEST_P(TuningTest, GoesOutOnce)
{
    const Tuning& c = GetParam();
    openPort();
    queueReplies(*fake, c.replies);
    if (c.failWrite)
        fake->failWrites(1);
    // Whatever happens to the answer, the frame is written exactly once, as the next check shows:
    // no retry follows a late, cut-off or colliding reply.
    EXPECT_EQ(port->StartTuning(), c.result);
    EXPECT_EQ(fake->writes(), QStringList{kTune});
    EXPECT_EQ(port->LastReplyUnclear(), c.unclear);
    EXPECT_EQ(port->LastReplyRefused(), c.refused);
    EXPECT_EQ(port->TransmitMayBeOn(), c.transmitMayBeOn);
}

// A late, cut-off or colliding reply leaves the reply unclear and keeps TransmitMayBeOn set,
// because the tuning may have keyed the carrier. A plain FA clears both doubts. A failed write is
// neither unclear nor refused, yet it still leaves TransmitMayBeOn set.
INSTANTIATE_TEST_SUITE_P(
    Replies, TuningTest,
    ::testing::Values(
        Tuning{"answered", {FB}, false, true, false, false, false},
        Tuning{"answered after an echo and noise", {kTune + "00A5" + FB}, false, true, false, false, false},
        Tuning{"refused", {FA}, false, false, false, true, false},
        // A late reply: nothing within the read, and no second carrier asked for.
        Tuning{"late", {""}, false, false, true, false, true},
        Tuning{"cut off by the time-out", {"FEFEE094FB"}, false, false, true, false, true},
        Tuning{"collision", {"FEFEE094FBFEFEFE"}, false, false, true, false, true},
        // The collision's next attempt would have had the answer: there is none.
        Tuning{"collision with an answer after it", {"FEFEE094FBFEFEFE", FB}, false, false, true, false, true},
        // Never on the line whole: not heard, yet nothing says the carrier is down.
        Tuning{"write failed", {}, true, false, false, false, true}),
    RowName());

TEST_F(LinkTest, TuningAwaitsTheAnswerForTheTuningToo)
{
    openPort();
    fake->queueSilence();
    EXPECT_FALSE(port->StartTuning());
    // readTimeoutMs is given kTune's eight bytes and the six bytes of an FB answer. The table's
    // tuningLongestMs is added to it for the tuning's single read.
    const int expected = readTimeoutMs(8, 6) + rig::Transceiver().controls.tuningLongestMs;
    // Only one time-out setting is made for the whole exchange, and it carries the lengthened read
    // time.
    EXPECT_EQ(fake->calls().filter(QStringLiteral("timeouts ")),
              QStringList{QStringLiteral("timeouts 0 0 %1 0 1000").arg(expected)});
    // The clock shows one 25 ms wait plus one whole lengthened read, so no second attempt was
    // made.
    EXPECT_EQ(fake->nowMs(), 25 + expected);
}

TEST_F(LinkTest, TuningLeavesAKeyedTransmitterKeyedAndTheReleaseEndsIt)
{
    openPort();
    // The transmitter is keyed first. A tuning, answered or unclear, must not clear
    // TransmitMayBeOn; only ReleaseTransmit does.
    fake->queueReply(FB);
    ASSERT_TRUE(port->SetTransmit(true));
    fake->queueReply(FB);
    ASSERT_TRUE(port->StartTuning());
    EXPECT_TRUE(port->TransmitMayBeOn());  // the PTT is still down
    fake->queueReply(FB);
    ASSERT_TRUE(port->ReleaseTransmit());
    EXPECT_FALSE(port->TransmitMayBeOn());
    // An unclear tuning is released the same way.
    fake->queueReply(QStringLiteral("FEFEE094FBFEFEFE"));
    ASSERT_FALSE(port->StartTuning());
    EXPECT_TRUE(port->TransmitMayBeOn());
    fake->queueReply(FB);
    EXPECT_TRUE(port->ReleaseTransmit());
    EXPECT_FALSE(port->TransmitMayBeOn());
}

TEST_F(LinkTest, ControlsNeedAnOpenPort)
{
    // With no port open, each control call raises before writing, so TransmitMayBeOn stays false
    // and no write is recorded.
    EXPECT_EQ(messageOf([&] { port->ReadControl(TControl::AfGain); }), QStringLiteral("Communication is not open"));
    EXPECT_EQ(messageOf([&] { port->SetControl(TControl::Agc, 1); }), QStringLiteral("Communication is not open"));
    EXPECT_EQ(messageOf([&] { port->StartTuning(); }), QStringLiteral("Communication is not open"));
    EXPECT_FALSE(port->TransmitMayBeOn());  // nothing could go out
    EXPECT_EQ(fake->writes(), QStringList());
}

}  // namespace
}  // namespace civtest
