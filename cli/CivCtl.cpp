// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CivCtl.h"
#include "cli/CivCtlMem.h"

#include "cli/CivCtlScope.h"

#include "cli/StoppableSerialLine.h"
#include "cli/TracingSerialLine.h"
#include "rig/MeterScale.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Rtl.h"
#include "platform/rtl/Version.h"
#include "platform/serial/SerialLine.h"
#include "radio/Radio.h"
#include "radio/RadioText.h"
#include "radio/TransmitGuard.h"
#include "rig/Capabilities.h"
#include "rig/MeterScale.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMutex>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <vector>

namespace civctl {
namespace {

// A failure the operator caused, reported with exit status 2.
struct UsageError {
    // Thrown by the argument checks and caught in Run. Run prints it after "civctl: " with a
    // pointer to --help, and the exit status is BadUsage.
    QString message;
};

QString twoDigits(int n)
{
    // Zero-padded to at least two decimal digits: 7 gives "07", while 123 stays "123".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Numbers as a list an operator reads: runs of three or more as "00 to 05", the last
// joined by `lastJoin` ("00 to 05, 07 or 08").
QString numberList(std::vector<int> numbers, QString (*text)(int), const QString& lastJoin)
{
    // Sorting first lets runs be found in one pass. For example, {8, 0, 1, 2, 3, 4, 5, 7} gives
    // the parts "00 to 05", "07" and "08". A pair such as 07, 08 is too short to be a run, so it
    // is listed number by number. A duplicate breaks a run and is listed twice.
    std::sort(numbers.begin(), numbers.end());
    QStringList parts;
    for (size_t i = 0; i < numbers.size();) {
        size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        if (j - i >= 2) {
            parts << text(numbers[i]) + QStringLiteral(" to ") + text(numbers[j]);
        } else {
            for (size_t k = i; k <= j; ++k)
                parts << text(numbers[k]);
        }
        i = j + 1;
    }
    // No parts gives an empty text. A single part gives that part alone, with no joining word.
    if (parts.size() < 2)
        return parts.join(QString());
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + lastJoin + last;
}

QString modeList(const QString& lastJoin = QStringLiteral(" or "))
{
    std::vector<int> codes;
    // The capabilities table's mode codes, printed as two uppercase hex digits: the same form
    // modeText reads them in. Error messages join the last one with " or "; the help joins it with
    // ", ".
    for (const rig::ModeRow& m : rig::Transceiver().modes)
        codes.push_back(m.code);
    return numberList(
        codes, [](int code) { return QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper(); }, lastJoin);
}

QString filterList()
{
    std::vector<int> filters;
    // Filters are numbered 1 up to the capabilities' count and shown as two digits, for example
    // "01 to 03".
    for (int f = 1; f <= rig::Transceiver().filters; ++f)
        filters.push_back(f);
    return numberList(filters, twoDigits, QStringLiteral(" or "));
}

QString bandCode(const QString& band)
{
    bool ok = false;
    const int n = band.toInt(&ok);
    // One or two digits, 1 to 11, and always returned as two digits: "3" gives "03". "011" is
    // refused for its length, even though its value is in range.
    if (!rtl::IsDecimal(band) || band.size() > 2 || !ok || n < 1 || n > 11)
        throw UsageError{QStringLiteral("Band must be a band code from 01 to 11: '%1'").arg(band)};
    return twoDigits(n);
}

QString frequencyText(const QString& freq)
{
    // Turns the converter's Exception into a UsageError. That way a bad frequency exits with
    // BadUsage and the --help hint, like every other argument error.
    try {
        return OperatorFrequency(freq);
    } catch (const Exception& e) {
        throw UsageError{e.Message};
    }
}

// A frame in hex: pairs of hex digits. Says which character is wrong.
QString frameText(const QString& hex)
{
    // The characters are checked before the length, so the message can name the first bad one,
    // counted from 1: "0G" names character 2, 'G'. The hex is returned as typed, without changing
    // its case.
    for (qsizetype i = 0; i < hex.size(); ++i)
        if (!QStringLiteral("0123456789abcdefABCDEF").contains(hex[i]))
            throw UsageError{QStringLiteral("'%1' is not a frame in hex: character %2, '%3', is not a hex digit")
                                 .arg(hex)
                                 .arg(i + 1)
                                 .arg(hex[i])};
    // Empty or odd-length frames are refused here, after the digits have passed.
    if (hex.isEmpty() || hex.size() % 2 != 0)
        throw UsageError{QStringLiteral("'%1' is not a frame in hex: it needs whole bytes, two digits each").arg(hex)};
    return hex;
}

int replyLength(const QString& length)
{
    bool ok = false;
    const int n = length.toInt(&ok);
    // The upper bound is kMaxFrameBytes; the lower limit rests on IsDecimal and on toInt
    // succeeding.
    if (!rtl::IsDecimal(length) || !ok || n > kMaxFrameBytes)
        throw UsageError{QStringLiteral("Reply length must be 0 to %1 bytes: '%2'").arg(kMaxFrameBytes).arg(length)};
    return n;
}

// A mode text the transceiver has: a mode and a filter of the capabilities table.
// Checked here, as the transceiver may take another code all the same and a band register
// would keep it.
QString modeText(const QString& mode, bool filterRequired)
{
    // Two or four characters, and four when the filter is required (store). The first two are read
    // as hex, so "0302" gives mode code 0x03 and filter 2. A two-character mode is checked with
    // filter 1.
    if (!rtl::IsDecimal(mode) || (mode.size() != 2 && mode.size() != 4) || (filterRequired && mode.size() != 4))
        throw UsageError{filterRequired
                             ? QStringLiteral("Mode must be four digits, mode and filter: '%1'").arg(mode)
                             : QStringLiteral("Mode must be two digits, or four with the filter: '%1'").arg(mode)};
    // The code goes out as the byte its two digits spell.
    const int code = mode.left(2).toInt(nullptr, 16);
    if (!rig::ModeByCode(static_cast<quint8>(code)))
        throw UsageError{
            QStringLiteral("Mode %1 in '%2' is not one the transceiver has (%3)").arg(mode.left(2), mode, modeList())};
    // The filter digits are read as decimal, unlike the mode digits before them.
    const int filter = mode.size() == 4 ? mode.mid(2).toInt() : 1;
    if (!rig::IsFilter(filter))
        throw UsageError{QStringLiteral("Filter %1 in '%2' is not one the transceiver has (%3)")
                             .arg(mode.mid(2), mode, filterList())};
    return mode;
}

QString powerText(const QString& level)
{
    const rig::LevelRange range = rig::Transceiver().power;
    bool ok = false;
    const int n = level.toInt(&ok);
    // Bounded by the capabilities' power range and by four characters at most. The result is
    // zero-padded to four digits: "128" becomes "0128".
    if (!rtl::IsDecimal(level) || level.size() > 4 || !ok || n < range.lowest || n > range.highest)
        throw UsageError{
            QStringLiteral("Power level must be %1 to %2: '%3'").arg(range.lowest).arg(range.highest).arg(level)};
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

// Hertz as digits (14074250), or the display form (14.074.25), which cannot be taken
// for hertz by mistake. Any frequency a frame carries: the transceiver refuses what it
// does not tune.
qint64 hertzText(const QString& freq, bool displayFormToo)
{
    const QString expected = displayFormToo ? QStringLiteral("in hertz (14074250) or as shown (14.074.25)")
                                            : QStringLiteral("in hertz (14074250)");
    qint64 hz = -1;
    // Up to ten digits is read as hertz. The display form is tried only when the caller allows it
    // and the text has a dot. OperatorFrequency gives tens of hertz, so "14.074.25" yields 1407425
    // × 10 = 14074250 Hz. A text the converter refuses leaves −1 and becomes a usage error.
    if (rtl::IsDecimal(freq) && freq.size() <= 10) {
        hz = freq.toLongLong();
    } else if (displayFormToo && freq.contains(u'.')) {
        try {
            hz = OperatorFrequency(freq).toLongLong() * 10;
        } catch (const Exception&) {
            hz = -1;
        }
    }
    if (hz < 0 || hz > kMaxFrameFrequencyHz)
        throw UsageError{QStringLiteral("'%1' is not a frequency: give it %2, 0 to %3 Hz")
                             .arg(freq, expected)
                             .arg(kMaxFrameFrequencyHz)};
    return hz;
}

// "on" or "off"; `usage` goes into the message.
bool onOff(const QString& word, const QString& usage)
{
    // Only the exact lowercase words count: "ON" is refused, and the message carries the command's
    // usage line.
    if (word == u"on")
        return true;
    if (word == u"off")
        return false;
    throw UsageError{QStringLiteral("'%1' is neither on nor off: Usage: civctl %2").arg(word, usage)};
}

int keyerSpeed(const QString& wpm)
{
    const rig::Capabilities& caps = rig::Transceiver();
    bool ok = false;
    const int n = wpm.toInt(&ok);
    // Within the capabilities' keyer speed range and at most two digits.
    if (!rtl::IsDecimal(wpm) || wpm.size() > 2 || !ok || n < caps.lowestWpm || n > caps.highestWpm)
        throw UsageError{QStringLiteral("Keyer speed must be %1 to %2 words a minute: '%3'")
                             .arg(caps.lowestWpm)
                             .arg(caps.highestWpm)
                             .arg(wpm)};
    return n;
}

// The words after the command, as one text for the keyer.
QString cwText(const QStringList& args)
{
    if (args.size() < 2)
        throw UsageError{QStringLiteral("Usage: civctl cw TEXT")};
    // args[0] is "cw", so the text is every later argument joined by single blanks. A quoted
    // argument keeps its own spaces.
    const QString text = args.mid(1).join(u' ');
    if (!IsCWText(text))
        throw UsageError{QStringLiteral("'%1' cannot be sent in CW: letters, digits, space and / ? . , - = + ' ( ) "
                                        ": \" @ only")
                             .arg(text)};
    return text;
}

void needArgs(const QStringList& args, int count, const QString& usage)
{
    // args includes the command name, hence count + 1. Extra arguments fail just as missing ones
    // do.
    if (args.size() != count + 1)
        throw UsageError{QStringLiteral("Usage: civctl %1").arg(usage)};
}

// What a job of the radio gave, waited for: a command line tool may block.
template <class T>
T await(const TRadioFuture<T>& future)
{
    // Blocks this thread in QFuture::result until the radio's job finishes. The command line tool
    // runs one command, so it has nothing else to serve meanwhile.
    return QFuture<T>(future).result();
}

// What each command needs: the radio, the two output streams, and the lock that keeps their lines
// apart from the trace's.
struct Session {
    TRadio& radio;
    QTextStream& out;
    QTextStream& err;
    QMutex& errLock;  // the trace writes to err too, from the radio's thread
    QObject* keyer;   // who keys the transmitter, for its guard: this command
    // Empty unless the environment gives one. It is handed to the scope command so a signal can
    // reach it.
    std::function<bool()> stopRequested = {};

    void say(const QString& message)
    {
        // Held for the whole line, so a trace line written from the radio's thread cannot land in
        // the middle of it.
        const QMutexLocker hold(&errLock);
        err << message << Qt::endl;
    }

    int fail(const QString& message)
    {
        say(message);
        // NoAnswer is the status returned for a refusal, a missing reply or an unconfirmed set, as
        // the help's exit status 1 describes.
        return NoAnswer;
    }

    // Why a read gave nothing: the port went away, the transceiver refused, or no answer.
    int noReply(TRadioFailure failure)
    {
        // NotConnected is told with BadUsage (exit 2) rather than 1. HungUp names the port that
        // went away. The remaining failures share the generic message.
        switch (failure) {
        case TRadioFailure::HungUp:
            return fail(QStringLiteral("%1: %2").arg(RadioFailureText(failure), radio.PortName()));
        case TRadioFailure::NotConnected: say(RadioFailureText(failure)); return BadUsage;
        case TRadioFailure::Refused: return fail(RadioFailureText(failure));
        case TRadioFailure::Unclear:
            return fail(QStringLiteral("No valid reply from the transceiver: %1").arg(RadioFailureText(failure)));
        case TRadioFailure::None:
        case TRadioFailure::NoAnswer:
        case TRadioFailure::Invalid:
        case TRadioFailure::Mismatch: break;
        }
        return fail(QStringLiteral("No valid reply from the transceiver"));
    }

    // A read that gave no value: no answer, or an answer that is no such value.
    int readFailed(TRadioFailure failure)
    {
        // Only when the read reported no failure, or no answer, but bytes did come back is the raw
        // reply shown. Every other failure goes on to noReply.
        const QString reply = radio.LastReply();
        if ((failure == TRadioFailure::None || failure == TRadioFailure::NoAnswer) && !reply.isEmpty())
            return fail(QStringLiteral("Unexpected reply from the transceiver: %1").arg(reply));
        return noReply(failure);
    }

    // A set not accepted: only a refusal says it was not done. With no answer (silence, or
    // a reply lost in a collision or come late) the transceiver may have done it all the same.
    int setResult(TRadioOutcome outcome, const QString& refused, const QString& change)
    {
        // Only Refused says the change was not made. Invalid is the caller's input, so it exits
        // BadUsage. Unclear and NoAnswer fall through to the message that the change may have
        // happened, for example "Frequency change not confirmed: …".
        switch (outcome.failure) {
        case TRadioFailure::None: return Ok;
        case TRadioFailure::HungUp:
        case TRadioFailure::NotConnected: return noReply(outcome.failure);
        case TRadioFailure::Refused: return fail(refused);
        case TRadioFailure::Invalid:
            say(outcome.detail.isEmpty() ? RadioFailureText(outcome.failure) : outcome.detail);
            return BadUsage;
        case TRadioFailure::Mismatch:
            return fail(outcome.detail.isEmpty() ? RadioFailureText(outcome.failure) : outcome.detail);
        case TRadioFailure::Unclear:
        case TRadioFailure::NoAnswer: break;
        }
        return fail(QStringLiteral("%1 not confirmed: %2; the transceiver may have done it")
                        .arg(change, RadioFailureText(outcome.failure)));
    }

    // A read of v as text, waited for.
    TRadioResult<QString> read(TRadio::Value v) { return await(radio.ReadValue(v)); }
};

int readFrequency(Session& s)
{
    const TRadioResult<QString> f = s.read(TRadio::Value::Frequency);
    if (!f.ok())
        return s.noReply(f.failure);
    // The reply must be all digits before DisplayFrequency formats it. Anything else is shown raw
    // as unexpected.
    if (!rtl::IsDecimal(f.value))
        return s.fail(QStringLiteral("Unexpected reply from the transceiver: %1").arg(s.radio.LastReply()));
    s.out << DisplayFrequency(f.value) << Qt::endl;
    return Ok;
}

// A read's text, or status 1 when it came back empty.
int printRead(Session& s, const TRadioResult<QString>& text)
{
    // An empty value counts as a failure even when the read reported none. noReply then gives the
    // generic no-valid-reply message.
    if (!text.ok() || text.value.isEmpty())
        return s.noReply(text.failure);
    s.out << text.value << Qt::endl;
    return Ok;
}

int freqCommand(Session& s, const QStringList& args)
{
    if (args.size() == 1)
        return readFrequency(s);
    // The value was already checked before the port opened. It is converted again here for the
    // set.
    needArgs(args, 1, QStringLiteral("freq [FREQ]"));
    return s.setResult(await(s.radio.SetFrequency(frequencyText(args[1]))), QStringLiteral("Frequency Did not Update"),
                       QStringLiteral("Frequency change"));
}

int modeCommand(Session& s, const QStringList& args)
{
    if (args.size() == 1)
        return printRead(s, s.read(TRadio::Value::Mode));
    needArgs(args, 1, QStringLiteral("mode [MODE]"));
    return s.setResult(await(s.radio.SetMode(modeText(args[1], false))), QStringLiteral("Mode did not set"),
                       QStringLiteral("Mode change"));
}

int powerCommand(Session& s, const QStringList& args)
{
    if (args.size() == 1)
        return printRead(s, s.read(TRadio::Value::Power));
    needArgs(args, 1, QStringLiteral("power [LEVEL]"));
    return s.setResult(await(s.radio.SetPower(powerText(args[1]))), QStringLiteral("Power did not set"),
                       QStringLiteral("Power change"));
}

int smeterCommand(Session& s, const QStringList& args)
{
    needArgs(args, 0, QStringLiteral("smeter"));
    const TRadioResult<QString> level = s.read(TRadio::Value::SMeter);
    if (!level.ok())
        return s.noReply(level.failure);
    // The meter's two bytes, packed decimal: their hex digits read as a decimal number.
    s.out << rtl::StrToInt(level.value) << Qt::endl;
    return Ok;
}

int onCommand(Session& s, const QStringList& args)
{
    needArgs(args, 0, QStringLiteral("on"));
    return s.setResult(await(s.radio.RigOn()), QStringLiteral("The transceiver did not switch on"),
                       QStringLiteral("Switching on"));
}

int offCommand(Session& s, const QStringList& args)
{
    needArgs(args, 0, QStringLiteral("off"));
    return s.setResult(await(s.radio.RigOff()), QStringLiteral("The transceiver did not switch off"),
                       QStringLiteral("Switching off"));
}

int bandCommand(Session& s, const QStringList& args)
{
    needArgs(args, 1, QStringLiteral("band BAND"));
    // Always band stacking register 01 of the band.
    return s.setResult(await(s.radio.ChangeBand(bandCode(args[1]), QStringLiteral("01"))),
                       QStringLiteral("Band did not change"), QStringLiteral("Band change"));
}

int storeCommand(Session& s, const QStringList& args)
{
    needArgs(args, 3, QStringLiteral("store BAND FREQ MODE"));
    const QString band = bandCode(args[1]);
    const QString freq = frequencyText(args[2]);
    const QString mode = modeText(args[3], true);
    // Each argument is converted in order, so the first bad one raises the UsageError. The
    // register is always 01.
    return s.setResult(await(s.radio.StoreBand(band, QStringLiteral("01"), freq, mode)),
                       QStringLiteral("Band register not updated"), QStringLiteral("Band register update"));
}

int hzCommand(Session& s, const QStringList& args)
{
    if (args.size() == 1) {
        const TRadioResult<QString> hz = s.read(TRadio::Value::FrequencyHz);
        // readFailed, so a reply that came back but is no frequency is shown raw.
        if (!hz.ok())
            return s.readFailed(hz.failure);
        s.out << hz.value << Qt::endl;
        return Ok;
    }
    needArgs(args, 1, QStringLiteral("hz [HZ]"));
    return s.setResult(await(s.radio.SetFrequencyHz(hertzText(args[1], false))),
                       QStringLiteral("Frequency Did not Update"), QStringLiteral("Frequency change"));
}

// The S-meter as S units up to S9, above it in dB over S9.
QString sMeterText(int level)
{
    // Above S9 it is shown in dB over S9, rounded: a reading of 12.4 dB gives "S9+12 dB". At or
    // below S9, with dB ≤ 0, it is shown in rounded S units.
    const long db = std::lround(meter::SMeterDb(level));
    if (db <= 0)
        return QStringLiteral("S%1").arg(std::lround(meter::SUnits(level)));
    return QStringLiteral("S9+%1 dB").arg(db);
}

// A meter's level in the units its line shows.
QString meterText(rig::Meter m, int level)
{
    switch (m) {
    case rig::Meter::S: return sMeterText(level);
    case rig::Meter::Po: return QStringLiteral("%1 %").arg(std::lround(meter::PoPercent(level)));
    case rig::Meter::Swr: return QString::number(meter::SwrRatio(level), 'f', 1);
    case rig::Meter::Alc: return QString::number(meter::AlcFraction(level), 'f', 2);
    // Count is no meter; it and any value outside the switch print the raw level.
    case rig::Meter::Count: break;
    }
    return QString::number(level);
}

int metersCommand(Session& s, const QStringList& args)
{
    needArgs(args, 0, QStringLiteral("meters"));
    // Read in the capabilities table's order. The first failed read ends the command, and the
    // lines already printed stay printed.
    for (const rig::MeterRow& row : rig::Transceiver().meters) {
        const TRadioResult<int> level = await(s.radio.ReadMeter(row.meter));
        if (!level.ok())
            return s.readFailed(level.failure);
        s.out << QString::fromLatin1(row.name.data(), static_cast<qsizetype>(row.name.size())) << ": "
              << meterText(row.meter, level.value) << Qt::endl;
    }
    return Ok;
}

int splitCommand(Session& s, const QStringList& args)
{
    if (args.size() == 1) {
        const TRadioResult<bool> split = await(s.radio.ReadSplit());
        if (!split.ok())
            return s.readFailed(split.failure);
        s.out << (split.value ? "on" : "off") << Qt::endl;
        return Ok;
    }
    needArgs(args, 1, QStringLiteral("split [on|off]"));
    return s.setResult(await(s.radio.SetSplit(onOff(args[1], QStringLiteral("split [on|off]")))),
                       QStringLiteral("Split did not set"), QStringLiteral("Split change"));
}

// Mode, data mode and filter as the transceiver gives them: "010101".
QString vfoModeText(const TVfoMode& m)
{
    // Each part as two decimal digits: code 1, data on, filter 1 give "010101".
    return twoDigits(m.code) + twoDigits(m.data ? 1 : 0) + twoDigits(m.filter);
}

int vfoCommand(Session& s, const QStringList& args)
{
    if (args.size() == 1) {
        // For each VFO, selected first, the frequency and then the mode are read. Any failed read
        // ends the command.
        for (const TVfoRef vfo : {TVfoRef::Selected, TVfoRef::Unselected}) {
            const TRadioResult<qint64> hz = await(s.radio.ReadVfoFrequencyHz(vfo));
            if (!hz.ok())
                return s.readFailed(hz.failure);
            const TRadioResult<TVfoMode> mode = await(s.radio.ReadVfoMode(vfo));
            if (!mode.ok())
                return s.readFailed(mode.failure);
            s.out << (vfo == TVfoRef::Unselected ? "unselected: " : "selected: ") << hz.value << " Hz "
                  << vfoModeText(mode.value) << Qt::endl;
        }
        return Ok;
    }
    needArgs(args, 1, QStringLiteral("vfo [a|b|swap]"));
    const QString& which = args[1];
    // A swap is sent once, as a second would undo the first: unconfirmed, it may have
    // been done. The radio reads both VFOs back after it whatever its reply said.
    const TRadioOutcome done = which == u"a"   ? await(s.radio.SelectVfo(TVfoRef::A))
                               : which == u"b" ? await(s.radio.SelectVfo(TVfoRef::B))
                                               : await(s.radio.SwapVfos());
    return s.setResult(done, QStringLiteral("VFO did not change"), QStringLiteral("VFO change"));
}

int txfreqCommand(Session& s, const QStringList& args)
{
    if (args.size() == 1) {
        const TRadioResult<qint64> hz = await(s.radio.ReadVfoFrequencyHz(TVfoRef::Unselected));
        if (!hz.ok())
            return s.readFailed(hz.failure);
        s.out << hz.value << Qt::endl;
        return Ok;
    }
    needArgs(args, 1, QStringLiteral("txfreq [FREQ]"));
    return s.setResult(await(s.radio.SetVfoFrequencyHz(TVfoRef::Unselected, hertzText(args[1], true))),
                       QStringLiteral("Frequency of the unselected VFO did not set"),
                       QStringLiteral("Frequency change of the unselected VFO"));
}

int dataCommand(Session& s, const QStringList& args)
{
    if (args.size() == 1) {
        const TRadioResult<QString> data = s.read(TRadio::Value::DataMode);
        // A data mode reply must be four characters. A leading "00" means off.
        if (!data.ok() || data.value.size() != 4)
            return s.readFailed(data.failure);
        s.out << (data.value.startsWith(QStringLiteral("00")) ? "off" : "on") << Qt::endl;
        return Ok;
    }
    needArgs(args, 1, QStringLiteral("data [on|off]"));
    QString setting = QStringLiteral("0000");
    // Off always sends "0000". On first reads the mode and keeps its last two characters, the
    // filter: a mode of "0302" sends "0102".
    if (onOff(args[1], QStringLiteral("data [on|off]"))) {
        // On with the filter in use, which the data mode would otherwise change.
        const TRadioResult<QString> mode = s.read(TRadio::Value::Mode);
        if (!mode.ok())
            return s.noReply(mode.failure);
        if (mode.value.size() != 4)
            return s.readFailed(mode.failure);
        setting = QStringLiteral("01") + mode.value.mid(2);
    }
    return s.setResult(await(s.radio.SetDataMode(setting)), QStringLiteral("Data mode did not set"),
                       QStringLiteral("Data mode change"));
}

// CW text goes through the transmitter's guard, each frame once. The command returns
// once the transceiver took the text, and the keyer goes on sending it after civctl has
// ended: that is what the operator asked for, so the end stops nothing (see Run).
int cwCommand(Session& s, const QStringList& args)
{
    const QString text = cwText(args);
    // Stays NotConnected only until the callback runs; the loop waits for it.
    TRadioOutcome outcome{TRadioFailure::NotConnected};
    bool answered = false;
    QEventLoop loop;
    s.radio.Transmitter().SendCW(s.keyer, text, [&](TRadioOutcome o) {
        outcome = o;
        answered = true;
        loop.quit();
    });
    // The callback may already have run inside SendCW. Quitting a loop that is not yet running
    // does nothing, so exec would then wait for ever; the flag avoids it.
    if (!answered)
        loop.exec();
    return s.setResult(outcome, QStringLiteral("The transceiver did not take the CW text"), QStringLiteral("CW text"));
}

int wpmCommand(Session& s, const QStringList& args)
{
    if (args.size() == 1) {
        const TRadioResult<int> wpm = await(s.radio.ReadKeyerSpeed());
        if (!wpm.ok())
            return s.readFailed(wpm.failure);
        s.out << wpm.value << Qt::endl;
        return Ok;
    }
    needArgs(args, 1, QStringLiteral("wpm [N]"));
    return s.setResult(await(s.radio.SetKeyerSpeed(keyerSpeed(args[1]))), QStringLiteral("Keyer speed did not set"),
                       QStringLiteral("Keyer speed change"));
}

// One raw exchange, sent once: what the frame does is not known, so a lost reply is
// never followed by the frame again. It goes through the transmitter's guard: a frame
// that keys (1C 00 01, CW text, a tuning) is released at the end, as every way out does.
int sendCommand(Session& s, const QStringList& args)
{
    needArgs(args, 2, QStringLiteral("send HEX LENGTH"));
    // The length is checked before the frame, so a bad length is reported even when the frame is
    // bad too.
    const int length = replyLength(args[2]);
    const QString frame = frameText(args[1]);
    TRadioResult<QString> reply{{TRadioFailure::NotConnected}, {}};
    bool answered = false;
    QEventLoop loop;
    s.radio.Transmitter().SendRaw(s.keyer, frame, length, [&](TRadioResult<QString> r) {
        reply = std::move(r);
        answered = true;
        loop.quit();
    });
    if (!answered)
        loop.exec();
    // Invalid means the frame was too long; the message counts digits against 2 × kMaxFrameBytes.
    // Unclear and NoAnswer give "Frame … not confirmed" through setResult. The refusal text passed
    // is empty because that path never sees Refused.
    switch (reply.failure) {
    case TRadioFailure::None: break;
    case TRadioFailure::Invalid:
        s.say(QStringLiteral("Command frame too long (%1 hex digits; at most %2)")
                  .arg(frame.size())
                  .arg(2 * kMaxFrameBytes));
        return BadUsage;
    case TRadioFailure::Unclear:
    case TRadioFailure::NoAnswer: return s.setResult(reply, QString(), QStringLiteral("Frame %1").arg(frame.toUpper()));
    case TRadioFailure::HungUp:
    case TRadioFailure::NotConnected:
    case TRadioFailure::Refused:
    case TRadioFailure::Mismatch: return s.noReply(reply.failure);
    }
    // A length of 0 asks for no reply bytes, so nothing is printed.
    if (length > 0)
        s.out << reply.value << Qt::endl;
    return Ok;
}

// ---- The receive and transmit controls ----

// A number lowest..highest, a sign allowed when lowest is below 0; else a usage error
// naming the range.
int numberIn(const QString& text, int lowest, int highest, const QString& what)
{
    // The sign is stripped only to check the digits, and only when the range goes below 0. toInt
    // reads the whole text, so "-150" checks "150" and gives −150. More than five digits is
    // refused.
    const QString digits = lowest < 0 && (text.startsWith(u'-') || text.startsWith(u'+')) ? text.mid(1) : text;
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!rtl::IsDecimal(digits) || digits.isEmpty() || digits.size() > 5 || !ok || n < lowest || n > highest)
        throw UsageError{QStringLiteral("%1 must be %2 to %3: '%4'").arg(what).arg(lowest).arg(highest).arg(text)};
    return n;
}

const rig::ControlRow& controlRow(rig::TControl id)
{
    return *rig::Transceiver().controls.row(id);
}

int levelValue(rig::TControl id, const QString& text, const QString& what)
{
    // The range comes from the control's row in the capabilities table.
    const rig::ControlRow& row = controlRow(id);
    return numberIn(text, row.lowest, row.highest, what);
}

// The levels `level NAME` reaches, by the names civctl gives them.
struct LevelName {
    const char* name;
    rig::TControl control;
};
// Also the order levelNames lists in the usage messages. Names are matched exactly, with a linear
// scan.
constexpr LevelName kLevels[] = {
    {"rf", rig::TControl::RfGain},       {"af", rig::TControl::AfGain},        {"sql", rig::TControl::Squelch},
    {"pbt-in", rig::TControl::PbtInner}, {"pbt-out", rig::TControl::PbtOuter}, {"mic", rig::TControl::MicGain},
    {"comp", rig::TControl::CompLevel},  {"cw-pitch", rig::TControl::CwPitch},
};

QString levelNames()
{
    QStringList names;
    for (const LevelName& l : kLevels)
        names << QString::fromLatin1(l.name);
    return names.join(QStringLiteral(", "));
}

// One change a control command makes, in order.
struct ControlSet {
    // The kind chooses which radio call controlCommand makes. control is read only for the Control
    // kind; Filter, Width, Offset and Tune use value alone.
    enum class Kind { Control, Filter, Width, Offset, Tune } kind;
    rig::TControl control = rig::TControl::AfGain;
    int value = 0;
};

// An on/off word or a level for a switch with a level of its own (nb, nr).
std::vector<ControlSet> switchOrLevel(const QStringList& args, rig::TControl onOff, rig::TControl level)
{
    // on or off sets the switch to 1 or 0. Anything else must be a level in the level control's
    // range; "nb 300" fails as "NB level".
    const QString usage = QStringLiteral("%1 [on|off|LEVEL]").arg(args[0]);
    needArgs(args, 1, usage);
    if (args[1] == u"on" || args[1] == u"off")
        return {{ControlSet::Kind::Control, onOff, args[1] == u"on" ? 1 : 0}};
    return {
        {ControlSet::Kind::Control, level, levelValue(level, args[1], args[0].toUpper() + QStringLiteral(" level"))}};
}

std::vector<ControlSet> choiceSet(const QStringList& args, rig::TControl id, const QStringList& words,
                                  const std::vector<int>& values, const QString& usage)
{
    needArgs(args, 1, usage);
    // The word's position picks the value at the same position: in att, "20" is index 1 and gives
    // 20.
    const qsizetype at = words.indexOf(args[1]);
    if (at < 0)
        throw UsageError{QStringLiteral("'%1' is not one of %2: Usage: civctl %3")
                             .arg(args[1], words.join(QStringLiteral(", ")), usage)};
    return {{ControlSet::Kind::Control, id, values[static_cast<size_t>(at)]}};
}

std::vector<ControlSet> ritSets(const QStringList& args, rig::TControl onOff)
{
    const QString usage = QStringLiteral("%1 [on|off|OFFSET_HZ]").arg(args[0]);
    needArgs(args, 1, usage);
    // on or off only switches. An offset sets the offset alone, which RIT and XIT share, and
    // leaves the switch as it is.
    if (args[1] == u"on" || args[1] == u"off")
        return {{ControlSet::Kind::Control, onOff, args[1] == u"on" ? 1 : 0}};
    const rig::OffsetRange r = rig::Transceiver().controls.ritOffset;
    return {
        {ControlSet::Kind::Offset, onOff, numberIn(args[1], r.lowestHz, r.highestHz, QStringLiteral("Offset in Hz"))}};
}

// What a control command sets; empty for a read. Usage errors for anything else.
std::vector<ControlSet> controlSets(const QStringList& args)
{
    using rig::TControl;
    const QString& cmd = args[0];
    // A lone command word reads, except level, which needs a name before it can read.
    if (args.size() == 1 && cmd != u"level")
        return {};
    if (cmd == u"filter") {
        const QString usage = QStringLiteral("filter [1|2|3] [WIDTH_HZ]");
        if (args.size() > 3)
            throw UsageError{QStringLiteral("Usage: civctl %1").arg(usage)};
        std::vector<ControlSet> sets;
        int at = 1;
        // A filter is 1..3, a width 50 Hz or more: a lone number tells which it is.
        bool isFilter = false;
        // A lone number within 1 up to the filter count is a filter; any other number is a width.
        // "filter 2 2400" sets both, "filter 2400" only the width, and "filter 5 2400" is an
        // error. Widths of 50 to 10 000 Hz pass here; the radio refuses one the mode lacks.
        const int first = args[1].toInt(&isFilter);
        if (isFilter && rtl::IsDecimal(args[1]) && first >= 1 && first <= rig::Transceiver().filters) {
            sets.push_back({ControlSet::Kind::Filter, TControl::AfGain, first});
            at = 2;
        } else if (args.size() == 3) {
            throw UsageError{QStringLiteral("Filter must be %1: '%2'").arg(filterList(), args[1])};
        }
        if (at < args.size())
            sets.push_back({ControlSet::Kind::Width, TControl::AfGain,
                            numberIn(args[at], 50, 10000, QStringLiteral("Filter width in Hz"))});
        return sets;
    }
    if (cmd == u"rit")
        return ritSets(args, TControl::RitOn);
    if (cmd == u"xit")
        return ritSets(args, TControl::XitOn);
    if (cmd == u"preamp")
        return choiceSet(args, TControl::Preamp, {QStringLiteral("off"), QStringLiteral("1"), QStringLiteral("2")},
                         {0, 1, 2}, QStringLiteral("preamp [off|1|2]"));
    if (cmd == u"att")
        return choiceSet(args, TControl::Attenuator, {QStringLiteral("off"), QStringLiteral("20")}, {0, 20},
                         QStringLiteral("att [off|20]"));
    if (cmd == u"agc")
        return choiceSet(args, TControl::Agc, {QStringLiteral("fast"), QStringLiteral("mid"), QStringLiteral("slow")},
                         {1, 2, 3}, QStringLiteral("agc [fast|mid|slow]"));
    if (cmd == u"nb")
        return switchOrLevel(args, TControl::NoiseBlanker, TControl::NbLevel);
    if (cmd == u"nr")
        return switchOrLevel(args, TControl::NoiseReduction, TControl::NrLevel);
    if (cmd == u"notch") {
        const QString usage = QStringLiteral("notch [auto|manual|off] [POSITION]");
        // args[1] exists here, since a lone command word has already returned.
        if (args.size() > 3 || (args[1] != u"auto" && args[1] != u"manual" && args[1] != u"off"))
            throw UsageError{QStringLiteral("Usage: civctl %1").arg(usage)};
        if (args.size() == 3 && args[1] != u"manual")
            throw UsageError{QStringLiteral("Only the manual notch takes a position: Usage: civctl %1").arg(usage)};
        const bool manual = args[1] == u"manual";
        std::vector<ControlSet> sets;
        // The one in use goes off before the other comes on.
        sets.push_back({ControlSet::Kind::Control, manual ? TControl::AutoNotch : TControl::ManualNotch, 0});
        if (args[1] == u"off")
            sets.push_back({ControlSet::Kind::Control, TControl::AutoNotch, 0});
        else
            sets.push_back({ControlSet::Kind::Control, manual ? TControl::ManualNotch : TControl::AutoNotch, 1});
        if (args.size() == 3)
            sets.push_back({ControlSet::Kind::Control, TControl::NotchPosition,
                            levelValue(TControl::NotchPosition, args[2], QStringLiteral("Notch position"))});
        return sets;
    }
    if (cmd == u"tuner") {
        needArgs(args, 1, QStringLiteral("tuner [on|off|tune]"));
        // tune becomes its own kind, so controlCommand keys through the guard rather than sending
        // a plain set.
        if (args[1] == u"tune")
            return {{ControlSet::Kind::Tune, TControl::Tuner, 2}};
        return choiceSet(args, TControl::Tuner, {QStringLiteral("off"), QStringLiteral("on"), QStringLiteral("tune")},
                         {0, 1, 2}, QStringLiteral("tuner [on|off|tune]"));
    }
    // level NAME [VALUE]
    const QString usage = QStringLiteral("level NAME [VALUE]");
    if (args.size() < 2 || args.size() > 3)
        throw UsageError{QStringLiteral("Usage: civctl %1 (NAME: %2)").arg(usage, levelNames())};
    for (const LevelName& l : kLevels) {
        if (args[1] != QLatin1String(l.name))
            continue;
        // A known name with no value is a read.
        if (args.size() == 2)
            return {};
        return {{ControlSet::Kind::Control, l.control,
                 levelValue(l.control, args[2], QStringLiteral("Level %1").arg(args[1]))}};
    }
    throw UsageError{QStringLiteral("'%1' is not a level: %2").arg(args[1], levelNames())};
}

void checkControl(const QStringList& args)
{
    // Run only for its UsageError; the sets are built again when the command runs.
    controlSets(args);
}

// A control's value as the command takes it.
QString controlWord(rig::TControl id, int value)
{
    // Preamp and attenuator show 0 as "off". Choice controls show the row's choice name, or the
    // number when there is none. On/off rows show on or off, and the rest show the number.
    switch (id) {
    case rig::TControl::Preamp: return value == 0 ? QStringLiteral("off") : QString::number(value);
    case rig::TControl::Attenuator: return value == 0 ? QStringLiteral("off") : QString::number(value);
    case rig::TControl::Agc:
    case rig::TControl::Tuner:
    case rig::TControl::BreakIn: {
        const rig::ControlChoice* c = controlRow(id).choice(value);
        return c ? QString::fromLatin1(c->name.data(), static_cast<qsizetype>(c->name.size())) : QString::number(value);
    }
    default: break;
    }
    if (controlRow(id).kind == rig::ControlKind::OnOff)
        return value ? QStringLiteral("on") : QStringLiteral("off");
    return QString::number(value);
}

// The words a control command prints, read in order; nothing when a read failed (told).
std::optional<int> readOne(Session& s, rig::TControl id, int* status)
{
    // status is written only on failure, with the message already said.
    const TRadioResult<int> r = await(s.radio.ReadControl(id));
    if (!r.ok()) {
        *status = s.readFailed(r.failure);
        return std::nullopt;
    }
    return r.value;
}

int readControls(Session& s, const QStringList& args)
{
    using rig::TControl;
    const QString& cmd = args[0];
    int status = Ok;
    QStringList words;
    // Returns the optional, so the callers' || and ! chains stop at the first failed read.
    const auto add = [&](TControl id) {
        const std::optional<int> v = readOne(s, id, &status);
        if (v)
            words << controlWord(id, *v);
        return v;
    };
    if (cmd == u"filter") {
        const TRadioResult<QString> mode = s.read(TRadio::Value::Mode);
        // The filter is the mode text's last two digits: "0102" gives FIL2. A width read refused
        // as Invalid means the mode has fixed widths, so only the filter is shown.
        if (!mode.ok() || mode.value.size() != 4)
            return s.readFailed(mode.failure);
        words << QStringLiteral("FIL%1").arg(mode.value.right(2).toInt());
        const TRadioResult<int> width = await(s.radio.ReadFilterWidthHz());
        // A mode of fixed widths (FM) has none to tell.
        if (width.ok())
            words << QStringLiteral("%1 Hz").arg(width.value);
        else if (width.failure != TRadioFailure::Invalid)
            return s.readFailed(width.failure);
    } else if (cmd == u"rit" || cmd == u"xit") {
        // The switch is read first, then the shared offset, giving for example "on -150 Hz".
        if (!add(cmd == u"rit" ? TControl::RitOn : TControl::XitOn))
            return status;
        const TRadioResult<int> offset = await(s.radio.ReadRitOffsetHz());
        if (!offset.ok())
            return s.readFailed(offset.failure);
        words << QStringLiteral("%1 Hz").arg(offset.value);
    } else if (cmd == u"nb" || cmd == u"nr") {
        if (!add(cmd == u"nb" ? TControl::NoiseBlanker : TControl::NoiseReduction) ||
            !add(cmd == u"nb" ? TControl::NbLevel : TControl::NrLevel))
            return status;
    } else if (cmd == u"notch") {
        // Manual is read only if auto was read. Manual takes precedence in the text, and only then
        // is its position read: "manual 128".
        const std::optional<int> automatic = readOne(s, TControl::AutoNotch, &status);
        const std::optional<int> manual = automatic ? readOne(s, TControl::ManualNotch, &status) : std::nullopt;
        if (!manual)
            return status;
        if (*manual) {
            words << QStringLiteral("manual");
            if (!add(TControl::NotchPosition))
                return status;
        } else {
            words << (*automatic ? QStringLiteral("auto") : QStringLiteral("off"));
        }
    } else if (cmd == u"level") {
        for (const LevelName& l : kLevels)
            if (args[1] == QLatin1String(l.name) && !add(l.control))
                return status;
    } else {
        // The remaining commands each read one control; any command not named here reads the
        // tuner.
        const TControl id = cmd == u"preamp" ? TControl::Preamp
                            : cmd == u"att"  ? TControl::Attenuator
                            : cmd == u"agc"  ? TControl::Agc
                                             : TControl::Tuner;
        if (!add(id))
            return status;
    }
    s.out << words.join(u' ') << Qt::endl;
    return Ok;
}

int controlCommand(Session& s, const QStringList& args)
{
    // The sets are sent one by one, in the order built, and the first that is not Ok ends the
    // command. That order is what makes notch clear one mode before setting the other.
    const std::vector<ControlSet> sets = controlSets(args);
    if (sets.empty())
        return readControls(s, args);
    const QString refused = QStringLiteral("The transceiver refused %1").arg(args.join(u' '));
    const QString change = QStringLiteral("Change of %1").arg(args[0]);
    for (const ControlSet& c : sets) {
        TRadioOutcome o;
        switch (c.kind) {
        case ControlSet::Kind::Control: o = await(s.radio.SetControl(c.control, c.value)); break;
        case ControlSet::Kind::Filter: o = await(s.radio.SetFilter(c.value)); break;
        case ControlSet::Kind::Width:
            o = await(s.radio.SetFilterWidthHz(c.value));
            // The mode in use has no such width: that is reported as bad usage rather than as the
            // transceiver's refusal.
            if (o.failure == TRadioFailure::Invalid) {
                s.say(QStringLiteral("civctl: the mode in use has no filter width of %1 Hz").arg(c.value));
                return BadUsage;
            }
            break;
        case ControlSet::Kind::Offset: o = await(s.radio.SetRitOffsetHz(c.value)); break;
        case ControlSet::Kind::Tune: {
            // Keyed by this command until the tuning ends; the guard releases it else.
            QEventLoop wait;
            bool ended = false;
            s.radio.Transmitter().StartTuning(s.keyer, [&](TRadioOutcome outcome) {
                o = outcome;
                ended = true;
                wait.quit();
            });
            // The same guard as in cwCommand, in case the tuning's callback runs before the loop
            // does.
            if (!ended)
                wait.exec();
            break;
        }
        }
        if (const int status = s.setResult(o, refused, change); status != Ok)
            return status;
    }
    return Ok;
}

// What each command's arguments must be, checked before any port is opened.
void checkFreq(const QStringList& args)
{
    // These checks call the same converters as the commands and discard their results, so bad
    // arguments end civctl before the port opens.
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
void checkScope(const QStringList& args)
{
    // An empty error text means the arguments passed.
    if (const QString error = ScopeArgumentsError(args); !error.isEmpty())
        throw UsageError{error};
}
int scopeCommand(Session& s, const QStringList& args)
{
    // The scope command gets the session's say, which writes under the error lock, and the stop
    // test from the environment.
    return ScopeCommand(
        s.radio, args, s.out, [&s](const QString& m) { s.say(m); }, s.stopRequested);
}
void checkPorts(const QStringList& args)
{
    needArgs(args, 0, QStringLiteral("ports"));
}
void checkMem(const QStringList& args)
{
    // An empty error text means the arguments passed.
    if (const QString error = MemUsageError(args); !error.isEmpty())
        throw UsageError{error};
}

int memCommand(Session& s, const QStringList& args)
{
    return RunMem(s.radio, args, s.out, [&s](const QString& message) { s.say(message); });
}

// The one list of commands: dispatch, the port check and the help text all read it.
struct Command {
    // Matched exactly against the first argument.
    const char* name;
    const char* synopsis;                      // as the help shows it
    const char* help;                          // further lines start with a new line
    int (*run)(Session&, const QStringList&);  // null: needs no port (handled in Run)
    void (*check)(const QStringList&);         // raises UsageError for bad arguments
};

// Lookup returns the first entry whose name equals the first argument, so every mem command
// reaches the "mem" entry, and RunMem gets all the arguments. The entries named with a space, like
// "off" with its null synopsis, serve only the help or the lookup. serve is handled in Run before
// any lookup. Braced words in the help are filled in by helpText.
const Command kCommands[] = {
    {"ports", "ports", "the serial ports the system knows, one a line", nullptr, checkPorts},
    {"freq", "freq [FREQ]",
     "read the frequency (display form, 14.074.00), or set it\n"
     "(display form or tens of hertz: 14.074.00 or 1407400)",
     freqCommand, checkFreq},
    {"mode", "mode [MODE]",
     "read the mode text (mode and filter, 0101), or set it (01 or 0101;\n"
     "modes {modes}; filters {filters})",
     modeCommand, checkMode},
    {"power", "power [LEVEL]", "read the power text ({power text}), or set a level {power}", powerCommand, checkPower},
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
    {"wpm", "wpm [N]", "read the keyer speed in words a minute, or set it, {wpm}", wpmCommand, checkWpm},
    {"filter", "filter [1|2|3] [WIDTH_HZ]",
     "read the filter and its width (FIL1 2400 Hz; no width in FM), or\n"
     "set the filter of the mode in use, its width in hertz, or both\n"
     "(50 to 3600 Hz in SSB, CW, RTTY; 200 to 10000 Hz in AM)",
     controlCommand, checkControl},
    {"rit", "rit [on|off|OFFSET_HZ]",
     "read RIT and the offset (on -150 Hz), switch it, or set the\n"
     "offset, {offset} Hz, which RIT and XIT share",
     controlCommand, checkControl},
    {"xit", "xit [on|off|OFFSET_HZ]", "the same for XIT (the transmit offset)", controlCommand, checkControl},
    {"preamp", "preamp [off|1|2]", "read or set the preamp", controlCommand, checkControl},
    {"att", "att [off|20]", "read or set the attenuator (20 dB)", controlCommand, checkControl},
    {"agc", "agc [fast|mid|slow]", "read or set the AGC", controlCommand, checkControl},
    {"nb", "nb [on|off|LEVEL]", "read the noise blanker and its level (on 128), switch it, or\nset its level, 0 to 255",
     controlCommand, checkControl},
    {"nr", "nr [on|off|LEVEL]", "the same for the noise reduction", controlCommand, checkControl},
    {"notch", "notch [auto|manual|off] [POSITION]",
     "read the notch (auto, manual 128, off), or set it; the manual\n"
     "notch takes a position, 0 to 255",
     controlCommand, checkControl},
    {"tuner", "tuner [on|off|tune]",
     "read the antenna tuner (off, on, tuning), switch it, or tune:\n"
     "the transmitter is keyed until the tuning ends",
     controlCommand, checkControl},
    {"level", "level NAME [VALUE]",
     "read or set a level, 0 to 255 as the transceiver takes it;\n"
     "NAME one of rf, af, sql, pbt-in, pbt-out (128 the centre),\n"
     "mic, comp, cw-pitch",
     controlCommand, checkControl},
    {"scope", kScopeSynopsis,
     "print each whole sweep of the spectrum scope as a line: the lower\n"
     "and upper edge in hertz and the {points} amplitudes as sent, 0 to\n"
     "{amplitude}, lowest frequency first; on standard error how many\n"
     "sweeps came, were dropped and the rate. --count N stops after N\n"
     "sweeps (default: until stopped; 100 with --png); --span HZ is the\n"
     "half-width either side of the centre ({spans}); --mode and --speed\n"
     "set the scope first, and no sweep begun before they took is shown;\n"
     "--png FILE writes a waterfall picture instead, a row a sweep,\n"
     "newest at the bottom, weak dark blue to strong yellow; the scope's\n"
     "output is switched off again at the end",
     scopeCommand, checkScope},
    {"send", "send HEX LENGTH",
     "one raw exchange: send the frame HEX, expect LENGTH bytes,\n"
     "print the reply as hex",
     sendCommand, checkSend},
    {"mem", "mem list [FIRST-LAST]",
     "the memory channels N (1 to 99, P1, P2), one line each:\n"
     "number, name, frequency, mode, data, split, tones; blank ones as blank",
     memCommand, checkMem},
    {"mem show", "mem show N", "every field of channel N, one name: value a line", nullptr, nullptr},
    {"mem recall", "mem recall N", "channel N into the VFO (memory to VFO), and what the VFO holds then", nullptr,
     nullptr},
    {"mem store", "mem store N", "the VFO into channel N, read back; memory mode stays on N", nullptr, nullptr},
    {"mem set", "mem set N FREQ MODE [--name TEXT] [--filter 1-3] [--data on|off] [--tx FREQ MODE]",
     "set channel N to FREQ (hertz) and MODE (LSB, USB, AM, CW, RTTY, FM,\n"
     "CW-R, RTTY-R), changing only what is given; a blank channel starts\n"
     "from what is given (filter 1, data off, no tone); --tx makes it\n"
     "split; read back after writing",
     nullptr, nullptr},
    {"mem clear", "mem clear N", "clear channel N, read back", nullptr, nullptr},
    {"mem export", "mem export FILE", "every channel to FILE as CSV", nullptr, nullptr},
    {"mem import", "mem import FILE [--write]",
     "the channels of the CSV FILE: what would change, channel by channel;\n"
     "with --write it backs up the channels it changes (the path is shown),\n"
     "writes them and tells what was written and what not",
     nullptr, nullptr},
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
    // A linear scan returning the first match, or null for an unknown command, which Run turns
    // into a UsageError.
    for (const Command& c : kCommands)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// A command's help with the transceiver's ranges put in from the capabilities table.
QString helpText(const char* help)
{
    const rig::Capabilities& caps = rig::Transceiver();
    // Power levels in their four-digit text form: 0 gives "0000".
    const auto level = [](int n) { return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')); };
    return QString::fromLatin1(help)
        .replace(QStringLiteral("{modes}"), modeList(QStringLiteral(", ")))
        .replace(QStringLiteral("{filters}"), filterList())
        .replace(QStringLiteral("{power text}"),
                 QStringLiteral("%1 to %2").arg(level(caps.power.lowest), level(caps.power.highest)))
        .replace(QStringLiteral("{power}"), QStringLiteral("%1 to %2").arg(caps.power.lowest).arg(caps.power.highest))
        .replace(
            QStringLiteral("{offset}"),
            QStringLiteral("%1 to %2").arg(caps.controls.ritOffset.lowestHz).arg(caps.controls.ritOffset.highestHz))
        .replace(QStringLiteral("{points}"), QString::number(caps.scope.points))
        .replace(QStringLiteral("{amplitude}"), QString::number(caps.scope.amplitudeMax))
        .replace(QStringLiteral("{spans}"),
                 [&caps] {
                     QStringList spans;
                     for (qint64 span : caps.scope.spansHz)
                         spans << QString::number(span);
                     return spans.join(QStringLiteral(", "));
                 }())
        .replace(QStringLiteral("{wpm}"), QStringLiteral("%1 to %2").arg(caps.lowestWpm).arg(caps.highestWpm));
}

QString commandsHelp()
{
    // Two spaces, then the synopsis padded to 23, then a blank, so descriptions start at column
    // 26. A longer synopsis gets a line of its own, and each later help line is indented the full
    // 26.
    constexpr int kColumn = 26;
    QString text;
    for (const Command& c : kCommands) {
        if (!c.synopsis)
            continue;
        const QStringList lines = helpText(c.help).split(u'\n');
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

QString HelpText()
{
    // The default settings text is filled in, then the command list from kCommands, then the exit
    // statuses.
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
               .arg(DefaultSettingsText()) +
           commandsHelp() +
           QStringLiteral("\n"
                          "Exit status: 0 success; 1 the transceiver refused (\"did not ...\"), did not answer,\n"
                          "or did not confirm a set (\"not confirmed\": it may have been done; read it back);\n"
                          "2 bad usage, bad input, or a port that cannot be opened or set up.\n");
}

namespace {

// The options before the command, shared by Run and IsServe.
struct GlobalOptions {
    // One set of option objects, so Run and IsServe parse the same options the same way.
    QCommandLineOption portOpt{QStringLiteral("port"), QString(), QStringLiteral("PATH")};
    QCommandLineOption settingsOpt{QStringLiteral("settings"), QString(), QStringLiteral("TEXT")};
    QCommandLineOption traceOpt{QStringLiteral("trace")};
    QCommandLineOption helpOpt{QStringList{QStringLiteral("h"), QStringLiteral("help")}};
    QCommandLineOption versionOpt{QStringList{QStringLiteral("v"), QStringLiteral("version")}};

    explicit GlobalOptions(QCommandLineParser& parser)
    {
        // Everything after the command word counts as positional. That way a command's own
        // options, such as scope's --count, reach the command rather than this parser.
        parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
        parser.addOptions({portOpt, settingsOpt, traceOpt, helpOpt, versionOpt});
    }
};

// One command on the radio: the port opened, the command run, and at the end the
// transmitter's guard has its say.
int RunOnRadio(const Command& command, const QStringList& args, const QString& settings, const QString& path,
               bool trace, QTextStream& out, QTextStream& err, const Environment& env)
{
    // Set for the release at the end: a line stopped by a signal lets it through.
    auto releasing = std::make_shared<std::atomic<bool>>(false);
    // The line is built for each connection: the real line or the environment's, then the trace
    // around it, then the stop check outermost. While releasing is set, the stop check answers
    // false so the release frames can pass.
    QMutex errLock;
    TRadio radio(
        nullptr,
        [&env, &err, &errLock, trace, releasing]() -> std::unique_ptr<ISerialLine> {
            std::unique_ptr<ISerialLine> line = env.makeLine ? env.makeLine() : std::make_unique<SerialLine>();
            if (trace)
                line = std::make_unique<TracingSerialLine>(std::move(line), err, &errLock);
            if (env.stopRequested)
                line = std::make_unique<StoppableSerialLine>(
                    std::move(line), [stop = env.stopRequested, releasing] { return !*releasing && stop(); });
            return line;
        },
        env.registry);
    // Only ports has no run: the port list comes from Setup, and no connection is made.
    if (!command.run) {
        for (const QString& port : await(radio.Setup(DefaultSettingsText())).value.ports)
            out << port << Qt::endl;
        return Ok;
    }
    QObject keyer;
    Session session{radio, out, err, errLock, &keyer};
    session.stopRequested = env.stopRequested;
    const TRadioResult<TConnectResult> connected = await(radio.Connect(path, settings));
    const TConnectResult& c = connected.value;
    // The path as the operator gave it, or the settings' port.
    const QString shown = path.isEmpty() ? c.device : path;
    // Every failure to connect is told with the path the operator gave, or the settings' port, and
    // exits BadUsage.
    switch (c.stage) {
    case TConnectResult::Stage::Open: break;
    case TConnectResult::Stage::BadSettings: session.say(c.cause); return BadUsage;
    case TConnectResult::Stage::NotOpened:
        session.say(QStringLiteral("Com File Open Error: %1: %2").arg(shown, c.cause));
        return BadUsage;
    case TConnectResult::Stage::NotSetUp:
        session.say(QStringLiteral("Serial Port Setup Error: %1").arg(shown));
        return BadUsage;
    }
    // No event loop runs here between the radio's jobs: what the radio told of the port's
    // opening reaches the transmitter's guard now, not late in the middle of a command.
    QCoreApplication::sendPostedEvents();
    const int status = command.run(session, args);
    // Stopped by a signal while it ran: CW text the keyer may still be sending is
    // stopped (17 FF) and the transmitter released (1C 00 00). Ended as it should, the
    // keyer is left to send what the operator asked for: civctl cw returns once the
    // text was taken, long before the keyer is done with it.
    TTransmitGuard& guard = radio.Transmitter();
    // Only a stop requested while the command ran releases the transmitter, and failing that says
    // it may still be keyed. Otherwise the guard leaves the keyer to finish its text.
    if (env.stopRequested && env.stopRequested()) {
        *releasing = true;
        if (!guard.ReleaseAndWait())
            session.say(QStringLiteral("civctl: ") + MayStillBeKeyedMessage());
    } else {
        guard.LeaveToKeyerAndWait();
    }
    return status;
}

}  // namespace

bool IsServe(const QStringList& arguments)
{
    QCommandLineParser parser;
    const GlobalOptions o(parser);
    // A parse error, help or version is not serve, so Run handles it and prints as usual.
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
    // The program name goes in front because QCommandLineParser takes the first item as the
    // program.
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

    // Serve is dispatched before the command table, as its entry has no run and no check.
    if (args.first() == u"serve")
        return Serve(args.mid(1), parser.isSet(settingsOpt) ? parser.value(settingsOpt) : DefaultSettingsText(),
                     parser.isSet(portOpt) ? parser.value(portOpt) : QString(), err, env);

    try {
        const QString& cmd = args.first();
        const Command* command = commandNamed(cmd);
        // The command's argument check runs before the port is opened; a failure there throws and
        // leaves the port untouched.
        if (!command)
            throw UsageError{QStringLiteral("Unknown command '%1'").arg(cmd)};
        // Before the port opens: opening it pulses the modem lines.
        command->check(args);
        return RunOnRadio(*command, args, parser.isSet(settingsOpt) ? parser.value(settingsOpt) : DefaultSettingsText(),
                          parser.isSet(portOpt) ? parser.value(portOpt) : QString(), parser.isSet(traceOpt), out, err,
                          env);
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
