// SPDX-License-Identifier: GPL-3.0-or-later
// The real serial line on a pseudo-terminal, with a scripted peer on the master side:
// raw bytes in both directions, the line settings as applied, silence, short replies,
// echoes, hang-ups (no spinning afterwards, and a reopen), and names that are no port.
#include "link/CIVPort.h"
#include "platform/rtl/Exception.h"
#include "tests/support/PtyPeer.h"
#include "tests/platform/RecordingLine.h"
#include "platform/serial/SerialLine.h"
#include "tests/support/ProcessFigures.h"
#include "tests/support/TestHelpers.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <climits>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace civtest {
namespace {
using civtest::PrintTo;

const QByteArray kFreqRead = fromHex("FE FE 94 E0 03 FD");
const QByteArray kFreqReply = fromHex("FE FE E0 94 03 00 40 07 14 00 FD");
const QByteArray kFB = fromHex("FE FE E0 94 FB FD");

// Answers the frequency read with 14.074 MHz and everything else with FB.
QByteArray transceiver(const QByteArray& frame)
{
    return frame == kFreqRead ? kFreqReply : kFB;
}

// Counts the descriptor wake-ups Qt delivers.
class SocketActivations : public QObject {
public:
    SocketActivations() { QCoreApplication::instance()->installEventFilter(this); }
    ~SocketActivations() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::SockAct)
            ++count;
        return false;
    }
};

struct IdleCost {
    int wakeUps;
    double cpuMs;
};

// What an idle event loop costs over `ms`: a line that spins on a dead device is woken
// up hundreds of thousands of times a second and burns a whole core.
IdleCost idleCost(int ms)
{
    SocketActivations activations;
    const double before = CpuMilliseconds();
    runEventLoop(ms);
    return IdleCost{activations.count, CpuMilliseconds() - before};
}

class PtyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        peer = std::make_unique<PtyPeer>(transceiver);
        QString error;
        ASSERT_TRUE(peer->start(&error)) << error.toStdString();
        auto line = std::make_unique<RecordingLine>();
        rec = line.get();
        port =
            std::make_unique<TQVCIVPort>(nullptr, std::move(line), std::make_shared<ListPortRegistry>(QStringList{}));
    }

    void connect()
    {
        ASSERT_TRUE(port->OpenComFile(peer->linkPath())) << rec->lastErrorText().toStdString();
        ASSERT_TRUE(port->SetupSerialPort()) << rec->lastErrorText().toStdString();
        rec->calls.clear();
    }

    termios lineSettings()
    {
        termios tio{};
        EXPECT_EQ(::tcgetattr(static_cast<int>(rec->handle()), &tio), 0);
        return tio;
    }

    std::unique_ptr<PtyPeer> peer;
    RecordingLine* rec = nullptr;
    std::unique_ptr<TQVCIVPort> port;
};

TEST_F(PtyTest, AnExchangeGoesThroughTheLink)
{
    connect();
    EXPECT_EQ(port->GetFrequency(), QStringLiteral("1407400"));
    EXPECT_TRUE(port->SetCurrentMode(QStringLiteral("0301")));
    EXPECT_EQ(peer->frames(), (QList<QByteArray>{kFreqRead, fromHex("FE FE 94 E0 06 03 01 FD")}));
}

// Bytes a terminal left in cooked mode would act on: end of line, carriage return,
// XON/XOFF, interrupt, quit, suspend, end of file, erase, kill, literal next.
TEST_F(PtyTest, EveryByteValueCrossesTheLineUnchanged)
{
    const QByteArray payload = fromHex("0A 0D 11 13 03 1C 1A 04 7F 15 16 0F 12 17 00 FF 0D 0A");
    peer->setResponder([](const QByteArray& frame) {
        return fromHex("FE FE E0 94") + frame.mid(4, frame.size() - 5) + fromHex("FD");
    });
    connect();
    const QByteArray command = fromHex("FE FE 94 E0") + payload + fromHex("FD");
    const QByteArray reply = fromHex("FE FE E0 94") + payload + fromHex("FD");
    ASSERT_TRUE(port->SendReceive(toHex(command), static_cast<int>(reply.size())));
    EXPECT_EQ(peer->frames(), QList<QByteArray>{command});
    EXPECT_EQ(port->RxBufferToString(), toHex(reply));
}

// The word format on a real UART is checked without a device (LineSettingsTest); a
// pseudo-terminal keeps eight bits without parity whatever it is asked, so here only
// what it does keep is checked: stop bits, the parity kind, speed, flow and the raw line.
struct LineFormat {
    std::string name;
    QString settings;
    std::optional<tcflag_t> kept;  // PARODD | CMSPAR | CSTOPB bits; none: refused
    speed_t speed;
};

class LineFormatTest : public PtyTest, public ::testing::WithParamInterface<LineFormat> {};

TEST_P(LineFormatTest, IsAppliedOnARawLineWhateverTheStateBefore)
{
    const LineFormat& c = GetParam();
    // Set through the properties: what the line refuses must reach it, though a settings
    // text with such a field is refused before.
    const QStringList f = c.settings.split(u';');
    port->setBaudRate(f[1].toInt());
    port->setByteSize(f[2].toInt());
    port->setParity(f[3].toInt());
    port->setStopBits(f[4].toInt());
    ASSERT_TRUE(port->OpenComFile(peer->linkPath()));
    // Leave the device as a terminal program would: cooked, echoing, with flow control.
    termios messy = lineSettings();
    messy.c_iflag |= ICRNL | INLCR | IXON | IXOFF | IXANY | ISTRIP | INPCK | BRKINT;
    messy.c_oflag |= OPOST | ONLCR;
    messy.c_lflag |= ICANON | ECHO | ECHOE | ISIG | IEXTEN;
    messy.c_cflag |= CRTSCTS | PARODD | CSTOPB;
    messy.c_cc[VMIN] = 1;
    ASSERT_EQ(::tcsetattr(static_cast<int>(rec->handle()), TCSANOW, &messy), 0);

    ASSERT_EQ(port->SetupSerialPort(), c.kept.has_value());
    if (!c.kept)
        return;
    const termios tio = lineSettings();
    EXPECT_EQ(tio.c_cflag & (PARODD | CMSPAR | CSTOPB), *c.kept);
    EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | INPCK | BRKINT), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(tio.c_cc[VMIN], 0);
    EXPECT_EQ(tio.c_cc[VTIME], 0);
    EXPECT_EQ(::cfgetospeed(&tio), c.speed);

    // The line reads back the speed applied, and no flow control.
    DeviceControlBlock back;
    ASSERT_TRUE(rec->getState(back));
    EXPECT_EQ(back.BaudRate, port->AppliedDCB().BaudRate);
    EXPECT_EQ(back.Flags & ~unsigned(DeviceControlBlock::BinaryMode), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, LineFormatTest,
    ::testing::Values(
        LineFormat{"8N1 at 9600", QStringLiteral("x;9600;8;0;0;25"), tcflag_t(0), B9600},
        LineFormat{"7E1 at 19200", QStringLiteral("x;19200;7;2;0;25"), tcflag_t(0), B19200},
        LineFormat{"7O2 at 4800", QStringLiteral("x;4800;7;1;2;25"), tcflag_t(PARODD | CSTOPB), B4800},
        LineFormat{"8 mark 1 at 38400", QStringLiteral("x;38400;8;3;0;25"), tcflag_t(PARODD | CMSPAR), B38400},
        LineFormat{"8 space 2 at 115200", QStringLiteral("x;115200;8;4;2;25"), tcflag_t(CMSPAR | CSTOPB), B115200},
        LineFormat{"5 bits one and a half stop", QStringLiteral("x;1200;5;0;1;25"), tcflag_t(CSTOPB), B1200},
        LineFormat{"one and a half stop with 8 bits", QStringLiteral("x;9600;8;0;1;25"), std::nullopt, B0},
        LineFormat{"parity code 5", QStringLiteral("x;9600;8;5;0;25"), std::nullopt, B0},
        LineFormat{"zero bits per second", QStringLiteral("x;0;8;0;0;25"), std::nullopt, B0}),
    RowName{});

// A real three seconds: once.
TEST_F(PtyTest, ASilentPeerGetsThreeAttempts)
{
    peer->setResponder({});
    connect();
    EXPECT_EQ(port->GetFrequency(), QStringLiteral("Error"));
    EXPECT_EQ(peer->frames(), QList<QByteArray>(3, kFreqRead));
    EXPECT_EQ(rec->calls.filter(QStringLiteral("timed out")).size(), 3);
    EXPECT_TRUE(rec->isOpen());
}

TEST_F(PtyTest, AShortFaReplyIsTakenAtItsFd)
{
    peer->setResponder([](const QByteArray&) { return fromHex(QStringLiteral("FE FE E0 94 FA FD")); });
    connect();
    EXPECT_FALSE(port->SendReceive(toHex(kFreqRead), 11));
    EXPECT_TRUE(port->LastReplyRefused());
    EXPECT_EQ(port->RxByte(5), 0xFA);
    EXPECT_EQ(peer->frames().size(), 1);  // a refusal is an answer: no second attempt
    EXPECT_EQ(rec->calls.filter(QStringLiteral("read")), QStringList{QStringLiteral("read 6: complete, 6 bytes")});
}

TEST_F(PtyTest, AShortFbReplyToAReadIsNoAnswer)
{
    peer->setResponder([](const QByteArray&) { return kFB; });
    connect();
    EXPECT_FALSE(port->SendReceive(toHex(kFreqRead), 11));
    EXPECT_EQ(port->GetRxBufferCount(), 0);
    EXPECT_EQ(peer->frames().size(), 3);
}

TEST_F(PtyTest, AnEchoingPeerIsUnderstood)
{
    peer->setResponder([](const QByteArray& frame) { return frame + transceiver(frame); });
    connect();
    EXPECT_EQ(port->GetFrequency(), QStringLiteral("1407400"));
    EXPECT_EQ(peer->frames().size(), 1);
    // The echo, then the reply in two reads; no time-out waited out.
    EXPECT_EQ(rec->calls.filter(QStringLiteral("read")),
              (QStringList{QStringLiteral("read 6: complete, 6 bytes"), QStringLiteral("read 6: complete, 6 bytes"),
                           QStringLiteral("read 5: complete, 5 bytes")}));
}

TEST_F(PtyTest, TheReadEndsAsSoonAsTheBytesAreThere)
{
    connect();
    EXPECT_EQ(port->GetFrequency(), QStringLiteral("1407400"));
    EXPECT_EQ(rec->calls.filter(QStringLiteral("read")),
              (QStringList{QStringLiteral("read 6: complete, 6 bytes"), QStringLiteral("read 5: complete, 5 bytes")}));
}

TEST_F(PtyTest, AHangUpWhileIdleIsNoticedOnceAndTheLineComesBack)
{
    connect();
    ASSERT_EQ(port->GetFrequency(), QStringLiteral("1407400"));
    peer->hangUp();
    runEventLoop(100);
    EXPECT_TRUE(rec->inner().hungUp());
    EXPECT_FALSE(rec->isOpen());

    const IdleCost idle = idleCost(500);
    EXPECT_LT(idle.wakeUps, 20);
    EXPECT_LT(idle.cpuMs, 250.0);

    // Exchanges fail as failed exchanges do, at once: no attempt gets as far as a read.
    rec->calls.clear();
    EXPECT_EQ(port->GetFrequency(), QStringLiteral("Error"));
    EXPECT_EQ(port->GetCurrentMode(), QString());
    EXPECT_FALSE(port->SetPower(QStringLiteral("0128")));
    EXPECT_TRUE(rec->calls.filter(QStringLiteral("read")).isEmpty());
    EXPECT_TRUE(rec->calls.filter(QStringLiteral("sleep")).isEmpty());

    ASSERT_TRUE(peer->comeBack());
    port->CloseComFile();
    connect();
    EXPECT_EQ(port->GetFrequency(), QStringLiteral("1407400"));
}

TEST_F(PtyTest, AHangUpSeenFirstByAnExchangeFailsItAtOnce)
{
    connect();
    peer->hangUp();  // no event loop runs before the exchange
    EXPECT_EQ(port->GetFrequency(), QStringLiteral("Error"));
    EXPECT_TRUE(rec->inner().hungUp());
    EXPECT_TRUE(rec->calls.filter(QStringLiteral("read")).isEmpty());
    EXPECT_EQ(rec->calls.filter(QStringLiteral("write: failed")).size(), 3);
    const IdleCost idle = idleCost(300);
    EXPECT_LT(idle.wakeUps, 20);
}

TEST_F(PtyTest, AHangUpWhileWaitingForTheReplyEndsTheRead)
{
    connect();
    peer->hangUpOnNextFrame();
    EXPECT_EQ(port->GetFrequency(), QStringLiteral("Error"));
    EXPECT_EQ(rec->calls.filter(QStringLiteral("read")), QStringList{QStringLiteral("read 6: hung up, 0 bytes")});
    EXPECT_EQ(rec->calls.filter(QStringLiteral("write: failed")).size(), 2);

    const IdleCost idle = idleCost(300);
    EXPECT_LT(idle.wakeUps, 20);
    EXPECT_LT(idle.cpuMs, 150.0);

    ASSERT_TRUE(peer->comeBack());
    port->CloseComFile();
    connect();
    EXPECT_EQ(port->GetFrequency(), QStringLiteral("1407400"));
}

// A read wake-up that finds the input already taken (here by a purge that ran first in
// the same pass of the event loop) makes Qt report ResourceError on a healthy port.
TEST_F(PtyTest, AWakeUpThatFindsNothingDoesNotCloseAHealthyPort)
{
    connect();
    for (int round = 0; round < 3; ++round) {
        peer->send(fromHex("FE FE 00 94 00 00 40 07 14 00 FD"));  // unasked frame
        pollfd p{static_cast<int>(rec->handle()), POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 2000), 1);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { rec->purge(PurgeFlag::RxAbort | PurgeFlag::RxClear); },
            Qt::QueuedConnection);
        QCoreApplication::processEvents();
        runEventLoop(20);
        ASSERT_FALSE(rec->inner().hungUp()) << "round " << round;
        ASSERT_TRUE(rec->isOpen()) << "round " << round;
    }
    EXPECT_EQ(port->GetFrequency(), QStringLiteral("1407400"));
}

TEST_F(PtyTest, TheDeviceIsOpenedByOneOpenerOnly)
{
    connect();
    SerialLine second;
    EXPECT_FALSE(second.open(peer->slavePath()));
    EXPECT_EQ(second.lastOpenFailure(), OpenFailure::Busy);
    EXPECT_FALSE(second.open(peer->linkPath()));
    EXPECT_EQ(second.lastOpenFailure(), OpenFailure::Busy);
    port->CloseComFile();
    EXPECT_TRUE(second.open(peer->slavePath())) << second.lastErrorText().toStdString();
}

TEST_F(PtyTest, AnyPathTheSystemCanOpenWillDo)
{
    // A link nested deep enough that its path is close to the system's limit.
    QString dir = peer->directory();
    while (dir.size() < PATH_MAX - 300)
        dir += QLatin1Char('/') + QStringLiteral("d").repeated(200);
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString longPath = dir + QStringLiteral("/ttyDeep");
    ASSERT_EQ(::symlink(QFile::encodeName(peer->slavePath()).constData(), QFile::encodeName(longPath).constData()), 0);
    ASSERT_GT(longPath.size(), PATH_MAX - 300);

    ASSERT_TRUE(port->OpenComFile(longPath)) << rec->lastErrorText().toStdString();
    EXPECT_EQ(port->DeviceName(), longPath);
    ASSERT_TRUE(port->SetupSerialPort());
    EXPECT_EQ(port->GetFrequency(), QStringLiteral("1407400"));
}

struct BadName {
    std::string name;
    std::function<QString(PtyPeer&)> path;
    OpenFailure failure;
};

class BadNameTest : public PtyTest, public ::testing::WithParamInterface<BadName> {};

TEST_P(BadNameTest, OpensNothing)
{
    const BadName& c = GetParam();
    const QString path = c.path(*peer);
    EXPECT_FALSE(port->OpenComFile(path));
    EXPECT_FALSE(port->IsOpen());
    EXPECT_EQ(rec->lastOpenFailure(), c.failure) << rec->lastErrorText().toStdString();
    EXPECT_FALSE(rec->lastErrorText().isEmpty());
    EXPECT_EQ(messageOf([&] { port->SendReceive(toHex(kFreqRead), 11); }), QStringLiteral("Communication is not open"));
    EXPECT_FALSE(port->SetupSerialPort());
    EXPECT_TRUE(peer->frames().isEmpty());
}

QString makeFile(PtyPeer& p)
{
    const QString path = p.directory() + QStringLiteral("/plain-file");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("FEFEE094FBFD");
    return path;
}

QString makeDanglingLink(PtyPeer& p)
{
    const QString path = p.directory() + QStringLiteral("/dangling");
    ::symlink("/nonexistent-civ-target", QFile::encodeName(path).constData());
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    Names, BadNameTest,
    ::testing::Values(BadName{"does not exist", [](PtyPeer& p) { return p.directory() + QStringLiteral("/ttyNone"); },
                              OpenFailure::NotFound},
                      BadName{"dangling link", makeDanglingLink, OpenFailure::NotFound},
                      // Not looked up under /dev: the name is used as given.
                      BadName{"bare name", [](PtyPeer&) { return QStringLiteral("ttyS0"); }, OpenFailure::NotFound},
                      BadName{"COM3", [](PtyPeer&) { return QStringLiteral("COM3"); }, OpenFailure::NotFound},
                      BadName{"empty", [](PtyPeer&) { return QString(); }, OpenFailure::NotFound},
                      BadName{"regular file", makeFile, OpenFailure::NotSerial},
                      BadName{"directory", [](PtyPeer& p) { return p.directory(); }, OpenFailure::NotSerial},
                      BadName{"device that is no terminal", [](PtyPeer&) { return QStringLiteral("/dev/null"); },
                              OpenFailure::NotSerial},
                      BadName{"longer than the system allows",
                              [](PtyPeer&) { return QStringLiteral("/") + QStringLiteral("d").repeated(PATH_MAX - 1); },
                              OpenFailure::NameTooLong}),
    RowName{});

TEST_F(PtyTest, NoDescriptorIsLeftOpen)
{
    // Once, so that anything Qt opens the first time is open before counting.
    connect();
    port->CloseComFile();

    const int before = OpenDescriptorCount();
    {
        auto line = std::make_unique<RecordingLine>();
        TQVCIVPort other(nullptr, std::move(line), std::make_shared<ListPortRegistry>(QStringList{}));
        ASSERT_TRUE(other.OpenComFile(peer->linkPath()));
        ASSERT_TRUE(other.SetupSerialPort());
        EXPECT_EQ(other.GetFrequency(), QStringLiteral("1407400"));
        EXPECT_FALSE(other.OpenComFile(peer->directory()));
        EXPECT_FALSE(other.OpenComFile(makeFile(*peer)));
        EXPECT_FALSE(other.OpenComFile(QStringLiteral("/dev/null")));
        EXPECT_FALSE(other.OpenComFile(peer->directory() + QStringLiteral("/ttyNone")));
        ASSERT_TRUE(other.OpenComFile(peer->linkPath()));
        other.CloseComFile();
        other.CloseComFile();
        ASSERT_TRUE(other.OpenComFile(peer->linkPath()));
        // Destroyed while open.
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST_F(PtyTest, CloseComFileTwiceIsHarmless)
{
    connect();
    port->CloseComFile();
    EXPECT_EQ(messageOf([&] { port->CloseComFile(); }), QString());
    EXPECT_FALSE(port->IsOpen());
    EXPECT_EQ(messageOf([&] { port->GetFrequency(); }), QStringLiteral("Communication is not open"));
}

// The line's own read, against its deadline: fewer bytes than asked means the deadline
// passed, and says so.
struct ReadCase {
    std::string name;
    QByteArray sent;
    int asked;
    ReadOutcome outcome;
    int got;
};

class LineReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(LineReadTest, ReturnsWhatCameAndWhy)
{
    const ReadCase& c = GetParam();
    PtyPeer peer;
    ASSERT_TRUE(peer.start());
    SerialLine line;
    ASSERT_TRUE(line.open(peer.linkPath())) << line.lastErrorText().toStdString();
    DeviceControlBlock dcb;
    dcb.BaudRate = 9600;
    dcb.ByteSize = 8;
    ASSERT_TRUE(line.setState(dcb));
    ASSERT_TRUE(line.setTimeouts(CommTimeouts{0, 0, 200, 0, 200}));
    peer.send(c.sent);
    quint8 buffer[64] = {};
    int got = -1;
    EXPECT_EQ(line.read(buffer, c.asked, &got), c.outcome);
    EXPECT_EQ(got, c.got);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer), got), c.sent.left(got));
}

INSTANTIATE_TEST_SUITE_P(Reads, LineReadTest,
                         ::testing::Values(ReadCase{"exactly", kFreqReply, 11, ReadOutcome::Complete, 11},
                                           ReadCase{"more than asked", kFreqReply + kFB, 11, ReadOutcome::Complete, 11},
                                           ReadCase{"fewer than asked", kFB, 11, ReadOutcome::TimedOut, 6},
                                           ReadCase{"nothing", QByteArray(), 6, ReadOutcome::TimedOut, 0}),
                         RowName{});

TEST(LineClosed, EveryOperationFailsQuietly)
{
    SerialLine line;
    quint8 b[4];
    int n = -1;
    DeviceControlBlock dcb;
    EXPECT_FALSE(line.isOpen());
    EXPECT_EQ(line.handle(), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(line.write(b, 4, &n));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(line.read(b, 4, &n), ReadOutcome::NotOpen);
    EXPECT_FALSE(line.purge(PurgeFlag::TxAbort | PurgeFlag::TxClear));
    EXPECT_FALSE(line.flush());
    EXPECT_FALSE(line.getState(dcb));
    EXPECT_FALSE(line.setState(dcb));
    EXPECT_FALSE(line.setQueueSizes(1024, 1024));
    EXPECT_FALSE(line.setTimeouts(CommTimeouts{}));
    line.close();
    line.close();
}

}  // namespace
}  // namespace civtest
