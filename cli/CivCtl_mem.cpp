// SPDX-License-Identifier: GPL-3.0-or-later
// civctl mem. Many channels are read one job each, so nothing holds the bus long; a
// batch (mem import --write) backs the channels up before it writes any.
#include "cli/CivCtl.h"
#include "cli/CivCtlMem.h"
#include "platform/rtl/Rtl.h"
#include "radio/ChannelBatch.h"
#include "radio/Radio.h"
#include "rig/ChannelCsv.h"

#include <QEventLoop>
#include <QFile>
#include <QSaveFile>

#include <optional>

namespace civctl {
namespace {

const QString kUsage =
    QStringLiteral("Usage: civctl mem list [FIRST-LAST] | show N | recall N | store N | clear N |\n"
                   "  set N FREQ MODE [--name TEXT] [--filter 1-3] [--data on|off] [--tx FREQ MODE] |\n"
                   "  export FILE | import FILE [--write]");

// Blocks until the radio's job is done by turning its future into a QFuture and taking result(),
// so every mem step runs one radio job at a time and in the order written.
template <class T>
T await(const TRadioFuture<T>& future)
{
    return QFuture<T>(future).result();
}

// Looks the name up in the transceiver's mode table, ignoring case, so "usb" and "USB" give the
// same code. A name not in the table gives nullopt.
std::optional<quint8> modeCode(const QString& name)
{
    for (const rig::ModeRow& m : rig::Transceiver().modes)
        if (name.compare(QLatin1String(m.windowName.data(), qsizetype(m.windowName.size())), Qt::CaseInsensitive) == 0)
            return m.code;
    return std::nullopt;
}

// The reverse of modeCode. A code missing from the table prints as two hex digits, so code 10
// prints as "0a".
QString modeName(quint8 code)
{
    for (const rig::ModeRow& m : rig::Transceiver().modes)
        if (m.code == code)
            return QLatin1String(m.windowName.data(), qsizetype(m.windowName.size()));
    return QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0'));
}

// Takes only a positive whole number of hertz. toLongLong must succeed and the text must also pass
// rtl::IsDecimal, so "0" and "-7000000" give nullopt.
std::optional<qint64> hertz(const QString& text)
{
    bool ok = false;
    const qint64 hz = text.toLongLong(&ok);
    if (!ok || !rtl::IsDecimal(text) || hz <= 0)
        return std::nullopt;
    return hz;
}

// A Tone channel shows its repeater tone and a Tsql channel its squelch tone. The empty string is
// reached only for a tone type outside the three cases.
QString toneText(const rig::ChannelSide& s)
{
    switch (s.tone) {
    case rig::ToneType::None: return QStringLiteral("none");
    case rig::ToneType::Tone: return QStringLiteral("tone %1").arg(rig::ToneText(s.repeaterToneDeciHz));
    case rig::ToneType::Tsql: return QStringLiteral("tsql %1").arg(rig::ToneText(s.squelchToneDeciHz));
    }
    return QString();
}

// One line a channel.
QString channelLine(const rig::TMemoryChannel& c)
{
    // The chained arg calls fill the lowest placeholders first: number and name go into %1 and %2,
    // the frequency into %3, and mode, data and split into %4 to %6. This gives, for example, `5
    // "NAME" 7074000 USB data off split off`, then the tones.
    const QString number = rig::ChannelText(c.number);
    if (c.blank)
        return QStringLiteral("%1 blank").arg(number);
    QString line = QStringLiteral("%1 \"%2\" %3 %4 data %5 split %6")
                       .arg(number, c.name.trimmed())
                       .arg(c.rx.frequencyHz)
                       .arg(modeName(c.rx.mode), c.rx.data ? QStringLiteral("on") : QStringLiteral("off"),
                            c.split ? QStringLiteral("on") : QStringLiteral("off"));
    if (c.split)
        line += QStringLiteral(" tx %1 %2").arg(c.tx.frequencyHz).arg(modeName(c.tx.mode));
    line += QStringLiteral(" tones rx %1, tx %2").arg(toneText(c.rx), toneText(c.tx));
    return line;
}

// The cells of a row as the CSV writes them, quotes taken off.
QStringList csvCells(const QString& row)
{
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < row.size(); ++i) {
        const QChar ch = row[i];
        if (quoted) {
            if (ch == u'"' && i + 1 < row.size() && row[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (ch == u'"') {
                quoted = false;
            } else {
                cell += ch;
            }
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == u',') {
            cells << cell;
            cell.clear();
        } else {
            cell += ch;
        }
    }
    cells << cell;
    return cells;
}

std::optional<int> channelArg(const QString& text)
{
    return rig::ChannelFromText(text);
}

// The range a bare `mem list` reads. Both ends are inclusive.
struct Range {
    int first = 1;
    int last = 101;
};

// Needs exactly one '-' between two channels with the first not past the last. "3-7" passes;
// "7-3", "3" and "3-5-7" give nullopt.
std::optional<Range> rangeArg(const QString& text)
{
    const QStringList parts = text.split(u'-');
    if (parts.size() != 2)
        return std::nullopt;
    const auto a = channelArg(parts[0]);
    const auto b = channelArg(parts[1]);
    if (!a || !b || *a > *b)
        return std::nullopt;
    return Range{*a, *b};
}

// What `mem set` gives beyond the number, checked.
struct SetArgs {
    qint64 hz = 0;
    quint8 mode = 0;
    std::optional<QString> name;
    std::optional<int> filter;
    std::optional<bool> data;
    std::optional<std::pair<qint64, quint8>> tx;
};

// args is the whole command: [2] the channel, [3] the frequency, [4] the mode, then options from
// index 5. *why is set on every failure. A repeated option keeps its last value.
std::optional<SetArgs> setArgs(const QStringList& args, QString* why)
{
    SetArgs s;
    if (args.size() < 5) {
        *why = kUsage;
        return std::nullopt;
    }
    const auto hz = hertz(args[3]);
    const auto mode = modeCode(args[4]);
    if (!hz || !mode) {
        *why = QStringLiteral("'%1 %2' is not a frequency in hertz and a mode (LSB, USB, AM, CW, RTTY, FM, CW-R, "
                              "RTTY-R)")
                   .arg(args[3], args[4]);
        return std::nullopt;
    }
    s.hz = *hz;
    s.mode = *mode;
    for (qsizetype i = 5; i < args.size(); ++i) {
        const QString& opt = args[i];
        // Checked before a value is taken, so an option in last place falls to the final branch
        // and is reported as lacking its value.
        const bool hasValue = i + 1 < args.size();
        if (opt == u"--name" && hasValue) {
            s.name = args[++i];
        } else if (opt == u"--filter" && hasValue) {
            const QString v = args[++i];
            if (v != u"1" && v != u"2" && v != u"3") {
                *why = QStringLiteral("--filter '%1' is not 1, 2 or 3").arg(v);
                return std::nullopt;
            }
            s.filter = v.toInt();
        } else if (opt == u"--data" && hasValue) {
            const QString v = args[++i];
            if (v != u"on" && v != u"off") {
                *why = QStringLiteral("--data '%1' is not on or off").arg(v);
                return std::nullopt;
            }
            s.data = v == u"on";
        } else if (opt == u"--tx" && i + 2 < args.size()) {
            const auto txHz = hertz(args[i + 1]);
            const auto txMode = modeCode(args[i + 2]);
            if (!txHz || !txMode) {
                *why =
                    QStringLiteral("--tx '%1 %2' is not a frequency in hertz and a mode").arg(args[i + 1], args[i + 2]);
                return std::nullopt;
            }
            s.tx = std::pair{*txHz, *txMode};
            // Together with the loop's ++i, this steps over both values of --tx.
            i += 2;
        } else {
            *why = QStringLiteral("'%1' is not an option of mem set (or lacks its value)\n%2").arg(opt, kUsage);
            return std::nullopt;
        }
    }
    return s;
}

// The edit `mem set` makes: a blank channel is filled from what the operator gave (and
// the record's plain defaults: no tone, 88.5 Hz, no select mark); a filled one changes
// what was given. Without split the transmit side follows the receive side.
void applySet(rig::TMemoryChannel& c, const SetArgs& s)
{
    if (c.blank) {
        const int number = c.number;
        c = rig::TMemoryChannel{};
        c.number = number;
        c.blank = false;
    }
    c.rx.frequencyHz = s.hz;
    c.rx.mode = s.mode;
    if (s.filter)
        c.rx.filter = *s.filter;
    if (s.data)
        c.rx.data = *s.data;
    if (s.name)
        c.name = *s.name;
    if (s.tx) {
        c.split = true;
        c.tx.frequencyHz = s.tx->first;
        c.tx.mode = s.tx->second;
        c.tx.filter = c.rx.filter;
        c.tx.data = c.rx.data;
    } else if (!c.split) {
        c.tx.frequencyHz = c.rx.frequencyHz;
        c.tx.mode = c.rx.mode;
        c.tx.filter = c.rx.filter;
        c.tx.data = c.rx.data;
    }
}

// Lives for one RunMem call and holds the caller's radio, stream and error sink by reference. Each
// method returns an ExitStatus.
struct Mem {
    TRadio& radio;
    QTextStream& out;
    const std::function<void(const QString&)>& say;

    // Prints the radio's own detail when it has one, else the generic failure text. Invalid maps
    // to BadUsage; any other failure maps to NoAnswer.
    int failed(const TRadioOutcome& o)
    {
        say(o.detail.isEmpty() ? RadioFailureText(o.failure) : o.detail);
        return o.failure == TRadioFailure::Invalid ? BadUsage : NoAnswer;
    }

    // One ReadChannel job per call. On failure *status is set and nullopt is returned.
    std::optional<rig::TMemoryChannel> read(int number, int* status)
    {
        const TRadioResult<rig::TMemoryChannel> r = await(radio.ReadChannel(number));
        if (!r.ok()) {
            *status = failed(r);
            return std::nullopt;
        }
        return r.value;
    }

    int list(const Range& range)
    {
        // Lines are printed as each channel is read. A failed read stops the list with its status,
        // but the lines already printed stay.
        for (int n = range.first; n <= range.last; ++n) {
            int status = Ok;
            const auto c = read(n, &status);
            if (!c)
                return status;
            out << channelLine(*c) << Qt::endl;
        }
        return Ok;
    }

    int show(int number)
    {
        int status = Ok;
        const auto c = read(number, &status);
        if (!c)
            return status;
        if (c->blank) {
            out << "channel: " << rig::ChannelText(number) << Qt::endl << "blank" << Qt::endl;
            return Ok;
        }
        // Pairs each CSV column name with the row's cell, stopping at the shorter list, so the
        // output reads "column: value".
        const QStringList cells = csvCells(rig::ChannelCsvRow(*c));
        const QStringList& columns = rig::ChannelCsvColumns();
        for (qsizetype i = 0; i < columns.size() && i < cells.size(); ++i)
            out << columns[i] << ": " << cells[i] << Qt::endl;
        return Ok;
    }

    int recall(int number)
    {
        // Selecting the channel comes first, so MemoryToVfo copies that channel and not whichever
        // was selected before.
        if (const TRadioOutcome o = await(radio.SelectChannel(number)); !o.ok())
            return failed(o);
        if (const TRadioOutcome o = await(radio.MemoryToVfo()); !o.ok())
            return failed(o);
        // Memory to VFO leaves memory mode: the VFO in use holds the channel now.
        const TRadioResult<qint64> hz = await(radio.ReadVfoFrequencyHz(TVfoRef::Selected));
        // Both reads are awaited before either is checked. A frequency failure is reported ahead
        // of a mode failure.
        const TRadioResult<TVfoMode> mode = await(radio.ReadVfoMode(TVfoRef::Selected));
        if (!hz.ok())
            return failed(hz);
        if (!mode.ok())
            return failed(mode);
        out << "channel " << rig::ChannelText(number) << " is in the VFO: " << hz.value << " Hz "
            << modeName(mode.value.code) << " data " << (mode.value.data ? "on" : "off") << Qt::endl;
        return Ok;
    }

    // Selects the channel, writes the VFO into it, then reads the channel back so the line printed
    // is what the radio now holds.
    int store(int number)
    {
        if (const TRadioOutcome o = await(radio.SelectChannel(number)); !o.ok())
            return failed(o);
        if (const TRadioOutcome o = await(radio.VfoToMemory()); !o.ok())
            return failed(o);
        int status = Ok;
        const auto c = read(number, &status);
        if (!c)
            return status;
        out << channelLine(*c) << Qt::endl;
        out << "memory mode on channel " << rig::ChannelText(number) << Qt::endl;
        return Ok;
    }

    int set(int number, const SetArgs& s)
    {
        // The lambda carries its own copy of the arguments. show then makes a fresh read, so the
        // output is the channel as stored, not as edited here.
        const TRadioOutcome o = await(radio.EditChannel(number, [s](rig::TMemoryChannel& c) { applySet(c, s); }));
        if (!o.ok())
            return failed(o);
        return show(number);
    }

    // Prints nothing on success.
    int clear(int number)
    {
        const TRadioOutcome o = await(radio.ClearChannel(number));
        return o.ok() ? Ok : failed(o);
    }

    // Every channel is read before the file is opened, so a failed read leaves any existing file
    // untouched. QSaveFile replaces the file only on commit, so a failed write does not leave it
    // half overwritten.
    int exportTo(const QString& path)
    {
        std::vector<rig::TMemoryChannel> all;
        for (int n = 1; n <= rig::Transceiver().channels.count; ++n) {
            int status = Ok;
            const auto c = read(n, &status);
            if (!c)
                return status;
            all.push_back(*c);
        }
        QSaveFile file(path);
        const QByteArray csv = rig::ChannelsToCsv(all).toUtf8();
        if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit()) {
            say(QStringLiteral("%1: not written: %2").arg(path, file.errorString()));
            return NoAnswer;
        }
        out << all.size() << " channels written to " << path << Qt::endl;
        return Ok;
    }

    // A file that will not open or does not parse gives BadUsage before any radio job. Each
    // channel in the file is read from the radio and compared, and channels that already match are
    // skipped. Without --write only the differences are printed; with it the changed channels go
    // to TChannelBatch.
    int importFrom(const QString& path, bool write)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            say(QStringLiteral("%1: %2").arg(path, file.errorString()));
            return BadUsage;
        }
        const rig::ChannelCsvImport parsed = rig::ChannelsFromCsv(QString::fromUtf8(file.readAll()));
        if (!parsed.ok()) {
            say(QStringLiteral("%1: %2; nothing written").arg(path, parsed.error));
            return BadUsage;
        }
        std::vector<rig::TMemoryChannel> changed;
        for (const rig::TMemoryChannel& next : parsed.channels) {
            int status = Ok;
            const auto now = read(next.number, &status);
            if (!now)
                return status;
            const QStringList differ = rig::ChannelDifferences(*now, next);
            if (differ.isEmpty())
                continue;
            changed.push_back(next);
            // With --write the per-channel lines are not printed; the batch report stands in for
            // them.
            if (write)
                continue;
            out << rig::ChannelText(next.number) << ":";
            // A channel that turns blank or filled is printed whole. Otherwise each differing
            // field prints as "field old -> new". A field whose name is not among the CSV columns
            // is left out.
            if (now->blank != next.blank) {
                out << (next.blank ? " cleared (was " + channelLine(*now) + ")" : " filled: " + channelLine(next));
            } else {
                const QStringList oldCells = csvCells(rig::ChannelCsvRow(*now));
                const QStringList newCells = csvCells(rig::ChannelCsvRow(next));
                const QStringList& columns = rig::ChannelCsvColumns();
                QStringList parts;
                for (const QString& field : differ) {
                    const qsizetype i = columns.indexOf(field);
                    if (i >= 0 && i < oldCells.size() && i < newCells.size())
                        parts << QStringLiteral("%1 %2 -> %3").arg(field, oldCells[i], newCells[i]);
                }
                out << " " << parts.join(QStringLiteral(", "));
            }
            out << Qt::endl;
        }
        if (!write) {
            out << changed.size() << " channels would change; nothing written (--write writes them)" << Qt::endl;
            return Ok;
        }
        if (changed.empty()) {
            out << "nothing to write: every channel holds what the file has" << Qt::endl;
            return Ok;
        }
        TChannelBatch batch(radio, changed);
        TChannelBatchReport report;
        QEventLoop loop;
        QObject::connect(&batch, &TChannelBatch::finished, &loop, [&](const TChannelBatchReport& r) {
            report = r;
            loop.quit();
        });
        batch.Start();
        // If Start has already finished the batch, its finished signal has come and gone and exec
        // would wait for ever, so the loop runs only while the batch is still running.
        if (batch.Running())
            loop.exec();
        if (!report.backupPath.isEmpty())
            out << "backup: " << report.backupPath << Qt::endl;
        out << "written: " << (report.written.isEmpty() ? QStringLiteral("none") : report.written.join(u' '))
            << Qt::endl;
        out << "not written: " << (report.notWritten.isEmpty() ? QStringLiteral("none") : report.notWritten.join(u' '))
            << Qt::endl;
        // The written and not-written lists are printed before a failure is reported, so a partial
        // batch still shows what landed.
        if (!report.ok) {
            say(report.error);
            return NoAnswer;
        }
        return Ok;
    }
};

}  // namespace

// Checks only the shape of the arguments and needs no radio. list takes nothing or one range;
// show, recall, store and clear take exactly one channel; set takes a channel plus everything
// setArgs accepts; export takes one file; import takes one file and an optional --write.
QString MemUsageError(const QStringList& args)
{
    if (args.size() < 2)
        return kUsage;
    const QString& sub = args[1];
    if (sub == u"list") {
        if (args.size() == 2)
            return QString();
        if (args.size() == 3 && rangeArg(args[2]))
            return QString();
        return args.size() == 3
                   ? QStringLiteral("'%1' is not a range of channels (FIRST-LAST, 1 to 99, P1, P2)").arg(args[2])
                   : kUsage;
    }
    if (sub == u"show" || sub == u"recall" || sub == u"store" || sub == u"clear" || sub == u"set") {
        // Only set may run past the channel argument; the other four must stop at it.
        if (args.size() < 3 || (sub != u"set" && args.size() != 3))
            return kUsage;
        if (!channelArg(args[2]))
            return QStringLiteral("'%1' is not a channel (1 to 99, P1, P2)").arg(args[2]);
        if (sub == u"set") {
            QString why;
            if (!setArgs(args, &why))
                return why;
        }
        return QString();
    }
    if (sub == u"export")
        return args.size() == 3 ? QString() : kUsage;
    if (sub == u"import") {
        if (args.size() == 3 || (args.size() == 4 && args[3] == u"--write"))
            return QString();
        return kUsage;
    }
    return QStringLiteral("'%1' is not a mem command\n%2").arg(sub, kUsage);
}

// Validating first is what makes the dereferences of rangeArg, channelArg and setArgs below safe
// from an empty optional.
int RunMem(TRadio& radio, const QStringList& args, QTextStream& out, const std::function<void(const QString&)>& say)
{
    if (const QString error = MemUsageError(args); !error.isEmpty()) {
        say(error);
        return BadUsage;
    }
    Mem m{radio, out, say};
    const QString& sub = args[1];
    if (sub == u"list")
        return m.list(args.size() == 3 ? *rangeArg(args[2]) : Range{});
    if (sub == u"export")
        return m.exportTo(args[2]);
    if (sub == u"import")
        return m.importFrom(args[2], args.size() == 4);
    const int number = *channelArg(args[2]);
    if (sub == u"show")
        return m.show(number);
    if (sub == u"recall")
        return m.recall(number);
    if (sub == u"store")
        return m.store(number);
    if (sub == u"clear")
        return m.clear(number);
    QString why;
    return m.set(number, *setArgs(args, &why));
}

}  // namespace civctl
