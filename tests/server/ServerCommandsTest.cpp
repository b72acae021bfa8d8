// SPDX-License-Identifier: GPL-3.0-or-later
// Every command and its errors through a real socket, against the simulator: the
// answer lines, nothing after them, and what the transceiver was left with.
#include "server/DumpState.h"
#include "server/RigCommandTable.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/TestPrinters.h"

namespace civtest {
namespace {
using civtest::PrintTo;

using Sim = civsim::SimulatedTransceiver;

// One command line and what it must give. before runs on the simulator first. answer is every line
// expected, and its size is how many are read. after checks the simulator once they are read.
// portClosed closes the port to the transceiver before the client connects, for the rows that
// expect -6.
struct Case {
    std::string name;
    std::function<void(Sim&)> before;
    QByteArray line;
    QStringList answer;
    std::function<void(Sim&)> after;
    // Defaults to false, so only rows that pass true as their sixth value close the port.
    bool portClosed = false;
};

class CommandTest : public ServerTest, public ::testing::WithParamInterface<Case> {};

TEST_P(CommandTest, AnswersTheseLinesAndNothingMore)
{
    // The row's own parameters, held by reference for the whole test.
    const Case& c = GetParam();
    // An empty std::function, as nothing is, skips the step.
    if (c.before)
        c.before(*sim);
    if (c.portClosed)
        closePort();
    // The client connects only after before and closePort have run, so it meets the transceiver as
    // the row set it up.
    auto cl = client();
    ASSERT_TRUE(cl->connected());
    // ask reads exactly as many lines as the answer has. leftOver must then be empty, so one line
    // more than expected fails the row even when the first lines match.
    EXPECT_EQ(cl->ask(c.line, static_cast<int>(c.answer.size())), c.answer);
    EXPECT_EQ(cl->leftOver(), QByteArray());
    // after runs only once every expected line has arrived, so it sees the state the commands
    // left.
    if (c.after)
        c.after(*sim);
}

// Used as before or after where the row needs no step. It is an empty function, so the test's if
// skips it, not a lambda that does nothing.
auto nothing = std::function<void(Sim&)>();
// Puts the selected VFO in mode m with filter f, in the numbers setMode takes. The rows call
// mode(3, 2) CW with filter 2, and mode(7, 1) CW-R.
auto mode(quint8 m, quint8 f)
{
    return [m, f](Sim& s) { s.setMode(m, f); };
}
// Switches one fault on before the client connects; no row switches it off again.
auto fault(civsim::Fault f)
{
    return [f](Sim& s) { s.setFault(f, true); };
}
// Checks the selected VFO only; rows that care about the unselected one check it themselves.
auto frequencyIs(qint64 hz)
{
    return [hz](Sim& s) { EXPECT_EQ(s.frequencyHz(), hz); };
}
// Checks mode, filter and data mode together, so a set that leaves a stale filter or data mode
// fails. It returns a lambda, which some after steps call at once with (s).
auto modeIs(quint8 m, quint8 f, quint8 data)
{
    return [m, f, data](Sim& s) {
        EXPECT_EQ(s.mode(), m);
        EXPECT_EQ(s.filter(), f);
        EXPECT_EQ(s.dataMode(), data);
    };
}
// No frame in the simulator's log at all means the server answered, or refused, without writing to
// the transceiver. A row refused on its arguments therefore proves the refusal came before
// anything went out.
auto unchanged = [](Sim& s) { EXPECT_EQ(s.frameLog(), QStringList()); };
// How many frames of a command ("05") reached the transceiver.
int sent(const Sim& s, const char* command)
{
    int n = 0;
    for (const QString& frame : s.frameLog())
        n += frame.mid(8, 2) == QLatin1String(command) ? 1 : 0;
    return n;
}
// The whole five-byte field, beyond the 30 kHz to 74.8 MHz the transceiver tunes.
auto wholeField = [](Sim& s) { s.setFrequencyRange(0, 9999999999); };

// The answer lines the rows share. R0 is success and Bad (-1) a bad argument. A refusal by the
// transceiver is -9 and silence is -5, written out in the rows.
const QStringList R0{"RPRT 0"};
const QStringList Bad{"RPRT -1"};
// NA (-11) marks what the server does not serve: VFO C, G UP, levels and functions outside its
// table, and set_split_vfo on the selected VFO.
const QStringList NA{"RPRT -11"};
// NC (-6) marks every portClosed row except two: \get_powerstat answers 0 instead, and v still
// answers VFOA in the closed-port poll.
const QStringList NC{"RPRT -6"};

// Each row starts from the simulator as it opens, as the rows' own answers show: both VFOs at
// 14074000, USB with filter 1 (3000) and data off on the selected one, VFO A selected, split off,
// receiving.
INSTANTIATE_TEST_SUITE_P(Commands, CommandTest,
                         ::testing::Values(
                             Case{"get_freq", nothing, "f", {"14074000"}, nothing},
                             // Memory channels.
                             Case{"set_mem", nothing, "E 12", R0, [](Sim& s) { EXPECT_EQ(s.selectedChannel(), 12); }},
                             Case{"set_mem scan edge", nothing, "E P2", R0,
                                  [](Sim& s) { EXPECT_EQ(s.selectedChannel(), 101); }},
                             Case{"set_mem no channel", nothing, "E 102", Bad, unchanged},
                             Case{"get_mem after set_mem", nothing, "+E 7\n+e",
                                  {"set_mem: 7", "RPRT 0", "get_mem:", "Memory: 7", "RPRT 0"}, nothing},
                             Case{"memory mode and back", nothing, "V MEM\nV VFOA", {"RPRT 0", "RPRT 0"},
                                  [](Sim& s) { EXPECT_FALSE(s.memoryMode()); }},
                             Case{"vfo_op from_vfo", nothing, "E 30\nG FROM_VFO", {"RPRT 0", "RPRT 0"},
                                  [](Sim& s) { EXPECT_TRUE(s.memoryChannel(30).has_value()); }},
                             Case{"vfo_op to_vfo", nothing, "E 3\nG TO_VFO", {"RPRT 0", "RPRT 0"},
                                  frequencyIs(28400000)},
                             Case{"vfo_op mcl", nothing, "E 2\nG MCL", {"RPRT 0", "RPRT 0"},
                                  [](Sim& s) { EXPECT_FALSE(s.memoryChannel(2).has_value()); }},
                             Case{"vfo_op not served", nothing, "G UP", NA, unchanged},
                             Case{"get_channel",
                                  nothing,
                                  "+h 4",
                                  {"get_channel: 4", "Channel: 4", "Empty: 0", "Name: 10M RPT", "Freq: 29620000",
                                   "Mode: FM", "Width: 15000", "Split: 1", "TX Freq: 29520000", "TX Mode: FM",
                                   "TX Width: 15000", "CTCSS: 885", "CTCSS SQL: 0", "RPRT 0"},
                                  nothing},
                             Case{"get_channel blank", nothing, "+h P1",
                                  {"get_channel: P1", "Channel: 100", "Empty: 1", "RPRT 0"}, nothing},
                             Case{"get_channel no channel", nothing, "h 0", Bad, unchanged},
                             Case{"get_freq long name", nothing, "\\get_freq", {"14074000"}, nothing},
                             Case{"get_freq extended",
                                  nothing,
                                  "+f",
                                  {"get_freq:", "Frequency: 14074000", "RPRT 0"},
                                  nothing},
                             Case{"get_freq of our VFO", nothing, "f VFOA", {"14074000"}, nothing},
                             Case{"get_freq of VFO B", [](Sim& s) { s.setUnselectedFrequencyHz(7074123); }, "f VFOB",
                                  {"7074123"}, frequencyIs(14074000)},
                             Case{"get_freq of Sub", [](Sim& s) { s.setUnselectedFrequencyHz(7074123); }, "f Sub",
                                  {"7074123"}, nothing},
                             Case{"get_freq of VFO C", nothing, "f VFOC", NA, unchanged},
                             Case{"get_freq to the hertz", [](Sim& s) { s.setFrequencyHz(29450158); }, "f",
                                  {"29450158"}, nothing},
                             // A word after a command's words is the next command.
                             Case{"get_freq with a stray word", nothing, "f now", {"14074000", "RPRT -4"}, nothing},
                             Case{"set_freq whole", nothing, "F 7074000", R0, frequencyIs(7074000)},
                             Case{"set_freq to the hertz", nothing, "F 29450158", R0, frequencyIs(29450158)},
                             Case{"set_freq decimal", nothing, "F 14074055.000000", R0, frequencyIs(14074055)},
                             Case{"set_freq rounded up", nothing, "F 14074000.6", R0, frequencyIs(14074001)},
                             Case{"set_freq rounded down", nothing, "F 14074000.4", R0, frequencyIs(14074000)},
                             Case{"set_freq with a VFO word", nothing, "F VFOA 3573000", R0, frequencyIs(3573000)},
                             Case{"set_freq extended",
                                  nothing,
                                  "+\\set_freq 7000000",
                                  {"set_freq: 7000000", "RPRT 0"},
                                  frequencyIs(7000000)},
                             Case{"set_freq of VFO B", nothing, "F VFOB 7074001", R0,
                                  [](Sim& s) {
                                      // Only the unselected VFO moves. The selected one keeps its
                                      // 14074000, so naming a VFO leaves the selection where it
                                      // was.
                                      EXPECT_EQ(s.unselectedFrequencyHz(), 7074001);
                                      EXPECT_EQ(s.frequencyHz(), 14074000);
                                  }},
                             // Outside 30 kHz to 74.8 MHz the transceiver would refuse it: refused, nothing sent.
                             Case{"set_freq outside the range", nothing, "F 144174000", {"RPRT -9"},
                                  [](Sim& s) {
                                      // No "05" frame went out at all: the range check refused the
                                      // value before writing, and the frequency stays at 14074000.
                                      EXPECT_EQ(sent(s, "05"), 0);
                                      EXPECT_EQ(s.frequencyHz(), 14074000);
                                  }},
                             Case{"set_freq of VFO B outside the range", nothing, "F VFOB 20000", {"RPRT -9"},
                                  [](Sim& s) {
                                      // 20000 Hz is below the 30000 the range starts at, so the
                                      // unselected VFO keeps the 14074000 it opened with.
                                      EXPECT_EQ(s.unselectedFrequencyHz(), 14074000);
                                      // unchanged is a plain lambda, called here on s to add its
                                      // check to this row's own.
                                      unchanged(s);
                                  }},
                             Case{"set_freq just below the range", nothing, "F 29999", {"RPRT -9"}, unchanged},
                             Case{"set_freq just above the range", nothing, "F 74800001", {"RPRT -9"}, unchanged},
                             Case{"set_freq at the range's ends", nothing, "F 30000 F 74800000", {"RPRT 0", "RPRT 0"},
                                  frequencyIs(74800000)},
                             Case{"set_split_freq outside the range", [](Sim& s) { s.setSplit(true); }, "I 80000000",
                                  {"RPRT -9"}, unchanged},
                             Case{"set_freq not a number", nothing, "F 7.074.000", Bad, unchanged},
                             Case{"set_freq negative", nothing, "F -7074000", Bad, unchanged},
                             Case{"set_freq zero", nothing, "F 0", Bad, unchanged},
                             // A simulator kinder than the transceiver changes nothing: the table's range holds.
                             Case{"set_freq 144 MHz, all five bytes", wholeField, "F 144174000", {"RPRT -9"}, unchanged},
                             Case{"set_freq 1296 MHz", wholeField, "F 1296000000", {"RPRT -9"}, unchanged},
                             Case{"set_freq past ten digits", nothing, "F 10000000000", Bad, unchanged},
                             Case{"set_freq without a frequency", nothing, "F", Bad, unchanged},
                             Case{"set_freq refused",
                                  fault(civsim::Fault::RefuseAll),
                                  "F 7074000",
                                  {"RPRT -9"},
                                  nothing},
                             Case{"get_mode", nothing, "m", {"USB", "3000"}, nothing},
                             Case{"get_mode CW filter 2", mode(3, 2), "m", {"CW", "500"}, nothing},
                             Case{"get_mode CW-R", mode(7, 1), "m", {"CWR", "1200"}, nothing},
                             Case{"get_mode RTTY-R filter 3", mode(8, 3), "m", {"RTTYR", "250"}, nothing},
                             Case{"get_mode FM filter 3", mode(5, 3), "m", {"FM", "7000"}, nothing},
                             Case{"get_mode data on USB",
                                  [](Sim& s) {
                                      // Data mode 1 with its own filter 2 on USB answers PKTUSB at
                                      // 2400, filter 2's width in USB. With filter 1, USB reads
                                      // 3000.
                                      s.setMode(1, 2);
                                      s.setDataMode(1, 2);
                                  },
                                  "m",
                                  {"PKTUSB", "2400"},
                                  nothing},
                             Case{"get_mode data on LSB",
                                  [](Sim& s) {
                                      // Data mode 2 on LSB reads PKTLSB, as data mode 1 on USB
                                      // reads PKTUSB. Filter 1 gives 3000.
                                      s.setMode(0, 1);
                                      s.setDataMode(2, 1);
                                  },
                                  "m",
                                  {"PKTLSB", "3000"},
                                  nothing},
                             Case{"get_mode extended",
                                  nothing,
                                  "+m",
                                  {"get_mode:", "Mode: USB", "Passband: 3000", "RPRT 0"},
                                  nothing},
                             Case{"set_mode normal filter", mode(3, 3), "M USB 0", R0, modeIs(1, 1, 0)},
                             Case{"set_mode nearest filter", nothing, "M CW 500", R0, modeIs(3, 2, 0)},
                             Case{"set_mode filter stays", mode(1, 3), "M LSB -1", R0, modeIs(0, 3, 0)},
                             Case{"set_mode PKTUSB", nothing, "M PKTUSB 0", R0, modeIs(1, 1, 1)},
                             Case{"set_mode PKTLSB nearest", nothing, "M PKTLSB 2400", R0, modeIs(0, 2, 1)},
                             Case{"set_mode USB ends the data mode", [](Sim& s) { s.setDataMode(1, 1); }, "M USB 0",
                                  R0, modeIs(1, 1, 0)},
                             // The data mode of FM and AM, by the names of the table.
                             Case{"set_mode PKTFM, then read", nothing, "M PKTFM 0 m", {"RPRT 0", "PKTFM", "15000"},
                                  modeIs(5, 1, 1)},
                             Case{"set_mode PKTAM nearest, then read", nothing, "M PKTAM 6000 m",
                                  {"RPRT 0", "PKTAM", "6000"}, modeIs(2, 2, 1)},
                             Case{"set_mode FM ends the data mode", [](Sim& s) { s.setDataMode(1, 1); }, "M FM 0", R0,
                                  modeIs(5, 1, 0)},
                             Case{"get_mode data on FM",
                                  [](Sim& s) {
                                      // These rows give FM's width for each filter: 15000 for
                                      // filter 1, 10000 for filter 2 and 7000 for filter 3.
                                      s.setMode(5, 2);
                                      s.setDataMode(1, 2);
                                  },
                                  "m",
                                  {"PKTFM", "10000"},
                                  nothing},
                             Case{"get_mode data on AM",
                                  [](Sim& s) {
                                      // AM's widths for each filter: 9000 for filter 1 (as the
                                      // PKTAM split row reads it), 6000 for filter 2 and 3000 for
                                      // filter 3.
                                      s.setMode(2, 3);
                                      s.setDataMode(1, 3);
                                  },
                                  "m",
                                  {"PKTAM", "3000"},
                                  nothing},
                             Case{"set_mode PKTFM of VFO B, then read", nothing, "M VFOB PKTFM 10000 m VFOB",
                                  {"RPRT 0", "PKTFM", "10000"},
                                  [](Sim& s) {
                                      // The unselected VFO takes FM with data mode 1. The selected
                                      // one keeps USB with filter 1 and data off, so the trailing
                                      // "m VFOB" read the unselected VFO.
                                      EXPECT_EQ(s.unselectedMode(), 5);
                                      EXPECT_EQ(s.unselectedDataMode(), 1);
                                      modeIs(1, 1, 0)(s);
                                  }},
                             Case{"get_vfo_info with PKTFM", nothing, "M PKTFM 0 \\get_vfo_info VFOA \\get_vfo_info",
                                  {"RPRT 0", "14074000", "PKTFM", "15000", "0", "0", "14074000", "PKTFM", "15000", "0", "0"},
                                  nothing},
                             Case{"set_split_mode PKTAM, split on", [](Sim& s) { s.setSplit(true); }, "X PKTAM 0 x",
                                  {"RPRT 0", "PKTAM", "9000"}, nothing},
                             Case{"set_mode unknown mode", nothing, "M WFM 0", Bad, unchanged},
                             Case{"set_mode lower case", nothing, "M usb 0", Bad, unchanged},
                             Case{"set_mode without width", nothing, "M USB", Bad, unchanged},
                             Case{"set_mode width below -1", nothing, "M USB -2", Bad, unchanged},
                             Case{"set_mode width not a number", nothing, "M USB wide", Bad, unchanged},
                             Case{"set_mode refused", fault(civsim::Fault::RefuseAll), "M CW 0", {"RPRT -9"}, nothing},
                             Case{"get_vfo", nothing, "v", {"VFOA"}, unchanged},
                             Case{"get_vfo extended", nothing, "+v", {"get_vfo:", "VFO: VFOA", "RPRT 0"}, unchanged},
                             Case{"set_vfo VFOA", nothing, "V VFOA", R0, [](Sim& s) { EXPECT_FALSE(s.vfoBSelected()); }},
                             Case{"set_vfo VFOB", nothing, "V VFOB", R0, [](Sim& s) { EXPECT_TRUE(s.vfoBSelected()); }},
                             Case{"set_vfo Sub, then get_vfo", nothing, "V Sub v", {"RPRT 0", "VFOB"},
                                  [](Sim& s) { EXPECT_TRUE(s.vfoBSelected()); }},
                             Case{"set_vfo B, then A again", nothing, "V VFOB V VFOA v", {"RPRT 0", "RPRT 0", "VFOA"},
                                  [](Sim& s) { EXPECT_FALSE(s.vfoBSelected()); }},
                             // With B selected, VFOA is the unselected VFO.
                             Case{"VFO A's frequency with B selected",
                                  [](Sim& s) { s.setUnselectedFrequencyHz(7074000); },
                                  "V VFOB f VFOA f",
                                  {"RPRT 0", "14074000", "7074000"},
                                  nothing},
                             Case{"set_vfo currVFO", nothing, "V currVFO", R0, unchanged},
                             Case{"set_vfo VFOC", nothing, "V VFOC", NA, unchanged},
                             Case{"set_vfo not a VFO", nothing, "V A", Bad, unchanged},
                             Case{"get_split_vfo", nothing, "s", {"0", "VFOA"}, nothing},
                             Case{"get_split_vfo extended",
                                  nothing,
                                  "+s",
                                  {"get_split_vfo:", "Split: 0", "TX VFO: VFOA", "RPRT 0"},
                                  nothing},
                             // Split switched on at the transceiver: the unselected VFO transmits.
                             Case{"get_split_vfo on at the transceiver", [](Sim& s) { s.setSplit(true); }, "s",
                                  {"1", "VFOB"}, nothing},
                             Case{"get_split_vfo on with VFO B selected", [](Sim& s) { s.setSplit(true); }, "V VFOB s",
                                  {"RPRT 0", "1", "VFOA"}, nothing},
                             Case{"set_split_vfo off", [](Sim& s) { s.setSplit(true); }, "S 0 VFOA", R0,
                                  [](Sim& s) { EXPECT_FALSE(s.split()); }},
                             Case{"set_split_vfo on", nothing, "S 1 VFOB", R0, [](Sim& s) { EXPECT_TRUE(s.split()); }},
                             Case{"set_split_vfo on, then read", nothing, "S 1 VFOB s", {"RPRT 0", "1", "VFOB"},
                                  nothing},
                             Case{"set_split_vfo on TX", nothing, "S 1 TX", R0, [](Sim& s) { EXPECT_TRUE(s.split()); }},
                             Case{"set_split_vfo on the selected VFO", nothing, "S 1 VFOA", NA, unchanged},
                             Case{"set_split_vfo on VFO C", nothing, "S 1 VFOC", NA, unchanged},
                             Case{"set_split_vfo refused", fault(civsim::Fault::RefuseAll), "S 1 VFOB", {"RPRT -9"},
                                  nothing},
                             Case{"set_split_vfo 2", nothing, "S 2 VFOA", Bad, unchanged},
                             Case{"set_split_vfo without VFO", nothing, "S 0", Bad, unchanged},
                             Case{"get_ptt receiving", nothing, "t", {"0"}, nothing},
                             Case{"get_ptt transmitting", [](Sim& s) { s.setTransmitting(true); }, "t", {"1"}, nothing},
                             Case{"get_ptt extended", nothing, "+t", {"get_ptt:", "PTT: 0", "RPRT 0"}, nothing},
                             Case{"set_ptt 1 transmits", nothing, "T 1", R0,
                                  [](Sim& s) { EXPECT_TRUE(s.isTransmitting()); }},
                             Case{"set_ptt 3 transmits", nothing, "T 3", R0,
                                  [](Sim& s) { EXPECT_TRUE(s.isTransmitting()); }},
                             Case{"set_ptt 0 receives", [](Sim& s) { s.setTransmitting(true); }, "T 0", R0,
                                  [](Sim& s) { EXPECT_FALSE(s.isTransmitting()); }},
                             Case{"set_ptt 4", nothing, "T 4", Bad, unchanged},
                             Case{"set_ptt without a value", nothing, "T", Bad, unchanged},
                             Case{"set_ptt refused", fault(civsim::Fault::RefuseAll), "T 1", {"RPRT -9"}, nothing},
                             Case{"get_level STRENGTH S9", nothing, "l STRENGTH", {"0"}, nothing},
                             Case{"get_level STRENGTH bottom",
                                  [](Sim& s) { s.setSMeter(0); },
                                  "l STRENGTH",
                                  {"-54"},
                                  nothing},
                             Case{"get_level STRENGTH top",
                                  [](Sim& s) { s.setSMeter(241); },
                                  "l STRENGTH",
                                  {"60"},
                                  nothing},
                             Case{"get_level STRENGTH extended",
                                  nothing,
                                  "+l STRENGTH",
                                  {"get_level: STRENGTH", "STRENGTH: 0", "RPRT 0"},
                                  nothing},
                             Case{"get_level RFPOWER",
                                  [](Sim& s) { s.setPower(128); },
                                  "l RFPOWER",
                                  {"0.501961"},
                                  nothing},
                             Case{"get_level another level", nothing, "l VOXGAIN", NA, unchanged},
                             Case{"get_level without a level", nothing, "l", Bad, unchanged},
                             Case{"set_level RFPOWER", nothing,
                                  "L RFPOWER 0.5", R0, [](Sim& s) { EXPECT_EQ(s.power(), 128); }},
                             Case{"set_level RFPOWER zero", nothing, "L RFPOWER 0", R0,
                                  [](Sim& s) { EXPECT_EQ(s.power(), 0); }},
                             Case{"set_level RFPOWER above 1", nothing, "L RFPOWER 1.5", Bad, unchanged},
                             Case{"set_level STRENGTH", nothing, "L STRENGTH 1", NA, unchanged},
                             Case{"get_powerstat on", nothing, "\\get_powerstat", {"1"}, nothing},
                             Case{"get_powerstat silent",
                                  fault(civsim::Fault::Silence),
                                  "\\get_powerstat",
                                  {"0"},
                                  nothing},
                             Case{"get_powerstat extended",
                                  nothing,
                                  "+\\get_powerstat",
                                  {"get_powerstat:", "Power Status: 1", "RPRT 0"},
                                  nothing},
                             Case{"set_powerstat off", nothing, "\\set_powerstat 0", R0,
                                  [](Sim& s) { EXPECT_FALSE(s.isOn()); }},
                             Case{"set_powerstat on", [](Sim& s) { s.setOn(false); }, "\\set_powerstat 1", R0,
                                  [](Sim& s) { EXPECT_TRUE(s.isOn()); }},
                             Case{"set_powerstat 2", nothing, "\\set_powerstat 2", Bad, unchanged},
                             Case{"chk_vfo", nothing, "\\chk_vfo", {"0"}, unchanged},
                             Case{"dump_state", nothing, "\\dump_state", DumpStateLines(), unchanged},
                             // The transmit VFO: the unselected one while split is on, else the selected one.
                             Case{"get_split_freq, split off", nothing, "i", {"14074000"}, nothing},
                             Case{"get_split_freq, split on",
                                  [](Sim& s) {
                                      // With split on, i answers the unselected VFO's 14076000,
                                      // not the selected 14074000.
                                      s.setSplit(true);
                                      s.setUnselectedFrequencyHz(14076000);
                                  },
                                  "i",
                                  {"14076000"},
                                  nothing},
                             Case{"get_split_freq extended",
                                  nothing,
                                  "+i",
                                  {"get_split_freq:", "TX Frequency: 14074000", "RPRT 0"},
                                  nothing},
                             Case{"set_split_freq, split on", [](Sim& s) { s.setSplit(true); }, "I 14076123", R0,
                                  [](Sim& s) {
                                      EXPECT_EQ(s.unselectedFrequencyHz(), 14076123);
                                      EXPECT_EQ(s.frequencyHz(), 14074000);
                                  }},
                             Case{"set_split_freq, split off", nothing, "I 7074000", R0, frequencyIs(7074000)},
                             Case{"set_split_freq of VFO B, split off", nothing, "I VFOB 7074000", R0,
                                  [](Sim& s) {
                                      EXPECT_EQ(s.unselectedFrequencyHz(), 7074000);
                                      EXPECT_EQ(s.frequencyHz(), 14074000);
                                  }},
                             Case{"set_split_freq not a number", nothing, "I 7.0.0", Bad, unchanged},
                             Case{"set_split_freq without one", nothing, "I", Bad, unchanged},
                             Case{"set_split_mode, split on, then read",
                                  [](Sim& s) { s.setSplit(true); },
                                  "X PKTUSB 2400 x",
                                  {"RPRT 0", "PKTUSB", "2400"},
                                  [](Sim& s) {
                                      // 2400 is USB's filter 2 width, so the unselected VFO takes
                                      // filter 2. The selected VFO keeps USB with filter 1 and
                                      // data off.
                                      EXPECT_EQ(s.unselectedMode(), 1);
                                      EXPECT_EQ(s.unselectedDataMode(), 1);
                                      EXPECT_EQ(s.unselectedFilter(), 2);
                                      modeIs(1, 1, 0)(s);
                                  }},
                             Case{"set_split_mode, split off", nothing, "X CW 0", R0, modeIs(3, 1, 0)},
                             Case{"set_split_mode keeps the filter, split on",
                                  [](Sim& s) { s.setSplit(true); },
                                  "X CW 500 X LSB -1 x",
                                  {"RPRT 0", "RPRT 0", "LSB", "2400"},
                                  nothing},
                             Case{"get_split_mode extended",
                                  nothing,
                                  "+x",
                                  {"get_split_mode:", "TX Mode: USB", "TX Passband: 3000", "RPRT 0"},
                                  nothing},
                             Case{"set_split_mode unknown mode", nothing, "X WFM 0", Bad, unchanged},
                             Case{"get_split_freq refused", fault(civsim::Fault::RefuseAll), "i", {"RPRT -9"},
                                  nothing},
                             // A satellite tracker: split on, the uplink and the downlink to the hertz.
                             Case{"a tracker's split cycle",
                                  nothing,
                                  "S 1 VFOB I 28120003 F 29450158 i f",
                                  {"RPRT 0", "RPRT 0", "RPRT 0", "28120003", "29450158"},
                                  [](Sim& s) {
                                      EXPECT_TRUE(s.split());
                                      EXPECT_EQ(s.transmitFrequencyHz(), 28120003);
                                      EXPECT_EQ(s.frequencyHz(), 29450158);
                                  }},
                             // A digital-mode program's rig split, with VFO words.
                             Case{"a digital-mode program's start-up",
                                  nothing,
                                  "\\chk_vfo M VFOA PKTUSB -1 S VFOA 1 VFOB X VFOB PKTUSB -1 I VFOB 14075500 s",
                                  {"0", "RPRT 0", "RPRT 0", "RPRT 0", "RPRT 0", "1", "VFOB"},
                                  [](Sim& s) {
                                      modeIs(1, 1, 1)(s);
                                      EXPECT_TRUE(s.split());
                                      EXPECT_EQ(s.unselectedMode(), 1);
                                      EXPECT_EQ(s.unselectedDataMode(), 1);
                                      EXPECT_EQ(s.transmitFrequencyHz(), 14075500);
                                  }},
                             // The same in VFO mode: every one of them names its VFO first.
                             Case{"split in VFO mode",
                                  nothing,
                                  "\\set_vfo_opt 1 S currVFO 1 VFOB I currVFO 14076000 i VFOA s currVFO "
                                  "\\get_vfo_info currVFO l VFOA ?",
                                  {"RPRT 0", "RPRT 0", "RPRT 0", "14074000", "1", "VFOB", "14074000", "USB", "3000", "1",
                                   "0", "PREAMP ATT AF RF SQL NR PBT_IN PBT_OUT CWPITCH RFPOWER MICGAIN KEYSPD NOTCHF COMP AGC SWR ALC STRENGTH RFPOWER_METER NB RFPOWER_METER_WATTS"},
                                  [](Sim& s) {
                                      // i VFOA answers VFO A's 14074000 while B transmits at
                                      // 14076000. The final "l VFOA ?" answers the same names as
                                      // "l ?".
                                      EXPECT_TRUE(s.split());
                                      EXPECT_EQ(s.transmitFrequencyHz(), 14076000);
                                      EXPECT_EQ(s.frequencyHz(), 14074000);
                                  }},
                             // Meters: on the air they read, on receive the transmitter's read nothing.
                             Case{"levels while transmitting",
                                  [](Sim& s) {
                                      // On the air, an SWR reading of 48 reads 1.5 and an ALC
                                      // reading of 60 reads 0.5. At the power the simulator opens
                                      // with (RFPOWER reads 1.000000), the output meters read 1.0
                                      // and 100.0 W.
                                      s.setSwrReading(48);
                                      s.setAlcReading(60);
                                  },
                                  "T 1 l SWR l ALC l RFPOWER_METER l RFPOWER_METER_WATTS T 0",
                                  {"RPRT 0", "1.5", "0.5", "1.0", "100.0", "RPRT 0"},
                                  [](Sim& s) { EXPECT_FALSE(s.isTransmitting()); }},
                             // Right after a key change the meters are read again, never told from before it.
                             Case{"meters right after T 1 and T 0",
                                  [](Sim& s) {
                                      // Before T 1 and after T 0 the meters read receive values:
                                      // SWR 1.0, ALC 0.0, STRENGTH 0, 0.0 W. Keyed they read 1.5,
                                      // 0.5, -54 and 100.0, so each reading follows the key at
                                      // once.
                                      s.setSwrReading(48);
                                      s.setAlcReading(60);
                                  },
                                  "l SWR l ALC l STRENGTH l RFPOWER_METER_WATTS T 1 l SWR l ALC l STRENGTH "
                                  "l RFPOWER_METER_WATTS T 0 l SWR l ALC l STRENGTH l RFPOWER_METER_WATTS",
                                  {"1.0", "0.0", "0", "0.0", "RPRT 0", "1.5", "0.5", "-54", "100.0", "RPRT 0", "1.0",
                                   "0.0", "0", "0.0"},
                                  [](Sim& s) { EXPECT_FALSE(s.isTransmitting()); }},
                             Case{"meters right after CW and its stop",
                                  [](Sim& s) {
                                      // The same check with CW keying instead of T. SWR reads 1.5
                                      // and STRENGTH -54 while the text is being sent, and receive
                                      // values before it and after \stop_morse.
                                      s.setMode(3, 1);
                                      s.setSwrReading(48);
                                  },
                                  // b takes the rest of its line: each on a line of its own.
                                  "l SWR l STRENGTH\nb CQ CQ CQ TEST\nl SWR l STRENGTH \\stop_morse l SWR l STRENGTH",
                                  {"1.0", "0", "RPRT 0", "1.5", "-54", "RPRT 0", "1.0", "0"},
                                  [](Sim& s) { EXPECT_FALSE(s.isTransmitting()); }},
                             Case{"SWR of 2 while transmitting",
                                  [](Sim& s) {
                                      // An SWR reading of 80 gives 2.0, where 48 gave 1.5.
                                      s.setSwrReading(80);
                                      s.setTransmitting(true);
                                  },
                                  "+l SWR",
                                  {"get_level: SWR", "SWR: 2.0", "RPRT 0"},
                                  nothing},
                             Case{"half power while transmitting",
                                  [](Sim& s) {
                                      // Power 128, which RFPOWER reads as 0.501961 (128/255),
                                      // gives 50.0 W against 100.0 W at full power.
                                      s.setPower(128);
                                      s.setTransmitting(true);
                                  },
                                  "l RFPOWER_METER_WATTS",
                                  {"50.0"},
                                  nothing},
                             Case{"levels on receive", nothing, "l SWR l RFPOWER_METER", {"1.0", "0.0"}, nothing},
                             Case{"get_level SWR refused", fault(civsim::Fault::RefuseAll), "l SWR", {"RPRT -9"},
                                  nothing},
                             Case{"get_level KEYSPD", nothing, "l KEYSPD", {"20"}, nothing},
                             Case{"set_level KEYSPD", nothing, "L KEYSPD 30 l KEYSPD", {"RPRT 0", "30"},
                                  [](Sim& s) { EXPECT_EQ(s.keyerWordsPerMinute(), 30); }},
                             Case{"set_level KEYSPD too slow", nothing, "L KEYSPD 5", Bad, unchanged},
                             Case{"set_level KEYSPD too fast", nothing, "L KEYSPD 49", Bad, unchanged},
                             Case{"get_level KEYSPD refused", fault(civsim::Fault::RefuseAll), "l KEYSPD", {"RPRT -9"},
                                  nothing},
                             Case{"set_level SWR", nothing, "L SWR 1", NA, unchanged},
                             // "?" answers the names, space-separated.
                             Case{"get_level names",
                                  nothing,
                                  "l ?",
                                  {"PREAMP ATT AF RF SQL NR PBT_IN PBT_OUT CWPITCH RFPOWER MICGAIN KEYSPD NOTCHF COMP AGC SWR ALC STRENGTH RFPOWER_METER NB RFPOWER_METER_WATTS"},
                                  unchanged},
                             Case{"set_level names, then the line goes on", nothing, "L ? v", {"PREAMP ATT AF RF SQL NR PBT_IN PBT_OUT CWPITCH RFPOWER MICGAIN KEYSPD NOTCHF COMP AGC NB", "VFOA"},
                                  unchanged},
                             Case{"get_level names extended",
                                  nothing,
                                  "+l ?",
                                  {"get_level: ?", "Levels: PREAMP ATT AF RF SQL NR PBT_IN PBT_OUT CWPITCH RFPOWER MICGAIN KEYSPD NOTCHF COMP AGC SWR ALC "
                                   "STRENGTH RFPOWER_METER NB RFPOWER_METER_WATTS",
                                   "RPRT 0"},
                                  unchanged},
                             Case{"get_freq ?", nothing, "F ?", Bad, unchanged},
                             // The functions of the controls table, listed by name.
                             Case{"get_func names extended",
                                  nothing,
                                  "+u ?",
                                  {"get_func: ?", "Functions: NB COMP VOX SBKIN FBKIN ANF NR MON MN RIT TUNER XIT",
                                   "RPRT 0"},
                                  unchanged},
                             Case{"get_func names", nothing, "u ? f",
                                  {"NB COMP VOX SBKIN FBKIN ANF NR MON MN RIT TUNER XIT", "14074000"}, nothing},
                             Case{"get_func not served", nothing, "u LOCK", NA, unchanged},
                             Case{"set_func not served", nothing, "U LOCK 1", NA, unchanged},
                             Case{"set_func without a value", nothing, "U NB", Bad, unchanged},
                             // CW: keyed in CW mode only; the rest of the line is the text.
                             Case{"send_morse in CW", mode(3, 1), "b CQ CQ DE TEST", R0,
                                  [](Sim& s) { EXPECT_EQ(s.cwText(), QStringLiteral("CQ CQ DE TEST")); }},
                             Case{"send_morse long name, lower case", mode(7, 1), "\\send_morse cq test/p", R0,
                                  [](Sim& s) { EXPECT_EQ(s.cwText(), QStringLiteral("CQ TEST/P")); }},
                             Case{"send_morse longer than a frame", mode(3, 1),
                                  "b THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 73", R0,
                                  [](Sim& s) {
                                      // Text longer than one frame arrives whole; how many frames
                                      // it took is not counted here.
                                      EXPECT_EQ(s.cwText(), QStringLiteral("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 73"));
                                  }},
                             Case{"send_morse outside CW", nothing, "b CQ", {"RPRT -9"},
                                  [](Sim& s) { EXPECT_EQ(s.cwText(), QString()); }},
                             Case{"send_morse of a sign the keyer lacks", mode(3, 1), "b CQ #1", Bad, unchanged},
                             Case{"send_morse without text", mode(3, 1), "b", Bad, unchanged},
                             Case{"stop_morse", mode(3, 1), "\\stop_morse", R0,
                                  [](Sim& s) { EXPECT_FALSE(s.sendingCW()); }},
                             // CW goes once: a broken, late or missing reply is unanswered, never sent again.
                             Case{"send_morse unanswered", fault(civsim::Fault::Silence), "b CQ", {"RPRT -5"},
                                  [](Sim& s) { EXPECT_EQ(sent(s, "17"), 1); }},
                             Case{"send_morse broken off on the bus",
                                  [](Sim& s) {
                                      // Even after a collision on the bus, exactly one "17" frame
                                      // was sent, and the client gets -5.
                                      s.setMode(3, 1);
                                      s.setFault(civsim::Fault::Collision, true);
                                  },
                                  "b CQ",
                                  {"RPRT -5"},
                                  [](Sim& s) { EXPECT_EQ(sent(s, "17"), 1); }},
                             Case{"send_morse replied late",
                                  [](Sim& s) {
                                      // A reply that comes too late counts as none: the client
                                      // gets -5, and the frame is not sent again.
                                      s.setMode(3, 1);
                                      s.setFault(civsim::Fault::LateReply, true);
                                  },
                                  "b CQ",
                                  {"RPRT -5"},
                                  [](Sim& s) { EXPECT_EQ(sent(s, "17"), 1); }},
                             // The guard counts CW text keyed until its keying time is over.
                             Case{"get_ptt while CW is sent", mode(3, 1), "b CQ CQ CQ TEST\nt\n+\\get_ptt",
                                  {"RPRT 0", "1", "get_ptt:", "PTT: 1", "RPRT 0"},
                                  [](Sim& s) { EXPECT_TRUE(s.sendingCW()); }},
                             Case{"get_ptt after stop_morse", mode(3, 1), "b CQ CQ CQ TEST\n\\stop_morse t",
                                  {"RPRT 0", "RPRT 0", "0"}, [](Sim& s) { EXPECT_FALSE(s.sendingCW()); }},
                             // What clients ask to learn.
                             Case{"get_vfo_info", nothing, "\\get_vfo_info VFOA", {"14074000", "USB", "3000", "0", "0"},
                                  nothing},
                             Case{"get_vfo_info of VFO B, extended",
                                  [](Sim& s) {
                                      // Split on shows as "Split: 1" in VFO B's info, with B's own
                                      // 7074000.
                                      s.setUnselectedFrequencyHz(7074000);
                                      s.setSplit(true);
                                  },
                                  "+\\get_vfo_info VFOB",
                                  {"get_vfo_info: VFOB", "Freq: 7074000", "Mode: USB", "Width: 3000", "Split: 1",
                                   "SatMode: 0", "RPRT 0"},
                                  nothing},
                             Case{"get_vfo_info of VFO C", nothing, "\\get_vfo_info VFOC", NA, unchanged},
                             Case{"get_rig_info, split on",
                                  [](Sim& s) {
                                      // setMode changes only the selected VFO, so VFO A reads CW
                                      // at filter 2's 500 and VFO B stays USB 3000. Split puts
                                      // TX=1 on B and leaves RX=1 on A.
                                      s.setSplit(true);
                                      s.setUnselectedFrequencyHz(14076000);
                                      s.setMode(3, 2);
                                  },
                                  "\\get_rig_info",
                                  {"VFO=VFOA Freq=14074000 Mode=CW Width=500 RX=1 TX=0 VFO=VFOB Freq=14076000 Mode=USB "
                                   "Width=3000 RX=0 TX=1 Split=1 SatMode=0 PTT=0 CRC=0x00000000"},
                                  nothing},
                             Case{"get_rig_info with VFO B selected",
                                  [](Sim& s) { s.setUnselectedFrequencyHz(7074000); },
                                  "V VFOB T 1 \\get_rig_info T 0",
                                  {"RPRT 0", "RPRT 0",
                                   "VFO=VFOA Freq=14074000 Mode=USB Width=3000 RX=0 TX=0 VFO=VFOB Freq=7074000 Mode=USB "
                                   "Width=3000 RX=1 TX=1 Split=0 SatMode=0 PTT=1 CRC=0x00000000",
                                   "RPRT 0"},
                                  nothing},
                             Case{"get_rig_info unanswered", fault(civsim::Fault::Silence), "\\get_rig_info",
                                  {"RPRT -5"}, nothing},
                             Case{"get_vfo_list", nothing, "\\get_vfo_list", {"VFOA VFOB"}, unchanged},
                             Case{"get_lock_mode extended",
                                  nothing,
                                  "+\\get_lock_mode",
                                  {"get_lock_mode:", "Locked: 0", "RPRT 0"},
                                  unchanged},
                             Case{"dump_caps", nothing, "\\dump_caps", DumpCapsLines(), unchanged},
                             Case{"window not connected, split", nothing, "s", NC, unchanged, true},
                             Case{"window not connected, split frequency", nothing, "I 7074000", NC, unchanged, true},
                             Case{"window not connected, CW", nothing, "b CQ", NC, unchanged, true},
                             Case{"window not connected, keyer speed", nothing, "l KEYSPD", NC, unchanged, true},
                             Case{"window not connected, VFO", nothing, "V VFOB", NC, unchanged, true},
                             Case{"unknown letter", nothing, "y", {"RPRT -4"}, unchanged},
                             Case{"unknown long name", nothing, "\\get_nothing", {"RPRT -4"}, unchanged},
                             Case{"not text", nothing, "f\x01", Bad, unchanged},
                             Case{"return before the newline", nothing, "f\r", {"14074000"}, nothing},
                             Case{"no answer", fault(civsim::Fault::Silence), "f", {"RPRT -5"}, nothing},
                             // A refusal is -9 for reads as for sets; an answer at all says the transceiver is on.
                             Case{"get_freq refused", fault(civsim::Fault::RefuseAll), "f", {"RPRT -9"}, nothing},
                             Case{"get_mode refused", fault(civsim::Fault::RefuseAll), "m", {"RPRT -9"}, nothing},
                             Case{"get_ptt refused", fault(civsim::Fault::RefuseAll), "t", {"RPRT -9"}, nothing},
                             Case{"get_level refused",
                                  fault(civsim::Fault::RefuseAll),
                                  "l RFPOWER",
                                  {"RPRT -9"},
                                  nothing},
                             Case{"get_powerstat refused",
                                  fault(civsim::Fault::RefuseAll),
                                  "\\get_powerstat",
                                  {"1"},
                                  nothing},
                             // Below the range: refused, and nothing goes out.
                             Case{"set_freq 1 Hz", wholeField, "F 1", {"RPRT -9"}, unchanged},
                             Case{"set_freq 9 Hz outside the range", nothing, "F 9", {"RPRT -9"}, unchanged},
                             Case{"set_freq 10 Hz", wholeField, "F 10", {"RPRT -9"}, unchanged},
                             // Several commands a line, each answered as it would be alone, in order.
                             Case{"a logger's poll", nothing, "fmv", {"14074000", "USB", "3000", "VFOA"}, nothing},
                             Case{
                                 "a logger's poll, extended",
                                 nothing,
                                 "+fmv",
                                 {"get_freq:", "Frequency: 14074000",
                                  "RPRT 0", "get_mode:", "Mode: USB", "Passband: 3000",
                                  "RPRT 0", "get_vfo:", "VFO: VFOA", "RPRT 0"},
                                 nothing},
                             Case{
                                 "two sets on a line",
                                 mode(3, 2),
                                 "F 7253500 M LSB 0",
                                 {"RPRT 0", "RPRT 0"},
                                 [](Sim& s) {
                                     // Width 0 takes filter 1 for the new mode, so LSB ends on
                                     // filter 1 although CW was on filter 2.
                                     EXPECT_EQ(s.frequencyHz(), 7253500);
                                     modeIs(0, 1, 0)(s);
                                 }},
                             Case{"a set then the get that sees it",
                                  nothing,
                                  "F 7074000 f",
                                  {"RPRT 0", "7074000"},
                                  frequencyIs(7074000)},
                             Case{"a long name and a letter",
                                  nothing,
                                  "\\get_freq f",
                                  {"14074000", "14074000"},
                                  nothing},
                             Case{"an unknown long name mid-line",
                                  nothing,
                                  "f \\get_nothing m",
                                  {"14074000", "RPRT -4", "USB", "3000"},
                                  nothing},
                             Case{"an unknown word and its words mid-line",
                                  nothing,
                                  "f xyz 12 m",
                                  {"14074000", "RPRT -4", "USB", "3000"},
                                  nothing},
                             Case{"an unknown letter among letters", nothing, "fyv", {"RPRT -4"}, unchanged},
                             Case{"a bad argument, then the line goes on",
                                  nothing,
                                  "T 4 f",
                                  {"RPRT -1", "14074000"},
                                  nothing},
                             Case{"a command short of words at the end",
                                  nothing,
                                  "F 7074000 F",
                                  {"RPRT 0", "RPRT -1"},
                                  frequencyIs(7074000)},
                             // VFO words before the arguments, outside VFO mode.
                             Case{"set_mode with a VFO word", nothing, "M VFOA PKTUSB -1", R0, modeIs(1, 1, 1)},
                             Case{"get_mode with a VFO word", nothing, "m VFOA", {"USB", "3000"}, nothing},
                             Case{"get_ptt with a VFO word", nothing, "t VFOA", {"0"}, nothing},
                             Case{"set_ptt with a VFO word", [](Sim& s) { s.setTransmitting(true); }, "T VFOA 0", R0,
                                  [](Sim& s) { EXPECT_FALSE(s.isTransmitting()); }},
                             Case{"get_level with a VFO word", nothing, "l VFOA STRENGTH", {"0"}, nothing},
                             Case{"set_level with a VFO word", nothing, "L currVFO RFPOWER 0.5", R0,
                                  [](Sim& s) { EXPECT_EQ(s.power(), 128); }},
                             Case{"get_split_vfo with a VFO word", nothing, "s VFOA", {"0", "VFOA"}, nothing},
                             Case{"set_split_vfo with a VFO word", nothing, "S VFOA 0 VFOA", R0,
                                  [](Sim& s) { EXPECT_FALSE(s.split()); }},
                             Case{"VFO words on a line",
                                  nothing,
                                  "F Main 7074000 f currVFO",
                                  {"RPRT 0", "7074000"},
                                  frequencyIs(7074000)},
                             Case{"set_mode of VFO B", mode(3, 2), "M VFOB PKTUSB 2400", R0,
                                  [](Sim& s) {
                                      // The unselected VFO takes USB with data and filter 2 for
                                      // 2400. The selected VFO keeps the CW on filter 2 the row
                                      // began with.
                                      EXPECT_EQ(s.unselectedMode(), 1);
                                      EXPECT_EQ(s.unselectedFilter(), 2);
                                      EXPECT_EQ(s.unselectedDataMode(), 1);
                                      modeIs(3, 2, 0)(s);
                                  }},
                             Case{"get_mode of VFO B", nothing, "M VFOB CW 500 m VFOB m", {"RPRT 0", "CW", "500", "USB", "3000"},
                                  nothing},
                             // One-line extended answers.
                             Case{"one line, semicolons",
                                  nothing,
                                  ";f",
                                  {"get_freq:;Frequency: 14074000;RPRT 0"},
                                  nothing},
                             Case{"one line, bars, two commands",
                                  nothing,
                                  "|fm",
                                  {"get_freq:|Frequency: 14074000|RPRT 0", "get_mode:|Mode: USB|Passband: 3000|RPRT 0"},
                                  nothing},
                             Case{"one line, commas",
                                  nothing,
                                  ",\\get_mode",
                                  {"get_mode:,Mode: USB,Passband: 3000,RPRT 0"},
                                  nothing},
                             Case{"one line, a set",
                                  nothing,
                                  ";F 7000000",
                                  {"set_freq: 7000000;RPRT 0"},
                                  frequencyIs(7000000)},
                             Case{"one line, an error", nothing, "|f VFOC", {"get_freq: VFOC|RPRT -11"}, unchanged},
                             Case{"one line, an unknown command", nothing, ";\\get_nothing", {"RPRT -4"}, unchanged},
                             // VFO mode on one line; the mode is the client's (more in ServerSessionTest).
                             Case{"VFO mode, then a command in it",
                                  nothing,
                                  "\\set_vfo_opt 1 \\chk_vfo f VFOA f",
                                  {"RPRT 0", "1", "14074000", "RPRT -1"},
                                  nothing},
                             Case{"set_vfo_opt 2", nothing, "\\set_vfo_opt 2", Bad, unchanged},
                             // The errors: silent -5, refused -9 for reads and sets alike, no port -6.
                             Case{"set_freq unanswered",
                                  fault(civsim::Fault::Silence),
                                  "F 7074000",
                                  {"RPRT -5"},
                                  nothing},
                             Case{"get_freq refused, extended",
                                  fault(civsim::Fault::RefuseAll),
                                  "+f",
                                  {"get_freq:", "RPRT -9"},
                                  nothing},
                             Case{"get_level STRENGTH refused",
                                  fault(civsim::Fault::RefuseAll),
                                  "l STRENGTH",
                                  {"RPRT -9"},
                                  nothing},
                             Case{"set_mode reading the filter refused",
                                  fault(civsim::Fault::RefuseAll),
                                  "M LSB -1",
                                  {"RPRT -9"},
                                  nothing},
                             Case{"set_level refused",
                                  fault(civsim::Fault::RefuseAll),
                                  "L RFPOWER 0.5",
                                  {"RPRT -9"},
                                  nothing},
                             Case{"window not connected, mode", nothing, "m", NC, unchanged, true},
                             Case{"window not connected, set_freq", nothing, "F 7074000", NC, unchanged, true},
                             Case{"window not connected, set_mode", nothing, "M USB 0", NC, unchanged, true},
                             Case{"window not connected, level", nothing, "l STRENGTH", NC, unchanged, true},
                             Case{"window not connected, power switch", nothing, "\\set_powerstat 1", NC, unchanged,
                                  true},
                             Case{"window not connected, a poll",
                                  nothing,
                                  "fmv",
                                  {"RPRT -6", "RPRT -6", "VFOA"},
                                  unchanged,
                                  true},
                             Case{"window not connected, get", nothing, "f", NC, unchanged, true},
                             Case{"window not connected, set", nothing, "T 1", NC, unchanged, true},
                             Case{"window not connected, powerstat",
                                  nothing,
                                  "\\get_powerstat",
                                  {"0"},
                                  unchanged,
                                  true}),
                         RowName());

// A logger polls with fmv; the operator turns the dial between two polls. Once the radio
// has seen the change (a broadcast, or the next read) the poll gives it to the hertz.
TEST_F(ServerTest, ALoggersPollSeesAFrontPanelChangeToTheHertz)
{
    auto cl = client();
    ASSERT_TRUE(cl->connected());
    // The first poll, before any change, answers the opening values.
    EXPECT_EQ(cl->ask("fmv", 4), (QStringList{"14074000", "USB", "3000", "VFOA"}));
    // The change is made at the front panel, not through the server, so the server's earlier
    // reading may be out of date.
    sim->setFrequencyFromPanel(14074123);
    QStringList poll;
    // Polls again until the first line shows the new frequency. Each poll reads exactly four
    // lines, so the lines stay paired with their polls.
    EXPECT_TRUE(waitUntil([&] {
        poll = cl->ask("fmv", 4);
        return poll.value(0) == u"14074123";
    }));
    // The last poll carries the new frequency to the hertz and the rest unchanged.
    EXPECT_EQ(poll, (QStringList{"14074123", "USB", "3000", "VFOA"}));
    // Nothing is left unread after the repeated polls, so no poll answered more than its four
    // lines.
    EXPECT_EQ(cl->leftOver(), QByteArray());
}

// The receive and transmit controls as levels and functions, by name, with the numbers
// the protocol counts them in; the RIT/XIT offset; the tuner.
auto controlIs(quint8 command, quint8 sub, int value)
{
    // Reads the simulator's control selected by the command and sub bytes given. The value is in
    // the control's own numbers, not the client's.
    return [=](Sim& s) { EXPECT_EQ(s.control(command, sub), value); };
}
// Sets that control on the simulator before the client connects.
auto controlSet(quint8 command, quint8 sub, int value)
{
    return [=](Sim& s) { s.setControl(command, sub, value); };
}

INSTANTIATE_TEST_SUITE_P(
    Controls, CommandTest,
    ::testing::Values(
        // Preamp in dB: p.amp1 10, p.amp2 20.
        Case{"set PREAMP 10 dB", nothing, "L PREAMP 10", R0, controlIs(0x16, 0x02, 1)},
        Case{"get PREAMP 20 dB", controlSet(0x16, 0x02, 2), "l PREAMP", {"20"}, nothing},
        Case{"set PREAMP 15 dB", nothing, "L PREAMP 15", Bad, unchanged},
        Case{"set ATT 20 dB", nothing, "L ATT 20", R0, controlIs(0x11, 0x00, 20)},
        Case{"set ATT 10 dB", nothing, "L ATT 10", Bad, unchanged},
        // AGC as the protocol numbers it: 2 fast, 5 medium, 3 slow.
        Case{"set AGC medium", nothing, "L AGC 5", R0, controlIs(0x16, 0x12, 2)},
        Case{"get AGC slow", controlSet(0x16, 0x12, 3), "l AGC", {"3"}, nothing},
        Case{"get AGC fast", controlSet(0x16, 0x12, 1), "l AGC", {"2"}, nothing},
        Case{"set AGC superfast", nothing, "L AGC 1", Bad, unchanged},
        // 0..255 levels as 0..1, as RFPOWER.
        Case{"set AF half", nothing, "L AF 0.5", R0, controlIs(0x14, 0x01, 128)},
        Case{"get RF full", controlSet(0x14, 0x02, 255), "l RF", {"1.000000"}, nothing},
        Case{"set SQL", nothing, "L SQL 0", R0, controlIs(0x14, 0x03, 0)},
        Case{"set NR level", nothing, "L NR 1", R0, controlIs(0x14, 0x06, 255)},
        Case{"set NB level", nothing, "L NB 0.2", R0, controlIs(0x14, 0x12, 51)},
        Case{"set NB past 1", nothing, "L NB 1.5", Bad, unchanged},
        Case{"set PBT_IN centre", nothing, "L PBT_IN 0.5", R0, controlIs(0x14, 0x07, 128)},
        Case{"set PBT_OUT", nothing, "L PBT_OUT 0", R0, controlIs(0x14, 0x08, 0)},
        Case{"set MICGAIN", nothing, "L MICGAIN 0.5", R0, controlIs(0x14, 0x0B, 128)},
        Case{"set COMP", nothing, "L COMP 1", R0, controlIs(0x14, 0x0E, 255)},
        Case{"set NOTCHF", nothing, "L NOTCHF 0.5", R0, controlIs(0x14, 0x0D, 128)},
        // CW pitch in hertz: 300 to 900 over 0..255.
        Case{"set CWPITCH 600 Hz", nothing, "L CWPITCH 600", R0, controlIs(0x14, 0x09, 128)},
        Case{"get CWPITCH lowest", controlSet(0x14, 0x09, 0), "l CWPITCH", {"300"}, nothing},
        Case{"get CWPITCH highest", controlSet(0x14, 0x09, 255), "l CWPITCH", {"900"}, nothing},
        Case{"set CWPITCH 1000 Hz", nothing, "L CWPITCH 1000", Bad, unchanged},
        // Functions.
        Case{"set NB on", nothing, "U NB 1", R0, controlIs(0x16, 0x22, 1)},
        Case{"get NR on", controlSet(0x16, 0x40, 1), "u NR", {"1"}, nothing},
        Case{"set ANF on", nothing, "U ANF 1", R0, controlIs(0x16, 0x41, 1)},
        Case{"set MN on", nothing, "U MN 1", R0, controlIs(0x16, 0x48, 1)},
        Case{"set COMP on", nothing, "U COMP 1", R0, controlIs(0x16, 0x44, 1)},
        Case{"set VOX on", nothing, "U VOX 1", R0, controlIs(0x16, 0x46, 1)},
        Case{"set MON on", nothing, "U MON 1", R0, controlIs(0x16, 0x45, 1)},
        Case{"set SBKIN on", nothing, "U SBKIN 1", R0, controlIs(0x16, 0x47, 1)},
        Case{"set FBKIN on", nothing, "U FBKIN 1", R0, controlIs(0x16, 0x47, 2)},
        Case{"get SBKIN while full", controlSet(0x16, 0x47, 2), "u SBKIN", {"0"}, nothing},
        Case{"set TUNER on", nothing, "U TUNER 1", R0, controlIs(0x1C, 0x01, 1)},
        Case{"set RIT on", nothing, "U RIT 1", R0, controlIs(0x21, 0x01, 1)},
        Case{"set XIT on", nothing, "U XIT 1", R0, controlIs(0x21, 0x02, 1)},
        Case{"set func 2", nothing, "U NB 2", Bad, unchanged},
        // The one offset of RIT and XIT.
        Case{"set_rit -150", nothing, "J -150", R0, [](Sim& s) { EXPECT_EQ(s.ritOffsetHz(), -150); }},
        Case{"get_rit", [](Sim& s) { s.setRitOffsetHz(250); }, "j", {"250"}, nothing},
        Case{"set_xit 9999", nothing, "Z 9999", R0, [](Sim& s) { EXPECT_EQ(s.ritOffsetHz(), 9999); }},
        Case{"set_xit past 9999", nothing, "Z 10000", Bad, unchanged},
        Case{"set_rit below -9999", nothing, "J -10000", Bad, unchanged},
        // The tuner: one frame, answered when the tuning ends.
        Case{"vfo_op TUNE", nothing, "G TUNE", R0,
             [](Sim& s) { EXPECT_EQ(s.frameLog().count(QStringLiteral("FEFE94E01C0102FD")), 1); }},
        Case{"vfo_op UP", nothing, "G UP", NA, unchanged}),
    RowName());

// Every row of the command table reaches its own handler, by each of its forms: a line
// that handler answers in its own way, the same for the letter and the long name.
struct Sample {
    // The words after the command; when empty, the command is sent alone.
    QByteArray args;
    // Every line the command must answer, in order; its size is how many lines are read.
    QStringList answer;
};

// One sample for each command of the table, answered from the simulator as it opens. An id not
// listed here falls to the last return, whose answer line no command gives, so a row added to the
// table without a sample fails.
Sample sampleOf(TRigCommand id)
{
    switch (id) {
    case TRigCommand::GetFreq: return {"", {"14074000"}};
    // The same frequency set by each form in turn still answers R0 each time.
    case TRigCommand::SetFreq: return {"7074000", R0};
    case TRigCommand::GetMode: return {"", {"USB", "3000"}};
    case TRigCommand::SetMode: return {"CW 500", R0};
    case TRigCommand::GetVfo: return {"", {"VFOA"}};
    case TRigCommand::SetVfo: return {"VFOA", R0};
    case TRigCommand::GetSplitVfo: return {"", {"0", "VFOA"}};
    // Split on towards VFO B. S 1 naming the selected VFO is -11, so the sample names the
    // unselected one.
    case TRigCommand::SetSplitVfo: return {"1 VFOB", R0};
    case TRigCommand::GetPtt: return {"", {"0"}};
    // 0 keeps the transmitter receiving, so no form keys it.
    case TRigCommand::SetPtt: return {"0", R0};
    case TRigCommand::GetLevel: return {"STRENGTH", {"0"}};
    // Writes 128 for each form, as the set_level row shows.
    case TRigCommand::SetLevel: return {"RFPOWER 0.5", R0};
    case TRigCommand::GetPowerStat: return {"", {"1"}};
    case TRigCommand::SetPowerStat: return {"1", R0};
    case TRigCommand::ChkVfo: return {"", {"0"}};
    // 0 keeps VFO mode off, so the form's answer is the same as without it.
    case TRigCommand::SetVfoOpt: return {"0", R0};
    case TRigCommand::DumpState: return {"", DumpStateLines()};
    case TRigCommand::GetSplitFreq: return {"", {"14074000"}};
    case TRigCommand::SetSplitFreq: return {"7074000", R0};
    case TRigCommand::GetSplitMode: return {"", {"USB", "3000"}};
    case TRigCommand::SetSplitMode: return {"LSB 0", R0};
    case TRigCommand::SendMorse: return {"CQ", {"RPRT -9"}};  // in USB
    case TRigCommand::StopMorse: return {"", R0};
    // Frequency, mode, width and two flags, both 0 with split off.
    case TRigCommand::GetVfoInfo: return {"VFOA", {"14074000", "USB", "3000", "0", "0"}};
    // Both VFOs open at 14074000, USB 3000. With split off, the selected A is also the transmit
    // VFO, hence RX=1 and TX=1 on it.
    case TRigCommand::GetRigInfo:
        return {"",
                {"VFO=VFOA Freq=14074000 Mode=USB Width=3000 RX=1 TX=1 VFO=VFOB Freq=14074000 Mode=USB Width=3000 "
                 "RX=0 TX=0 Split=0 SatMode=0 PTT=0 CRC=0x00000000"}};
    case TRigCommand::GetVfoList: return {"", {"VFOA VFOB"}};
    case TRigCommand::GetLockMode: return {"", {"0"}};
    case TRigCommand::DumpCaps: return {"", DumpCapsLines()};
    // NB reads 0 as the simulator opens.
    case TRigCommand::GetFunc: return {"NB", {"0"}};
    case TRigCommand::SetFunc: return {"NB 1", R0};
    // Channel 5 is one E takes; E 102 is refused in the rows above.
    case TRigCommand::SetMem: return {"5", R0};
    // Nothing selected through the server yet.
    case TRigCommand::GetMem: return {"", NA};
    // The ops served, as "?" lists them; G UP is -11 in the other rows.
    case TRigCommand::VfoOp: return {"?", {"FROM_VFO TO_VFO MCL TUNE"}};
    // Channel 5 reads as blank: its number and 1, as the blank P1 gives Channel and "Empty: 1" in
    // extended form.
    case TRigCommand::GetChannel: return {"5", {"5", "1"}};
    case TRigCommand::GetRit: return {"", {"0"}};
    // -150 and the 150 for XIT both lie within the ±9999 the offset takes.
    case TRigCommand::SetRit: return {"-150", R0};
    case TRigCommand::GetXit: return {"", {"0"}};
    case TRigCommand::SetXit: return {"150", R0};
    case TRigCommand::Quit: return {"", R0};  // and then the connection ends
    }
    return {"", {"no sample for this command"}};
}

class TableTest : public ServerTest, public ::testing::WithParamInterface<TRigCommandRow> {};

// The forms run one after another against the same transceiver, so each sample must answer the
// same way again. A set's sample gives R0 once more, and a get's sample reads a value no earlier
// form changed.
TEST_P(TableTest, EveryFormReachesItsHandler)
{
    const TRigCommandRow& row = GetParam();
    const Sample sample = sampleOf(row.id);
    // The long name comes first, built from data() and size() so it needs no terminator, then each
    // of the row's letters, if it has any.
    QList<QByteArray> forms{"\\" + QByteArray(row.name.data(), static_cast<qsizetype>(row.name.size()))};
    for (char letter : row.letters)
        forms << QByteArray(1, letter);
    for (const QByteArray& form : forms) {
        // The args follow after one space; a sample without args sends the form alone.
        const QByteArray line = sample.args.isEmpty() ? form : form + ' ' + sample.args;
        // Names the line in any failure, so a form that misses its handler can be told apart from
        // the others.
        SCOPED_TRACE(line.toStdString());
        // Each form gets a new client, since Quit's form closes its connection and \set_vfo_opt
        // changes the mode of its own client.
        auto cl = client();
        ASSERT_TRUE(cl->connected());
        EXPECT_EQ(cl->ask(line, static_cast<int>(sample.answer.size())), sample.answer);
        // Quit must end the connection from the server's side after its R0.
        if (row.id == TRigCommand::Quit) {
            EXPECT_TRUE(cl->closedByServer());
        }
        EXPECT_EQ(cl->leftOver(), QByteArray());
    }
}

// Test names come from the rows' long names. GoogleTest accepts those only when they are unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Commands, TableTest,
                         ::testing::ValuesIn(rigcommands::Rows().begin(), rigcommands::Rows().end()),
                         [](const ::testing::TestParamInfo<TRigCommandRow>& row) {
                             return std::string(row.param.name);
                         });

// A set made through the radio, as the window makes its sets, and not by a client: the
// next get reads the transceiver instead of answering from what was read before it.
struct RadioSet {
    std::string name;
    // The set goes through TRadio, as the window makes it; its future must finish with an ok
    // outcome.
    std::function<TRadioFuture<TRadioOutcome>(TRadio&)> set;
    QByteArray get;
    // before is what the get answers first; after is what it must answer once the set is done.
    QStringList before, after;
};

class RadioSetTest : public ServerTest, public ::testing::WithParamInterface<RadioSet> {};

TEST_P(RadioSetTest, TheNextGetReadsTheTransceiver)
{
    const RadioSet& c = GetParam();
    auto cl = client();
    // This first get gives the server a fresh reading it could answer the next get from.
    ASSERT_EQ(cl->ask(c.get, static_cast<int>(c.before.size())), c.before);
    // Within the fresh time, the get would be answered from that reading but for the set.
    auto set = c.set(*radio);
    // waitUntil keeps the events running until the set finishes; ASSERT stops the row if it never
    // does.
    ASSERT_TRUE(waitUntil([&] { return set.isFinished(); }));
    ASSERT_TRUE(set.result().ok());
    // The log is emptied here, so the check below sees only frames the second get caused.
    sim->clearLog();
    // The same get, read for the same number of lines, now answers the set's value.
    EXPECT_EQ(cl->ask(c.get, static_cast<int>(c.after.size())), c.after);
    // At least one frame went out for the second get, so it was not answered from the earlier
    // reading.
    EXPECT_FALSE(sim->frameLog().isEmpty());
}

// The before values are what the simulator opens with; RFPOWER reads 1.000000 first, so it opens
// at full power. The strings passed to the setters are in the form TRadio takes; after is what
// they must read back as.
INSTANTIATE_TEST_SUITE_P(Sets, RadioSetTest,
                         ::testing::Values(RadioSet{"frequency",
                                                    [](TRadio& r) { return r.SetFrequency(QStringLiteral("707400")); },
                                                    "f",
                                                    {"14074000"},
                                                    {"7074000"}},
                                           RadioSet{"power",
                                                    [](TRadio& r) { return r.SetPower(QStringLiteral("0128")); },
                                                    "l RFPOWER",
                                                    {"1.000000"},
                                                    {"0.501961"}},
                                           RadioSet{"mode",
                                                    [](TRadio& r) { return r.SetMode(QStringLiteral("0302")); },
                                                    "m",
                                                    {"USB", "3000"},
                                                    {"CW", "500"}},
                                           // The window's panel selects VFO B: a VFO by name follows it.
                                           RadioSet{"selection",
                                                    [](TRadio& r) { return r.SelectVfo(TVfoRef::B); },
                                                    "v f VFOA",
                                                    {"VFOA", "14074000"},
                                                    {"VFOB", "14074000"}}),
                         RowName());

// Before any selection (the port just opened) v says VFO A; a VFO named is reached by
// selecting it first, in the same job, so nothing answers for the wrong one.
class UnknownSelectionTest : public ServerTest, public ::testing::WithParamInterface<Case> {
protected:
    // This replaces ServerTest's SetUp rather than calling it. selectAtStart is cleared before
    // start, so the radio begins with no VFO selected.
    void SetUp() override
    {
        selectAtStart = false;
        start(180);
    }
};

TEST_P(UnknownSelectionTest, AnswersTheseLines)
{
    const Case& c = GetParam();
    // The rows mean something only while no selection is known yet.
    ASSERT_EQ(radio->SelectedVfo(), TVfoSelection::Unknown);
    if (c.before)
        c.before(*sim);
    // The client connects after before has run, as in CommandTest, but without a connected check.
    auto cl = client();
    EXPECT_EQ(cl->ask(c.line, static_cast<int>(c.answer.size())), c.answer);
    EXPECT_EQ(cl->leftOver(), QByteArray());
    if (c.after)
        c.after(*sim);
}

// While nothing is known, v answers VFOA; a command that names a VFO selects it first.
INSTANTIATE_TEST_SUITE_P(Selection, UnknownSelectionTest,
                         ::testing::Values(Case{"get_vfo", nothing, "v", {"VFOA"}, unchanged},
                                           Case{"get_split_vfo", nothing, "s", {"0", "VFOA"}, nothing},
                                           Case{"get_freq of VFO B selects it",
                                                [](Sim& s) { s.setUnselectedFrequencyHz(7074123); },
                                                "f VFOB v",
                                                {"7074123", "VFOB"},
                                                [](Sim& s) { EXPECT_TRUE(s.vfoBSelected()); }},
                                           Case{"set_freq of VFO A selects it",
                                                nothing,
                                                "F VFOA 7074000 v f VFOB",
                                                {"RPRT 0", "VFOA", "14074000"},
                                                [](Sim& s) {
                                                    // F VFOA selected A before writing it, and f VFOB
                                                    // then read B's opening 14074000.
                                                    EXPECT_FALSE(s.vfoBSelected());
                                                    EXPECT_EQ(s.vfoFrequencyHz(false), 7074000);
                                                }}),
                         RowName());

// The passband of m and M is the IF filter's width (1A 03) in the VFO in use: m reads it,
// M sets it when the width is above 0 (nearest filter first, then the nearest width the
// mode takes). FM's widths are its filters' own: another width is refused, nothing sent.
auto widthIs(quint8 m, quint8 f, int index)
{
    // Checks the simulator's width index for mode m on filter f. The rows pair indices with
    // widths: in USB, 2700 is 31, 2500 is 29 and 3600 is 40.
    return [m, f, index](Sim& s) { EXPECT_EQ(s.filterWidthIndex(m, f), index); };
}
// The frames of 1A 03, reads and sets alike.
int widthReads(const Sim& s)
{
    int n = 0;
    for (const QString& frame : s.frameLog())
        n += frame.mid(8, 4) == QLatin1String("1A03") ? 1 : 0;
    return n;
}
// Fails on any such frame, reads included. So in FM even m reads no width and answers from the
// filter alone.
auto noWidthSet = [](Sim& s) {
    for (const QString& frame : s.frameLog())
        EXPECT_NE(frame.mid(8, 4), QLatin1String("1A03")) << frame.toStdString();
};
// M's width picks the nearest filter first, then the nearest width that filter takes in the mode.
// Above the widest, 9000 in USB ends at 3600 on filter 1.
INSTANTIATE_TEST_SUITE_P(
    Passband, CommandTest,
    ::testing::Values(
        Case{"m reads the width set", nothing, "M USB 2700 m", {"RPRT 0", "USB", "2700"}, widthIs(1, 1, 31)},
        Case{"M USB to the nearest width the mode takes",
             nothing,
             "M USB 2450 m",
             {"RPRT 0", "USB", "2500"},
             [](Sim& s) {
                 // 2450 is nearest USB's filter 2 (2400, against filter 1's 3000), and then rounds
                 // to 2500, index 29 on that filter.
                 modeIs(1, 2, 0)(s);
                 widthIs(1, 2, 29)(s);
             }},
        Case{"M CW narrow", nothing, "M CW 50 m", {"RPRT 0", "CW", "50"}, widthIs(3, 3, 0)},
        Case{"M AM wide", nothing, "M AM 10000 m", {"RPRT 0", "AM", "10000"}, widthIs(2, 1, 49)},
        Case{"M past the widest takes the widest",
             nothing,
             "M USB 9000 m",
             {"RPRT 0", "USB", "3600"},
             widthIs(1, 1, 40)},
        Case{"M 0 leaves the width",
             nothing,
             "M LSB 0 m",
             {"RPRT 0", "LSB", "3000"},
             [](Sim& s) { EXPECT_EQ(widthReads(s), 1); }},
        Case{"M -1 leaves filter and width",
             mode(1, 2),
             "M USB -1 m",
             {"RPRT 0", "USB", "2400"},
             [](Sim& s) { EXPECT_EQ(widthReads(s), 1); }},
        Case{"M RTTY between its filters", nothing, "M RTTY 300 m", {"RPRT 0", "RTTY", "300"}, widthIs(4, 3, 5)},
        Case{"M FM of its own filter width",
             nothing,
             "M FM 10000 m",
             {"RPRT 0", "FM", "10000"},
             [](Sim& s) {
                 // 10000 is FM filter 2's own width, so only the filter changes, and neither M nor
                 // m sends a 1A03 frame.
                 modeIs(5, 2, 0)(s);
                 noWidthSet(s);
             }},
        Case{"M FM of another width is refused", nothing, "M FM 12000", {"RPRT -9"}, unchanged},
        Case{"M PKTFM of another width is refused", nothing, "M PKTFM 2400", {"RPRT -9"}, unchanged},
        Case{"M of VFO B sets its filter only", nothing, "M VFOB CW 500", R0,
             [](Sim& s) {
                 // On VFO B only the mode and its filter are set; no width frame goes out for it.
                 EXPECT_EQ(s.unselectedMode(), 3);
                 noWidthSet(s);
             }}),
    RowName());

// Two clients: one selects VFO B and A in turn while the other sets each VFO by name. In
// one job against the radio's selection, every frequency ends on the VFO it was meant for.
TEST_F(ServerTest, TwoClientsRacingTheSelectionSetEachVfoByName)
{
    // One hundred rounds, each with its own pair of frequencies.
    constexpr int kRounds = 100;
    auto selector = client();
    auto setter = client();
    QByteArray selections;
    for (int i = 0; i < kRounds; ++i)
        selections += i % 2 ? "V VFOA\n" : "V VFOB\n";
    // All selections are sent at once without waiting, so they arrive while the setter's lines are
    // being answered.
    selector->send(selections);
    for (int i = 0; i < kRounds; ++i) {
        // A and B stay 100000 Hz apart and move 10 Hz each round. A value left from another round,
        // or one written to the wrong VFO, therefore fails the checks below.
        const qint64 a = 7000000 + 10 * i;
        const qint64 b = 7100000 + 10 * i;
        // Each pair of named sets must succeed whatever selection the other client made in
        // between.
        ASSERT_EQ(setter->ask(QStringLiteral("F VFOA %1 F VFOB %2").arg(a).arg(b).toLatin1(), 2),
                  (QStringList{"RPRT 0", "RPRT 0"}))
            << "round " << i;
        // vfoFrequencyHz(false) reads VFO A and true reads VFO B, as the unknown-selection row
        // uses it.
        EXPECT_EQ(sim->vfoFrequencyHz(false), a) << "round " << i;
        EXPECT_EQ(sim->vfoFrequencyHz(true), b) << "round " << i;
    }
    // The selector's hundred answers are read after the rounds, and each must be R0.
    EXPECT_EQ(selector->lines(kRounds, 30000).count(QStringLiteral("RPRT 0")), kRounds);
    // v tells the selection the radio made last.
    EXPECT_EQ(setter->ask("v", 1), QStringList{sim->vfoBSelected() ? "VFOB" : "VFOA"});
}

}  // namespace
}  // namespace civtest
