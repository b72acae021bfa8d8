// SPDX-License-Identifier: GPL-3.0-or-later
// Creation defaults, the port list, the settings text, opening and the line set-up.
#include "tests/link/ScriptedLinkFixture.h"
#include "tests/support/TestPrinters.h"

#include <algorithm>
#include <climits>

namespace civtest {
namespace {
using civtest::PrintTo;

// A new port starts at 9600 baud, 8 data bits, parity and stop bits 0 and a 25 ms read wait. It
// has no default port name, and its port count is the number of names GetPort lists below.
TEST_F(LinkTest, CreationDefaults)
{
    EXPECT_EQ(port->BaudRate(), 9600);
    EXPECT_EQ(port->ByteSize(), 8);
    EXPECT_EQ(port->Parity(), 0);
    EXPECT_EQ(port->StopBits(), 0);
    EXPECT_EQ(port->ReadWaitTime(), 25);
    EXPECT_EQ(port->DefaultComPort(), QString());
    EXPECT_EQ(port->PortCount(), 2);
    EXPECT_FALSE(port->IsOpen());
    EXPECT_EQ(port->DeviceName(), QString());
}

TEST_F(LinkTest, GetPortGivesTheRegistryNamesThenEndOfList)
{
    EXPECT_EQ(port->GetPort(0), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(port->GetPort(1), QStringLiteral("/dev/ttyS0"));
    // Any index at or past the count gives the text End of List, INT_MAX included, rather than an
    // error.
    EXPECT_EQ(port->GetPort(2), QStringLiteral("End of List"));
    EXPECT_EQ(port->GetPort(INT_MAX), QStringLiteral("End of List"));
    // Only a negative index throws. messageOf returns the message a call raised, and is empty when
    // it raised none.
    EXPECT_EQ(messageOf([&] { port->GetPort(-1); }), QStringLiteral("List index out of bounds (-1)"));
}

TEST(PortList, NoSerialPortsGivesCountZeroAndEndOfList)
{
    // Built by hand over an empty registry list, so index 0 is already past the end.
    TQVCIVPort p(nullptr, std::make_unique<FakeSerialLine>(), std::make_shared<ListPortRegistry>(QStringList{}));
    EXPECT_EQ(p.PortCount(), 0);
    EXPECT_EQ(p.GetPort(0), QStringLiteral("End of List"));
}

TEST_F(LinkTest, GetAvailablePortsLeavesNoDeviceOpenBehindAnInvalidHandle)
{
    openPort();
    // Listing the ports closes the device that was open, so both the port and the fake line report
    // closed.
    port->GetAvailablePorts();
    EXPECT_FALSE(port->IsOpen());
    EXPECT_FALSE(fake->isOpen());
}

// --- The settings text ---

struct Settings {
    std::string name;
    // One line of fields: port, bit rate, data bits, parity, stop bits and read wait, then an
    // optional address.
    QString text;
    QString port;
    int baud, byteSize, parity, stopBits, wait;
    QString error;  // "" when the whole text applies
};

class SetupDefaultsTest : public LinkTest, public ::testing::WithParamInterface<Settings> {};

TEST_P(SetupDefaultsTest, AppliesTheFieldsInOrder)
{
    const Settings& c = GetParam();
    // Every value is checked even when the text fails, to show how far it was applied.
    EXPECT_EQ(messageOf([&] { port->SetupDefaults(c.text); }), c.error);
    EXPECT_EQ(port->DefaultComPort(), c.port);
    EXPECT_EQ(port->BaudRate(), c.baud);
    EXPECT_EQ(port->ByteSize(), c.byteSize);
    EXPECT_EQ(port->Parity(), c.parity);
    EXPECT_EQ(port->StopBits(), c.stopBits);
    EXPECT_EQ(port->ReadWaitTime(), c.wait);
}

// Fields may end at a blank or tab as well as a semicolon. Quotes keep a blank inside a name, and
// numbers take $ or 0x for hex and a leading +, so $4B00 is 19200 and 0x19 is 25. In the error
// rows, the failing field and those after it keep their old values. 264 is refused rather than
// stored as 8, which is 264 modulo 256. A trailing delimiter makes an empty sixth field, not a
// missing one.
INSTANTIATE_TEST_SUITE_P(
    Texts, SetupDefaultsTest,
    ::testing::Values(
        Settings{"built in", QStringLiteral("COM3;9600;8;0;0;25"), QStringLiteral("COM3"), 9600, 8, 0, 0, 25, {}},
        Settings{
            "all six fields", QStringLiteral("COM5;19200;7;2;2;40"), QStringLiteral("COM5"), 19200, 7, 2, 2, 40, {}},
        Settings{"quoted name",
                 QStringLiteral("\"/dev/serial/by-id/usb-My Radio\";4800;8;0;0;25"),
                 QStringLiteral("/dev/serial/by-id/usb-My Radio"),
                 4800,
                 8,
                 0,
                 0,
                 25,
                 {}},
        Settings{
            "blanks end fields", QStringLiteral("COM3 9600\t8;0;0;25"), QStringLiteral("COM3"), 9600, 8, 0, 0, 25, {}},
        Settings{"hex and signs",
                 QStringLiteral("COM3;$4B00;0x8;+1;0;0x19"),
                 QStringLiteral("COM3"),
                 19200,
                 8,
                 1,
                 0,
                 25,
                 {}},
        Settings{"five data bits, mark parity",
                 QStringLiteral("COM3;300;5;3;1;0"),
                 QStringLiteral("COM3"),
                 300,
                 5,
                 3,
                 1,
                 0,
                 {}},
        Settings{"longest read wait",
                 QStringLiteral("COM3;2000000;8;4;2;1000"),
                 QStringLiteral("COM3"),
                 2000000,
                 8,
                 4,
                 2,
                 1000,
                 {}},
        Settings{"fields after the seventh ignored",
                 QStringLiteral("COM3;9600;8;0;0;25;94;junk;more"),
                 QStringLiteral("COM3"),
                 9600,
                 8,
                 0,
                 0,
                 25,
                 {}},
        // Errors: the fields before the bad one keep their new values.
        Settings{"not a number", QStringLiteral("COM5;fast;7;2;2;40"), QStringLiteral("COM5"), 9600, 8, 0, 0, 25,
                 QStringLiteral("'fast' is not a valid integer value")},
        Settings{"empty field", QStringLiteral("COM5;19200;;2;2;40"), QStringLiteral("COM5"), 19200, 8, 0, 0, 25,
                 QStringLiteral("'' is not a valid integer value")},
        Settings{"trailing delimiter gives an empty sixth field", QStringLiteral("COM5;19200;7;2;2;"),
                 QStringLiteral("COM5"), 19200, 7, 2, 2, 25, QStringLiteral("'' is not a valid integer value")},
        Settings{"decimal point", QStringLiteral("COM5;19200;7;2;2;2.5"), QStringLiteral("COM5"), 19200, 7, 2, 2, 25,
                 QStringLiteral("'2.5' is not a valid integer value")},
        Settings{"three fields", QStringLiteral("COM5;19200;7"), QStringLiteral("COM5"), 19200, 7, 0, 0, 25,
                 QStringLiteral("Settings text has no parity (field 4 of 6)")},
        Settings{"five fields", QStringLiteral("COM5;19200;7;2;2"), QStringLiteral("COM5"), 19200, 7, 2, 2, 25,
                 QStringLiteral("Settings text has no read wait (field 6 of 6)")},
        Settings{"empty text", QString(), QString(), 9600, 8, 0, 0, 25,
                 QStringLiteral("Settings text has no port (field 1 of 6)")},
        // Each field within what the line can do, named with its text when it is not.
        Settings{"negative wait", QStringLiteral("COM5;19200;7;2;2;-5"), QStringLiteral("COM5"), 19200, 7, 2, 2, 25,
                 QStringLiteral("Settings text: read wait '-5' out of range (0 to 1000 ms)")},
        Settings{"wait of 27 hours", QStringLiteral("COM5;19200;7;2;2;99999999"), QStringLiteral("COM5"), 19200, 7, 2,
                 2, 25, QStringLiteral("Settings text: read wait '99999999' out of range (0 to 1000 ms)")},
        Settings{"264 data bits", QStringLiteral("COM3;9600;264;0;0;25"), QStringLiteral("COM3"), 9600, 8, 0, 0, 25,
                 QStringLiteral("Settings text: data bits '264' out of range (5 to 8)")},
        Settings{"four data bits", QStringLiteral("COM3;9600;4;0;0;25"), QStringLiteral("COM3"), 9600, 8, 0, 0, 25,
                 QStringLiteral("Settings text: data bits '4' out of range (5 to 8)")},
        Settings{"parity 5", QStringLiteral("COM3;9600;8;5;0;25"), QStringLiteral("COM3"), 9600, 8, 0, 0, 25,
                 QStringLiteral("Settings text: parity '5' out of range (0 to 4)")},
        Settings{"negative parity", QStringLiteral("COM3;9600;8;-1;0;25"), QStringLiteral("COM3"), 9600, 8, 0, 0, 25,
                 QStringLiteral("Settings text: parity '-1' out of range (0 to 4)")},
        Settings{"stop bits 3", QStringLiteral("COM3;9600;8;0;3;25"), QStringLiteral("COM3"), 9600, 8, 0, 0, 25,
                 QStringLiteral("Settings text: stop bits '3' out of range (0 to 2)")},
        Settings{"rate the line lacks", QStringLiteral("COM3;9601;8;0;0;25"), QStringLiteral("COM3"), 9600, 8, 0, 0, 25,
                 QStringLiteral("Settings text: bit rate '9601' is not one the line supports (50 to 2000000, a "
                                "standard rate such as 9600)")},
        Settings{"rate zero", QStringLiteral("COM3;0;8;0;0;25"), QStringLiteral("COM3"), 9600, 8, 0, 0, 25,
                 QStringLiteral("Settings text: bit rate '0' is not one the line supports (50 to 2000000, a "
                                "standard rate such as 9600)")},
        // Every field's message says what it takes, a negative value too.
        Settings{"negative rate", QStringLiteral("COM3;-9600;8;0;0;25"), QStringLiteral("COM3"), 9600, 8, 0, 0, 25,
                 QStringLiteral("Settings text: bit rate '-9600' out of range (50 to 2000000, a standard rate such "
                                "as 9600)")},
        Settings{"rate past the fastest", QStringLiteral("COM3;4000000;8;0;0;25"), QStringLiteral("COM3"), 9600, 8, 0,
                 0, 25,
                 QStringLiteral("Settings text: bit rate '4000000' is not one the line supports (50 to 2000000, a "
                                "standard rate such as 9600)")},
        Settings{"negative data bits", QStringLiteral("COM3;9600;-8;0;0;25"), QStringLiteral("COM3"), 9600, 8, 0, 0, 25,
                 QStringLiteral("Settings text: data bits '-8' out of range (5 to 8)")},
        Settings{"negative stop bits", QStringLiteral("COM3;9600;8;0;-1;25"), QStringLiteral("COM3"), 9600, 8, 0, 0, 25,
                 QStringLiteral("Settings text: stop bits '-1' out of range (0 to 2)")}),
    RowName{});

// --- The transceiver's address: the optional seventh field ---

struct AddressCase {
    std::string name;
    QString text;
    int address;    // what the link then sends to
    QString error;  // "" when the whole text applies
};

class AddressFieldTest : public LinkTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(AddressFieldTest, IsTwoHexDigitsNamingOneDevice)
{
    const AddressCase& c = GetParam();
    // Starts elsewhere, so that a text without the field is seen to bring 94 back.
    port->SetupDefaults(QStringLiteral("COM3;9600;8;0;0;25;5A"));
    // Stops the row if the starting address did not take, since every later check compares against
    // 5A.
    ASSERT_EQ(port->RadioAddress(), 0x5A);
    EXPECT_EQ(messageOf([&] { port->SetupDefaults(c.text); }), c.error);
    // The static check without a port must give the very message SetupDefaults raised for the same
    // text.
    EXPECT_EQ(TQVCIVPort::SettingsError(c.text), c.error);
    // After an error the address stays at 5A: a bad address does not fall back to 94.
    EXPECT_EQ(port->RadioAddress(), c.address);
}

// The address must be exactly two hex digits, in either case, from 01 to DF. An absent or empty
// seventh field sets 94. 00, E0 and FE are two hex digits but out of range, and get a different
// message from text that is not two hex digits, such as one digit or a sign.
INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressFieldTest,
    ::testing::Values(
        AddressCase{"absent", QStringLiteral("COM3;9600;8;0;0;25"), 0x94, {}},
        AddressCase{"empty after a delimiter", QStringLiteral("COM3;9600;8;0;0;25;"), 0x94, {}},
        AddressCase{"98", QStringLiteral("COM3;9600;8;0;0;25;98"), 0x98, {}},
        AddressCase{"lower case", QStringLiteral("COM3;9600;8;0;0;25;a4"), 0xA4, {}},
        AddressCase{"lowest", QStringLiteral("COM3;9600;8;0;0;25;01"), 0x01, {}},
        AddressCase{"highest", QStringLiteral("COM3;9600;8;0;0;25;DF"), 0xDF, {}},
        // A bad address leaves the one before it.
        AddressCase{"the controller", QStringLiteral("COM3;9600;8;0;0;25;E0"), 0x5A,
                    QStringLiteral("Settings text: address 'E0' out of range (01 to DF; 00 is every device, E0 the "
                                   "controller)")},
        AddressCase{"every device", QStringLiteral("COM3;9600;8;0;0;25;00"), 0x5A,
                    QStringLiteral("Settings text: address '00' out of range (01 to DF; 00 is every device, E0 the "
                                   "controller)")},
        AddressCase{"above DF", QStringLiteral("COM3;9600;8;0;0;25;FE"), 0x5A,
                    QStringLiteral("Settings text: address 'FE' out of range (01 to DF; 00 is every device, E0 the "
                                   "controller)")},
        AddressCase{"not hex", QStringLiteral("COM3;9600;8;0;0;25;G1"), 0x5A,
                    QStringLiteral("Settings text: address 'G1' is not two hex digits (01 to DF)")},
        AddressCase{"four digits", QStringLiteral("COM3;9600;8;0;0;25;1234"), 0x5A,
                    QStringLiteral("Settings text: address '1234' is not two hex digits (01 to DF)")},
        AddressCase{"one digit", QStringLiteral("COM3;9600;8;0;0;25;9"), 0x5A,
                    QStringLiteral("Settings text: address '9' is not two hex digits (01 to DF)")},
        AddressCase{"a sign", QStringLiteral("COM3;9600;8;0;0;25;+9"), 0x5A,
                    QStringLiteral("Settings text: address '+9' is not two hex digits (01 to DF)")}),
    RowName{});

// The check without a port says what SetupDefaults would, for every field.
TEST(SettingsError, NamesTheFieldAsSetupDefaultsDoes)
{
    // The built-in settings text passes its own check.
    EXPECT_EQ(TQVCIVPort::SettingsError(QString::fromLatin1(TQVCIVPort::kDefaultSettings)), QString());
    EXPECT_EQ(TQVCIVPort::SettingsError(QStringLiteral("COM3;9600;8;0;0;5000")),
              QStringLiteral("Settings text: read wait '5000' out of range (0 to 1000 ms)"));
    EXPECT_EQ(TQVCIVPort::SettingsError(QStringLiteral("COM3;9601;8;0;0;25")),
              QStringLiteral("Settings text: bit rate '9601' is not one the line supports (50 to 2000000, a "
                             "standard rate such as 9600)"));
    // A short text is named by the first field it lacks, here the data bits, field 3 of 6.
    EXPECT_EQ(TQVCIVPort::SettingsError(QStringLiteral("COM3;9600")),
              QStringLiteral("Settings text has no data bits (field 3 of 6)"));
    EXPECT_EQ(TQVCIVPort::SettingsError(QString()), QStringLiteral("Settings text has no port (field 1 of 6)"));
}

TEST(BitRates, AreTheStandardRatesSlowestFirst)
{
    const QList<int> rates = TQVCIVPort::BitRates();
    EXPECT_EQ(rates.first(), 50);
    EXPECT_EQ(rates.last(), 2000000);
    EXPECT_TRUE(rates.contains(9600));
    EXPECT_TRUE(std::is_sorted(rates.begin(), rates.end()));
    // Every listed rate must pass the settings check, so the list holds only rates the settings
    // text accepts.
    for (int rate : rates)
        EXPECT_EQ(TQVCIVPort::SettingsError(QStringLiteral("COM3;%1;8;0;0;25").arg(rate)), QString()) << rate;
}

// Frames go to the address of the settings, and only that address's replies and
// broadcasts are taken.
TEST_F(LinkTest, FramesAndRepliesFollowTheAddress)
{
    // Address 98 comes from the seventh field, before the port is opened.
    port->SetupDefaults(QStringLiteral("COM3;9600;8;0;0;25;98"));
    openPort();
    std::vector<QString> broadcasts;
    port->setBroadcastObserver([&](quint8, const QString& text) { broadcasts.push_back(text); });
    // Three frames in one reply: a broadcast from 94 to 00, a broadcast from 98, and the answer to
    // E0 from 98. Only the broadcast from 98 reaches the observer, and the frequency comes from
    // 98's answer. The one write shows the request went to 98.
    fake->queueReply(QStringLiteral("FEFE0094000050071400FD") + QStringLiteral("FEFE0098000010124401FD") +
                     QStringLiteral("FEFEE098030040071400FD"));
    EXPECT_EQ(port->GetFrequency(), QStringLiteral("1407400"));
    EXPECT_EQ(fake->calls().filter(QStringLiteral("write ")), QStringList{QStringLiteral("write FEFE98E003FD")});
    EXPECT_EQ(broadcasts, std::vector<QString>{QStringLiteral("14412100")});

    // The transceiver at 94 answering is another device now: never taken.
    fake->clearCalls();
    // Each of the three tries gets a reply from 94, which is skipped as another device's. So three
    // writes go out and the result is the text Error.
    fake->queueReply(QStringLiteral("FEFEE094035035020700FD"));
    fake->queueReply(QStringLiteral("FEFEE094035035020700FD"));
    fake->queueReply(QStringLiteral("FEFEE094035035020700FD"));
    EXPECT_EQ(port->GetFrequency(), QStringLiteral("Error"));
    EXPECT_EQ(fake->calls().filter(QStringLiteral("write ")), QStringList(3, QStringLiteral("write FEFE98E003FD")));
}

// --- Opening ---

TEST_F(LinkTest, OpenComFilePassesTheNameUnchanged)
{
    // A long by-id path with dashes and underscores goes to open exactly as given.
    const QString name = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZP1E-if00-port0");
    EXPECT_TRUE(port->OpenComFile(name));
    EXPECT_TRUE(port->IsOpen());
    EXPECT_EQ(fake->calls(), QStringList{QStringLiteral("open ") + name});
    EXPECT_EQ(port->DeviceName(), name);
}

TEST_F(LinkTest, DeviceNamesUpToPathMaxAreKept)
{
    // One slash and PATH_MAX - 1 letters make exactly PATH_MAX characters, which is kept in full.
    const QString name = QStringLiteral("/") + QStringLiteral("d").repeated(PATH_MAX - 1);
    ASSERT_EQ(name.size(), PATH_MAX);
    port->OpenComFile(name);
    EXPECT_EQ(port->DeviceName(), name);
    EXPECT_EQ(fake->openedPath(), name);
}

TEST_F(LinkTest, ALongerNameOpensNothingAndLeavesNothingOpen)
{
    openPort();
    // One character over PATH_MAX is refused before any open call, and the port opened above is
    // closed as well.
    const QString name = QStringLiteral("/") + QStringLiteral("d").repeated(PATH_MAX);
    EXPECT_FALSE(port->OpenComFile(name));
    EXPECT_FALSE(port->IsOpen());
    EXPECT_FALSE(fake->isOpen());
    EXPECT_TRUE(fake->calls().filter(QStringLiteral("open ")).isEmpty());
}

TEST_F(LinkTest, AFailedOpenLeavesTheHandleInvalid)
{
    // The fake fails the open, so no device is held and a later request throws Communication is
    // not open.
    fake->failStep(FakeSerialLine::Step::Open);
    EXPECT_FALSE(port->OpenComFile(QStringLiteral("/dev/ttyUSB9")));
    EXPECT_FALSE(port->IsOpen());
    EXPECT_EQ(messageOf([&] { port->GetFrequency(); }), QStringLiteral("Communication is not open"));
}

TEST_F(LinkTest, CloseComFilePurgesClosesAndIsSafeTwice)
{
    openPort();
    port->CloseComFile();
    // Closing purges both directions and then closes.
    EXPECT_EQ(fake->calls(),
              (QStringList{QStringLiteral("purge tx"), QStringLiteral("purge rx"), QStringLiteral("close")}));
    EXPECT_FALSE(port->IsOpen());
    // A second close raises nothing, and a send after close throws rather than writing.
    EXPECT_EQ(messageOf([&] { port->CloseComFile(); }), QString());
    EXPECT_FALSE(port->IsOpen());
    EXPECT_EQ(messageOf([&] { port->SendReceive(QStringLiteral("FEFE94E003FD"), 11); }),
              QStringLiteral("Communication is not open"));
}

// --- Line set-up ---

DeviceControlBlock everythingSet()
{
    // Every field holds a value the set-up itself does not use. The applied state then shows which
    // fields SetupSerialPort rewrites and which it keeps.
    DeviceControlBlock d;
    d.length = 28;
    d.BaudRate = 115200;
    d.Flags = 0x7FFF;
    d.wReserved = 7;
    d.XonLim = 2048;
    d.XoffLim = 512;
    d.ByteSize = 7;
    d.Parity = 2;
    d.StopBits = 2;
    d.XonChar = 1;
    d.XoffChar = 2;
    d.ErrorChar = 63;
    d.EofChar = 26;
    d.EvtChar = 13;
    d.wReserved1 = 9;
    return d;
}

TEST_F(LinkTest, SetupSerialPortAppliesOnlyItsOwnSettings)
{
    openPort();
    fake->setDeviceState(everythingSet());
    ASSERT_TRUE(port->SetupSerialPort());
    // Queue sizes come first, then the current state is read, written back changed, and the
    // timeouts are set. SetupFailureTest counts calls in this order.
    EXPECT_EQ(fake->calls(), (QStringList{QStringLiteral("queues 1024 1024"), QStringLiteral("get state"),
                                          QStringLiteral("set state"), QStringLiteral("timeouts 0 0 1000 0 1000")}));
    const DeviceControlBlock& d = fake->appliedState();
    EXPECT_EQ(d.Flags, 0u);  // binary flag, parity check, flow control, DTR and RTS: all off
    EXPECT_EQ(d.dtrControl(), 0);
    EXPECT_EQ(d.rtsControl(), 0);
    // Length 28 is kept from the state that was read. The other listed fields take the values
    // shown rather than those in everythingSet: XonLim 512, XOffLim 768, XonChar 17, XOffChar 19,
    // and the rest 0.
    EXPECT_EQ(port->ListComLines(),
              (QStringList{QStringLiteral("Length 28"), QStringLiteral("Baud Rate 9600"), QStringLiteral("wReserved 0"),
                           QStringLiteral("XonLim 512"), QStringLiteral("XOffLim 768"), QStringLiteral("ByteSize 8"),
                           QStringLiteral("Parity 0"), QStringLiteral("StopBits 0"), QStringLiteral("XonChar 17"),
                           QStringLiteral("XOffChar 19"), QStringLiteral("ErrorChar 0"), QStringLiteral("EofChar 0"),
                           QStringLiteral("EvtChar 0"), QStringLiteral("wReserved1 0")}));
}

TEST_F(LinkTest, SetupSerialPortUsesTheSettingsText)
{
    // Settings given before opening reach the state SetupSerialPort writes, and the listing shows
    // the new rate as its second line.
    port->SetupDefaults(QStringLiteral("COM5;19200;7;2;2;40"));
    openPort();
    ASSERT_TRUE(port->SetupSerialPort());
    const DeviceControlBlock& d = fake->appliedState();
    EXPECT_EQ(d.BaudRate, 19200u);
    EXPECT_EQ(d.ByteSize, 7);
    EXPECT_EQ(d.Parity, 2);
    EXPECT_EQ(d.StopBits, 2);
    EXPECT_EQ(port->ListComLines().at(1), QStringLiteral("Baud Rate 19200"));
}

TEST_F(LinkTest, ListComBeforeAnySetupShowsZeros)
{
    // Before any set-up the listing still has its 14 lines, with Length and Baud Rate at 0.
    const QStringList lines = port->ListComLines();
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines.at(0), QStringLiteral("Length 0"));
    EXPECT_EQ(lines.at(1), QStringLiteral("Baud Rate 0"));
}

struct SetupStep {
    std::string name;
    FakeSerialLine::Step failing;
    int callsMade;  // calls up to and including the failing one
};

class SetupFailureTest : public LinkTest, public ::testing::WithParamInterface<SetupStep> {};

TEST_P(SetupFailureTest, StopsAtTheFailedStepAndKeepsThePortOpen)
{
    const SetupStep& c = GetParam();
    openPort();
    // Each row fails one step, and callsMade is that step's place in the order queues, get state,
    // set state, timeouts. No later step runs.
    fake->failStep(c.failing);
    EXPECT_FALSE(port->SetupSerialPort());
    EXPECT_EQ(fake->calls().size(), c.callsMade);
    // A failed set-up returns false but leaves the device open.
    EXPECT_TRUE(port->IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Steps, SetupFailureTest,
                         ::testing::Values(SetupStep{"queue sizes", FakeSerialLine::Step::QueueSizes, 1},
                                           SetupStep{"reading the state", FakeSerialLine::Step::GetState, 2},
                                           SetupStep{"applying the state", FakeSerialLine::Step::SetState, 3},
                                           SetupStep{"time outs", FakeSerialLine::Step::Timeouts, 4}),
                         RowName{});

TEST_F(LinkTest, SetupSerialPortWithNoPortOpenIsFalse)
{
    // With nothing open, the set-up returns false instead of throwing as GetFrequency does.
    EXPECT_FALSE(port->SetupSerialPort());
}

}  // namespace
}  // namespace civtest
