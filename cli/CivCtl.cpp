// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CivCtl.h"

#include "link/CIVPort.h"
#include "rig/MeterScale.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Rtl.h"
#include "platform/rtl/Version.h"
#include "platform/serial/SerialLine.h"
#include "cli/StoppableSerialLine.h"
#include "cli/TracingSerialLine.h"

#include <QCommandLineParser>

#include <cmath>

namespace civctl {
namespace {

// A failure the operator caused, reported with exit status 2.
struct UsageError {
    QString message;
};

QString bandCode(const QString& band)
{
    bool ok = false;
    const int n = band.toInt(&ok);
    if (!rtl::IsDecimal(band) || band.size() > 2 || !ok || n < 1 || n > 11)
        throw UsageError{QStringLiteral("Band must be a band code from 01 to 11: '%1'").arg(band)};
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString frequencyText(const QString& freq)
{
    try {
        return TQVCIVPort::OperatorFreqText(freq);
    } catch (const Exception& e) {
        throw UsageError{e.Message};
    }
}

// A frame in hex: pairs of hex digits. Says which character is wrong.
QString frameText(const QString& hex)
{
    for (qsizetype i = 0; i < hex.size(); ++i)
        if (!QStringLiteral("0123456789abcdefABCDEF").contains(hex[i]))
            throw UsageError{QStringLiteral("'%1' is not a frame in hex: character %2, '%3', is not a hex digit")
                                 .arg(hex)
                                 .arg(i + 1)
                                 .arg(hex[i])};
    if (hex.isEmpty() || hex.size() % 2 != 0)
        throw UsageError{QStringLiteral("'%1' is not a frame in hex: it needs whole bytes, two digits each").arg(hex)};
    return hex;
}

int replyLength(const QString& length)
{
    bool ok = false;
    const int n = length.toInt(&ok);
    if (!rtl::IsDecimal(length) || !ok || n > TQVCIVPort::kBufferSize)
        throw UsageError{
            QStringLiteral("Reply length must be 0 to %1 bytes: '%2'").arg(TQVCIVPort::kBufferSize).arg(length)};
    return n;
}

// A mode text the transceiver has: its modes are 00 to 08 but for 06, its filters 01 to 03.
// Checked here, as the transceiver may take another code all the same and a band register
// would keep it.
QString modeText(const QString& mode, bool filterRequired)
{
    if (!rtl::IsDecimal(mode) || (mode.size() != 2 && mode.size() != 4) || (filterRequired && mode.size() != 4))
        throw UsageError{filterRequired
                             ? QStringLiteral("Mode must be four digits, mode and filter: '%1'").arg(mode)
                             : QStringLiteral("Mode must be two digits, or four with the filter: '%1'").arg(mode)};
    const int code = mode.left(2).toInt();
    if (code > 8 || code == 6)
        throw UsageError{QStringLiteral("Mode %1 in '%2' is not one the transceiver has (00 to 05, 07 or 08)")
                             .arg(mode.left(2), mode)};
    const int filter = mode.size() == 4 ? mode.mid(2).toInt() : 1;
    if (filter < 1 || filter > 3)
        throw UsageError{
            QStringLiteral("Filter %1 in '%2' is not one the transceiver has (01 to 03)").arg(mode.mid(2), mode)};
    return mode;
}

QString powerText(const QString& level)
{
    bool ok = false;
    const int n = level.toInt(&ok);
    if (!rtl::IsDecimal(level) || level.size() > 4 || !ok || n > 255)
        throw UsageError{QStringLiteral("Power level must be 0 to 255: '%1'").arg(level)};
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

// Hertz as digits (14074250), or the display form (14.074.25), which cannot be taken
// for hertz by mistake.
qint64 hertzText(const QString& freq, bool displayFormToo)
{
    const QString expected = displayFormToo ? QStringLiteral("in hertz (14074250) or as shown (14.074.25)")
                                            : QStringLiteral("in hertz (14074250)");
    qint64 hz = -1;
    if (rtl::IsDecimal(freq) && freq.size() <= 10) {
        hz = freq.toLongLong();
    } else if (displayFormToo && freq.contains(u'.')) {
        try {
            hz = TQVCIVPort::OperatorFreqText(freq).toLongLong() * 10;
        } catch (const Exception&) {
            hz = -1;
        }
    }
    if (hz < 0 || hz > TQVCIVPort::kMaxFrequencyHz)
        throw UsageError{QStringLiteral("'%1' is not a frequency: give it %2, 0 to %3 Hz")
                             .arg(freq, expected)
                             .arg(TQVCIVPort::kMaxFrequencyHz)};
    return hz;
}

// "on" or "off"; `usage` goes into the message.
bool onOff(const QString& word, const QString& usage)
{
    if (word == u"on")
        return true;
    if (word == u"off")
        return false;
    throw UsageError{QStringLiteral("'%1' is neither on nor off: Usage: civctl %2").arg(word, usage)};
}

int keyerSpeed(const QString& wpm)
{
    bool ok = false;
    const int n = wpm.toInt(&ok);
    if (!rtl::IsDecimal(wpm) || wpm.size() > 2 || !ok || n < TQVCIVPort::kMinKeyerWpm || n > TQVCIVPort::kMaxKeyerWpm)
        throw UsageError{QStringLiteral("Keyer speed must be %1 to %2 words a minute: '%3'")
                             .arg(TQVCIVPort::kMinKeyerWpm)
                             .arg(TQVCIVPort::kMaxKeyerWpm)
                             .arg(wpm)};
    return n;
}

// The words after the command, as one text for the keyer.
QString cwText(const QStringList& args)
{
    if (args.size() < 2)
        throw UsageError{QStringLiteral("Usage: civctl cw TEXT")};
    const QString text = args.mid(1).join(u' ');
    if (!TQVCIVPort::IsCWText(text))
        throw UsageError{QStringLiteral("'%1' cannot be sent in CW: letters, digits, space and / ? . , - = + ' ( ) "
                                        ": \" @ only")
                             .arg(text)};
    return text;
}

void needArgs(const QStringList& args, int count, const QString& usage)
{
    if (args.size() != count + 1)
        throw UsageError{QStringLiteral("Usage: civctl %1").arg(usage)};
}

struct Session {
    TQVCIVPort& port;
    QTextStream& out;
    QTextStream& err;

    int fail(const QString& message)
    {
        err << message << Qt::endl;
        return NoAnswer;
    }

    // Why no answer came, when the transceiver did not refuse.
    QString lostReply() const
    {
        return port.LastReplyUnclear() ? QStringLiteral("the reply was broken off on the bus or came late")
                                       : QStringLiteral("no valid reply came in time");
    }

    // Why a read gave nothing: the port went away, the transceiver refused, or no answer.
    int noReply()
    {
        if (!port.Line().isOpen())
            return fail(QStringLiteral("The port went away (hung up): %1").arg(port.DeviceName()));
        if (port.LastReplyRefused())
            return fail(QStringLiteral("The transceiver refused the command"));
        if (port.LastReplyUnclear())
            return fail(QStringLiteral("No valid reply from the transceiver: %1").arg(lostReply()));
        return fail(QStringLiteral("No valid reply from the transceiver"));
    }
};

int readFrequency(Session& s)
{
    const QString f = s.port.GetFrequency();
    if (f == u"Error")
        return s.noReply();
    if (!rtl::IsDecimal(f))
        return s.fail(QStringLiteral("Unexpected reply from the transceiver: %1").arg(s.port.RxBufferToString()));
    s.out << TQVCIVPort::FormatFreqStr(f) << Qt::endl;
    return Ok;
}

// A read's text, or status 1 when it came back empty.
int printRead(Session& s, const QString& text)
{
    if (text.isEmpty())
        return s.noReply();
    s.out << text << Qt::endl;
    return Ok;
}

// A set not accepted: only a refusal says it was not done. With no answer (silence, or
// a reply lost in a collision or come late) the transceiver may have done it all the same.
int setResult(Session& s, bool accepted, const QString& refused, const QString& change)
{
    if (accepted)
        return Ok;
    if (!s.port.Line().isOpen())
        return s.noReply();
    if (s.port.LastReplyRefused())
        return s.fail(refused);
    return s.fail(QStringLiteral("%1 not confirmed: %2; the transceiver may have done it").arg(change, s.lostReply()));
}

int freqCommand(Session& s, const QStringList& args)
{
    if (args.size() == 1)
        return readFrequency(s);
    needArgs(args, 1, QStringLiteral("freq [FREQ]"));
    return setResult(s, s.port.SetFrequency(frequencyText(args[1])), QStringLiteral("Frequency Did not Update"),
                     QStringLiteral("Frequency change"));
}

int modeCommand(Session& s, const QStringList& args)
{
    if (args.size() == 1)
        return printRead(s, s.port.GetCurrentMode());
    needArgs(args, 1, QStringLiteral("mode [MODE]"));
    return setResult(s, s.port.SetCurrentMode(modeText(args[1], false)), QStringLiteral("Mode did not set"),
                     QStringLiteral("Mode change"));
}

int powerCommand(Session& s, const QStringList& args)
{
    if (args.size() == 1)
        return printRead(s, s.port.GetPowerSetting());
    needArgs(args, 1, QStringLiteral("power [LEVEL]"));
    return setResult(s, s.port.SetPower(powerText(args[1])), QStringLiteral("Power did not set"),
                     QStringLiteral("Power change"));
}

int smeterCommand(Session& s, const QStringList& args)
{
    needArgs(args, 0, QStringLiteral("smeter"));
    const int v = s.port.ReadSMeter();
    if (s.port.GetRxBufferCount() == 0)
        return s.noReply();
    s.out << v << Qt::endl;
    return Ok;
}

int onCommand(Session& s, const QStringList& args)
{
    needArgs(args, 0, QStringLiteral("on"));
    return setResult(s, s.port.RigON(), QStringLiteral("The transceiver did not switch on"),
                     QStringLiteral("Switching on"));
}

int offCommand(Session& s, const QStringList& args)
{
    needArgs(args, 0, QStringLiteral("off"));
    return setResult(s, s.port.RigOFF(), QStringLiteral("The transceiver did not switch off"),
                     QStringLiteral("Switching off"));
}

int bandCommand(Session& s, const QStringList& args)
{
    needArgs(args, 1, QStringLiteral("band BAND"));
    return setResult(s, s.port.ChangeBand(bandCode(args[1]), QStringLiteral("01")),
                     QStringLiteral("Band did not change"), QStringLiteral("Band change"));
}

int storeCommand(Session& s, const QStringList& args)
{
    needArgs(args, 3, QStringLiteral("store BAND FREQ MODE"));
    const QString band = bandCode(args[1]);
    const QString freq = frequencyText(args[2]);
    const QString mode = modeText(args[3], true);
    return setResult(s, s.port.UpdateBandStack(band, QStringLiteral("01"), freq, mode),
                     QStringLiteral("Band register not updated"), QStringLiteral("Band register update"));
}

// A read that gave its failure value: no answer, or an answer that is no such value.
int readFailed(Session& s)
{
    if (!s.port.Line().isOpen() || s.port.GetRxBufferCount() == 0)
        return s.noReply();
    return s.fail(QStringLiteral("Unexpected reply from the transceiver: %1").arg(s.port.RxBufferToString()));
}

int hzCommand(Session& s, const QStringList& args)
{
    if (args.size() == 1) {
        const qint64 hz = s.port.GetFrequencyHz();
        if (hz < 0)
            return readFailed(s);
        s.out << hz << Qt::endl;
        return Ok;
    }
    needArgs(args, 1, QStringLiteral("hz [HZ]"));
    return setResult(s, s.port.SetFrequencyHz(hertzText(args[1], false)), QStringLiteral("Frequency Did not Update"),
                     QStringLiteral("Frequency change"));
}

// The S-meter as S units up to S9, above it in dB over S9.
QString sMeterText(int level)
{
    const long db = std::lround(meter::SMeterDb(level));
    if (db <= 0)
        return QStringLiteral("S%1").arg(std::lround(meter::SUnits(level)));
    return QStringLiteral("S9+%1 dB").arg(db);
}

int metersCommand(Session& s, const QStringList& args)
{
    needArgs(args, 0, QStringLiteral("meters"));
    struct Meter {
        const char* name;
        int (TQVCIVPort::*read)();
        QString (*text)(int level);
    };
    static const Meter kMeters[] = {
        {"S", &TQVCIVPort::ReadSMeterLevel, sMeterText},
        {"Po", &TQVCIVPort::ReadPoMeter,
         [](int level) { return QStringLiteral("%1 %").arg(std::lround(meter::PoPercent(level))); }},
        {"SWR", &TQVCIVPort::ReadSWRMeter, [](int level) { return QString::number(meter::SwrRatio(level), 'f', 1); }},
        {"ALC", &TQVCIVPort::ReadALCMeter,
         [](int level) { return QString::number(meter::AlcFraction(level), 'f', 2); }},
    };
    for (const Meter& m : kMeters) {
        const int level = (s.port.*m.read)();
        if (level < 0)
            return readFailed(s);
        s.out << m.name << ": " << m.text(level) << Qt::endl;
    }
    return Ok;
}

int splitCommand(Session& s, const QStringList& args)
{
    if (args.size() == 1) {
        const int split = s.port.GetSplit();
        if (split < 0)
            return readFailed(s);
        s.out << (split ? "on" : "off") << Qt::endl;
        return Ok;
    }
    needArgs(args, 1, QStringLiteral("split [on|off]"));
    return setResult(s, s.port.SetSplit(onOff(args[1], QStringLiteral("split [on|off]"))),
                     QStringLiteral("Split did not set"), QStringLiteral("Split change"));
}

int vfoCommand(Session& s, const QStringList& args)
{
    if (args.size() == 1) {
        for (const bool unselected : {false, true}) {
            const qint64 hz = s.port.GetVFOFrequencyHz(unselected);
            if (hz < 0)
                return readFailed(s);
            const QString mode = s.port.GetVFOMode(unselected);
            if (mode.isEmpty())
                return readFailed(s);
            s.out << (unselected ? "unselected: " : "selected: ") << hz << " Hz " << mode << Qt::endl;
        }
        return Ok;
    }
    needArgs(args, 1, QStringLiteral("vfo [a|b|swap]"));
    const QString& which = args[1];
    bool done = false;
    if (which == u"a")
        done = s.port.SelectVFOA();
    else if (which == u"b")
        done = s.port.SelectVFOB();
    else
        done = s.port.SwapVFO();
    return setResult(s, done, QStringLiteral("VFO did not change"), QStringLiteral("VFO change"));
}

int txfreqCommand(Session& s, const QStringList& args)
{
    if (args.size() == 1) {
        const qint64 hz = s.port.GetVFOFrequencyHz(true);
        if (hz < 0)
            return readFailed(s);
        s.out << hz << Qt::endl;
        return Ok;
    }
    needArgs(args, 1, QStringLiteral("txfreq [FREQ]"));
    return setResult(s, s.port.SetVFOFrequencyHz(true, hertzText(args[1], true)),
                     QStringLiteral("Frequency of the unselected VFO did not set"),
                     QStringLiteral("Frequency change of the unselected VFO"));
}

int dataCommand(Session& s, const QStringList& args)
{
    if (args.size() == 1) {
        const QString data = s.port.GetDataMode();
        if (data.size() != 4)
            return readFailed(s);
        s.out << (data.startsWith(QStringLiteral("00")) ? "off" : "on") << Qt::endl;
        return Ok;
    }
    needArgs(args, 1, QStringLiteral("data [on|off]"));
    QString setting = QStringLiteral("0000");
    if (onOff(args[1], QStringLiteral("data [on|off]"))) {
        // On with the filter in use, which the data mode would otherwise change.
        const QString mode = s.port.GetCurrentMode();
        if (mode.size() != 4)
            return mode.isEmpty() ? s.noReply() : readFailed(s);
        setting = QStringLiteral("01") + mode.mid(2);
    }
    return setResult(s, s.port.SetDataMode(setting), QStringLiteral("Data mode did not set"),
                     QStringLiteral("Data mode change"));
}

int cwCommand(Session& s, const QStringList& args)
{
    return setResult(s, s.port.SendCW(cwText(args)), QStringLiteral("The transceiver did not take the CW text"),
                     QStringLiteral("CW text"));
}

int wpmCommand(Session& s, const QStringList& args)
{
    if (args.size() == 1) {
        const int wpm = s.port.GetKeyerSpeed();
        if (wpm < 0)
            return readFailed(s);
        s.out << wpm << Qt::endl;
        return Ok;
    }
    needArgs(args, 1, QStringLiteral("wpm [N]"));
    return setResult(s, s.port.SetKeyerSpeed(keyerSpeed(args[1])), QStringLiteral("Keyer speed did not set"),
                     QStringLiteral("Keyer speed change"));
}

int sendCommand(Session& s, const QStringList& args)
{
    needArgs(args, 2, QStringLiteral("send HEX LENGTH"));
    const int length = replyLength(args[2]);
    if (!s.port.SendReceive(frameText(args[1]), length))
        return s.noReply();
    if (length > 0)
        s.out << s.port.RxBufferToString() << Qt::endl;
    return Ok;
}

// What each command's arguments must be, checked before any port is opened.
void checkFreq(const QStringList& args)
{
    if (args.size() != 1) {
        needArgs(args, 1, QStringLiteral("freq [FREQ]"));
        frequencyText(args[1]);
    }
}
void checkMode(const QStringList& args)
{
    if (args.size() != 1) {
        needArgs(args, 1, QStringLiteral("mode [MODE]"));
        modeText(args[1], false);
    }
}
void checkPower(const QStringList& args)
{
    if (args.size() != 1) {
        needArgs(args, 1, QStringLiteral("power [LEVEL]"));
        powerText(args[1]);
    }
}
void checkSmeter(const QStringList& args)
{
    needArgs(args, 0, QStringLiteral("smeter"));
}
void checkOn(const QStringList& args)
{
    needArgs(args, 0, QStringLiteral("on"));
}
void checkOff(const QStringList& args)
{
    needArgs(args, 0, QStringLiteral("off"));
}
void checkBand(const QStringList& args)
{
    needArgs(args, 1, QStringLiteral("band BAND"));
    bandCode(args[1]);
}
void checkStore(const QStringList& args)
{
    needArgs(args, 3, QStringLiteral("store BAND FREQ MODE"));
    bandCode(args[1]);
    frequencyText(args[2]);
    modeText(args[3], true);
}
void checkSend(const QStringList& args)
{
    needArgs(args, 2, QStringLiteral("send HEX LENGTH"));
    frameText(args[1]);
    replyLength(args[2]);
}
void checkHz(const QStringList& args)
{
    if (args.size() != 1) {
        needArgs(args, 1, QStringLiteral("hz [HZ]"));
        hertzText(args[1], false);
    }
}
void checkMeters(const QStringList& args)
{
    needArgs(args, 0, QStringLiteral("meters"));
}
void checkSplit(const QStringList& args)
{
    if (args.size() != 1) {
        needArgs(args, 1, QStringLiteral("split [on|off]"));
        onOff(args[1], QStringLiteral("split [on|off]"));
    }
}
void checkVfo(const QStringList& args)
{
    if (args.size() != 1) {
        needArgs(args, 1, QStringLiteral("vfo [a|b|swap]"));
        if (args[1] != u"a" && args[1] != u"b" && args[1] != u"swap")
            throw UsageError{QStringLiteral("'%1' is not a, b or swap: Usage: civctl vfo [a|b|swap]").arg(args[1])};
    }
}
void checkTxfreq(const QStringList& args)
{
    if (args.size() != 1) {
        needArgs(args, 1, QStringLiteral("txfreq [FREQ]"));
        hertzText(args[1], true);
    }
}
void checkData(const QStringList& args)
{
    if (args.size() != 1) {
        needArgs(args, 1, QStringLiteral("data [on|off]"));
        onOff(args[1], QStringLiteral("data [on|off]"));
    }
}
void checkCw(const QStringList& args)
{
    cwText(args);
}
void checkWpm(const QStringList& args)
{
    if (args.size() != 1) {
        needArgs(args, 1, QStringLiteral("wpm [N]"));
        keyerSpeed(args[1]);
    }
}
void checkPorts(const QStringList& args)
{
    needArgs(args, 0, QStringLiteral("ports"));
}

// The one list of commands: dispatch, the port check and the help text all read it.
struct Command {
    const char* name;
    const char* synopsis;                      // as the help shows it
    const char* help;                          // further lines start with a new line
    int (*run)(Session&, const QStringList&);  // null: needs no port (handled in Run)
    void (*check)(const QStringList&);         // raises UsageError for bad arguments
};

const Command kCommands[] = {
    {"ports", "ports", "the serial ports the system knows, one a line", nullptr, checkPorts},
    {"freq", "freq [FREQ]",
     "read the frequency (display form, 14.074.00), or set it\n"
     "(display form or tens of hertz: 14.074.00 or 1407400)",
     freqCommand, checkFreq},
    {"mode", "mode [MODE]",
     "read the mode text (mode and filter, 0101), or set it (01 or 0101;\n"
     "modes 00 to 05, 07, 08; filters 01 to 03)",
     modeCommand, checkMode},
    {"power", "power [LEVEL]", "read the power text (0000 to 0255), or set a level 0 to 255", powerCommand, checkPower},
    {"smeter", "smeter", "read the signal meter", smeterCommand, checkSmeter},
    {"on", "on | off", "switch the transceiver on or off", onCommand, checkOn},
    {"off", nullptr, nullptr, offCommand, checkOff},
    {"band", "band BAND", "recall band stacking register 01 of band BAND (01 to 11)", bandCommand, checkBand},
    {"store", "store BAND FREQ MODE", "update register 01 of band BAND with FREQ and MODE (four digits)", storeCommand,
     checkStore},
    {"hz", "hz [HZ]",
     "read the frequency in hertz (14074250), or set it in hertz,\n"
     "all ten digits",
     hzCommand, checkHz},
    {"meters", "meters",
     "read the meters, one a line: S in S units up to S9 (S: S7)\n"
     "and in dB over S9 above it (S: S9+12 dB); Po in per cent of\n"
     "full power (Po: 48 %); SWR as a ratio (SWR: 1.5); ALC as the\n"
     "part of its zone used, 0 to 1 (ALC: 0.25); Po, SWR and ALC\n"
     "read 0 while receiving",
     metersCommand, checkMeters},
    {"split", "split [on|off]", "read whether split is on (on or off), or switch it on or off", splitCommand,
     checkSplit},
    {"vfo", "vfo [a|b|swap]",
     "select VFO A or B, or swap them; alone, read the frequency in\n"
     "hertz and the mode text (mode, data mode, filter: 010001) of\n"
     "the selected and the unselected VFO, a line each",
     vfoCommand, checkVfo},
    {"txfreq", "txfreq [FREQ]",
     "read the frequency of the unselected VFO, which transmits in\n"
     "split, in hertz; or set it: in hertz (14074250) or as shown\n"
     "(14.074.25)",
     txfreqCommand, checkTxfreq},
    {"data", "data [on|off]",
     "read whether the data mode is on (on or off), or switch it on\n"
     "(with the filter in use) or off",
     dataCommand, checkData},
    {"cw", "cw TEXT",
     "send TEXT in CW (the words after cw, a blank between): letters,\n"
     "digits, space and / ? . , - = + ' ( ) : \" @",
     cwCommand, checkCw},
    {"wpm", "wpm [N]", "read the keyer speed in words a minute, or set it, 6 to 48", wpmCommand, checkWpm},
    {"send", "send HEX LENGTH",
     "one raw exchange: send the frame HEX, expect LENGTH bytes,\n"
     "print the reply as hex",
     sendCommand, checkSend},
    // Opens and reopens its port itself (see Serve), so it has no run of its own here.
    {"serve", "serve [--listen [HOST:]PORT] [--max-tx SECONDS] [--idle SECONDS] [--ptt-release client|timeout]",
     "the network rig-control server (default 127.0.0.1:4532);\n"
     "the transmitter is released after --max-tx SECONDS (default 180,\n"
     "0: never), when the server goes, and when the keying client goes\n"
     "(--ptt-release client, the default); with --ptt-release timeout\n"
     "it stays keyed after its client goes, until T 0 from any client\n"
     "or --max-tx, which then must not be 0;\n"
     "a client that sends no line for --idle SECONDS (default 300,\n"
     "0: never) is disconnected",
     nullptr, nullptr},
};

const Command* commandNamed(const QString& name)
{
    for (const Command& c : kCommands)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

QString commandsHelp()
{
    constexpr int kColumn = 26;
    QString text;
    for (const Command& c : kCommands) {
        if (!c.synopsis)
            continue;
        const QStringList lines = QString::fromLatin1(c.help).split(u'\n');
        const QString synopsis = QString::fromLatin1(c.synopsis);
        // A synopsis too long for its column gets a line of its own.
        if (synopsis.size() > kColumn - 2 - 1)
            text += QStringLiteral("  ") + synopsis + u'\n' + QString(kColumn, u' ') + lines.first() + u'\n';
        else
            text += QStringLiteral("  ") + synopsis.leftJustified(kColumn - 2 - 1) + u' ' + lines.first() + u'\n';
        for (qsizetype i = 1; i < lines.size(); ++i)
            text += QString(kColumn, u' ') + lines[i] + u'\n';
    }
    return text;
}

}  // namespace

QString OpenFailureCause(OpenFailure failure, const QString& systemText)
{
    switch (failure) {
    case OpenFailure::PermissionDenied:
        return QStringLiteral("permission denied; the user must be in the group that owns the port "
                              "(usually dialout: sudo usermod -aG dialout $USER, then log in again)");
    case OpenFailure::Busy: return QStringLiteral("busy; another program holds the port");
    case OpenFailure::NotFound: return QStringLiteral("no such device");
    case OpenFailure::NotSerial: return QStringLiteral("not a serial device");
    case OpenFailure::NameTooLong: return QStringLiteral("the name is too long");
    case OpenFailure::None:
    case OpenFailure::Other: break;
    }
    return systemText.isEmpty() ? QStringLiteral("the system refused to open it") : systemText;
}

QString HelpText()
{
    return QStringLiteral(
               "Usage: civctl [--port PATH] [--settings TEXT] [--trace] COMMAND [ARGS]\n"
               "\n"
               "Runs one command on the transceiver (at address 94 unless the settings name another)\n"
               "over a serial port.\n"
               "\n"
               "Options:\n"
               "  --port PATH       serial port to use, e.g. /dev/ttyUSB0 (default: the settings' port)\n"
               "  --settings TEXT   settings text: port;bits per second;data bits;parity;stop bits;read wait ms\n"
               "                    [;address], the address two hex digits 01 to DF, 94 when left out\n"
               "                    (default \"%1\")\n"
               "  --trace           write every frame sent and every reply read, as hex with a time stamp,\n"
               "                    to standard error\n"
               "  -h, --help        show this text\n"
               "  -v, --version     show the program's name and version\n"
               "\n"
               "Commands:\n")
               .arg(QLatin1String(TQVCIVPort::kDefaultSettings)) +
           commandsHelp() +
           QStringLiteral("\n"
                          "Exit status: 0 success; 1 the transceiver refused (\"did not ...\"), did not answer,\n"
                          "or did not confirm a set (\"not confirmed\": it may have been done; read it back);\n"
                          "2 bad usage, bad input, or a port that cannot be opened or set up.\n");
}

namespace {

// The options before the command, shared by Run and IsServe.
struct GlobalOptions {
    QCommandLineOption portOpt{QStringLiteral("port"), QString(), QStringLiteral("PATH")};
    QCommandLineOption settingsOpt{QStringLiteral("settings"), QString(), QStringLiteral("TEXT")};
    QCommandLineOption traceOpt{QStringLiteral("trace")};
    QCommandLineOption helpOpt{QStringList{QStringLiteral("h"), QStringLiteral("help")}};
    QCommandLineOption versionOpt{QStringList{QStringLiteral("v"), QStringLiteral("version")}};

    explicit GlobalOptions(QCommandLineParser& parser)
    {
        parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
        parser.addOptions({portOpt, settingsOpt, traceOpt, helpOpt, versionOpt});
    }
};

}  // namespace

bool IsServe(const QStringList& arguments)
{
    QCommandLineParser parser;
    const GlobalOptions o(parser);
    if (!parser.parse(QStringList{QStringLiteral("civctl")} + arguments) || parser.isSet(o.helpOpt) ||
        parser.isSet(o.versionOpt))
        return false;
    const QStringList args = parser.positionalArguments();
    return !args.isEmpty() && args.first() == u"serve";
}

int Run(const QStringList& arguments, QTextStream& out, QTextStream& err, const Environment& env)
{
    QCommandLineParser parser;
    const GlobalOptions o(parser);
    const QCommandLineOption& portOpt = o.portOpt;
    const QCommandLineOption& settingsOpt = o.settingsOpt;
    const QCommandLineOption& traceOpt = o.traceOpt;
    const QCommandLineOption& helpOpt = o.helpOpt;
    const QCommandLineOption& versionOpt = o.versionOpt;
    if (!parser.parse(QStringList{QStringLiteral("civctl")} + arguments)) {
        err << "civctl: " << parser.errorText() << Qt::endl << "Try 'civctl --help'." << Qt::endl;
        return BadUsage;
    }
    if (parser.isSet(helpOpt)) {
        out << HelpText();
        out.flush();
        return Ok;
    }
    if (parser.isSet(versionOpt)) {
        out << rtl::VersionLine(QStringLiteral("civctl")) << Qt::endl;
        return Ok;
    }
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty()) {
        err << "civctl: no command given" << Qt::endl << "Try 'civctl --help'." << Qt::endl;
        return BadUsage;
    }

    if (args.first() == u"serve")
        return Serve(args.mid(1),
                     parser.isSet(settingsOpt) ? parser.value(settingsOpt)
                                               : QString::fromLatin1(TQVCIVPort::kDefaultSettings),
                     parser.isSet(portOpt) ? parser.value(portOpt) : QString(), err, env);

    std::unique_ptr<ISerialLine> line = env.makeLine ? env.makeLine() : std::make_unique<SerialLine>();
    if (parser.isSet(traceOpt))
        line = std::make_unique<TracingSerialLine>(std::move(line), err);
    if (env.stopRequested)
        line = std::make_unique<StoppableSerialLine>(std::move(line), env.stopRequested);
    try {
        TQVCIVPort port(nullptr, std::move(line), env.registry);
        const QString& cmd = args.first();
        const Command* command = commandNamed(cmd);
        if (!command)
            throw UsageError{QStringLiteral("Unknown command '%1'").arg(cmd)};
        // Before the port opens: opening it pulses the modem lines.
        command->check(args);
        if (!command->run) {
            for (int i = 0; i < port.PortCount(); ++i)
                out << port.GetPort(i) << Qt::endl;
            return Ok;
        }
        port.SetupDefaults(parser.isSet(settingsOpt) ? parser.value(settingsOpt)
                                                     : QString::fromLatin1(TQVCIVPort::kDefaultSettings));
        const QString path = parser.isSet(portOpt) ? parser.value(portOpt) : port.DefaultComPort();
        if (!port.OpenComFile(path)) {
            err << "Com File Open Error: " << path << ": "
                << OpenFailureCause(port.Line().lastOpenFailure(), port.Line().lastErrorText()) << Qt::endl;
            return BadUsage;
        }
        if (!port.SetupSerialPort()) {
            err << "Serial Port Setup Error: " << path << Qt::endl;
            return BadUsage;
        }
        Session session{port, out, err};
        const int status = command->run(session, args);
        port.CloseComFile();
        return status;
    } catch (const UsageError& e) {
        err << "civctl: " << e.message << Qt::endl << "Try 'civctl --help'." << Qt::endl;
    } catch (const Exception& e) {
        err << e.Message << Qt::endl;
    } catch (const std::exception& e) {
        err << e.what() << Qt::endl;
    }
    return BadUsage;
}

}  // namespace civctl
