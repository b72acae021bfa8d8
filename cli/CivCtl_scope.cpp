// SPDX-License-Identifier: GPL-3.0-or-later
// civctl scope: each whole sweep as a line (its edges and its amplitudes as sent), or N
// sweeps as a waterfall picture, a row a sweep.
#include "cli/CivCtlScope.h"

#include "radio/Radio.h"
#include "radio/RadioText.h"
#include "rig/Capabilities.h"
#include "rig/ScopeSweep.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

namespace civctl {
namespace {

// An empty optional leaves that scope setting on the radio as it is. An empty png means sweeps go
// out as text lines.
struct ScopeArgs {
    int count = 0;  // 0: until stopped
    std::optional<qint64> spanHz;
    std::optional<int> mode;
    std::optional<int> speed;
    QString png;
};

// What the arguments ask for, or why not.
std::optional<ScopeArgs> parse(const QStringList& args, QString* error)
{
    ScopeArgs a;
    const auto fail = [error](const QString& why) {
        *error = why + QStringLiteral(": Usage: civctl ") + QString::fromLatin1(kScopeSynopsis);
        return std::nullopt;
    };
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& opt = args[i];
        // Checked before the name is looked at, so an unknown word in last place is reported as
        // needing a value rather than as unknown.
        if (i + 1 >= args.size())
            return fail(QStringLiteral("'%1' needs a value").arg(opt));
        const QString& v = args[++i];
        bool ok = false;
        if (opt == u"--count") {
            a.count = v.toInt(&ok);
            if (!ok || a.count < 1 || a.count > 1'000'000)
                return fail(QStringLiteral("--count must be 1 to 1000000: '%1'").arg(v));
        } else if (opt == u"--span") {
            const qint64 hz = v.toLongLong(&ok);
            if (!ok || !rig::IsScopeSpan(hz)) {
                QStringList spans;
                for (qint64 s : rig::Transceiver().scope.spansHz)
                    spans << QString::number(s);
                return fail(QStringLiteral("--span must be one of %1 (hertz either side): '%2'")
                                .arg(spans.join(QStringLiteral(", ")), v));
            }
            a.spanHz = hz;
        } else if (opt == u"--mode") {
            if (v == u"centre" || v == u"center")
                a.mode = static_cast<int>(rig::ScopeMode::Centre);
            else if (v == u"fixed")
                a.mode = static_cast<int>(rig::ScopeMode::Fixed);
            else
                return fail(QStringLiteral("--mode must be centre or fixed: '%1'").arg(v));
        } else if (opt == u"--speed") {
            if (v == u"fast")
                a.speed = static_cast<int>(rig::ScopeSpeed::Fast);
            else if (v == u"mid")
                a.speed = static_cast<int>(rig::ScopeSpeed::Mid);
            else if (v == u"slow")
                a.speed = static_cast<int>(rig::ScopeSpeed::Slow);
            else
                return fail(QStringLiteral("--speed must be fast, mid or slow: '%1'").arg(v));
        } else if (opt == u"--png") {
            if (v.isEmpty())
                return fail(QStringLiteral("--png needs a file name"));
            a.png = v;
        } else {
            --i;
            return fail(QStringLiteral("Unknown option '%1'").arg(opt));
        }
    }
    // A picture needs an end, so `scope --png w.png` alone records 100 sweeps.
    if (!a.png.isEmpty() && a.count == 0)
        a.count = 100;
    return a;
}

// A ramp from dark blue through green to yellow, readable without telling red from green:
// the viridis map at nine stops, between them linear.
QRgb rampColour(int amplitude)
{
    static constexpr std::array<std::array<int, 3>, 9> kStops{{{68, 1, 84},
                                                               {71, 44, 122},
                                                               {59, 81, 139},
                                                               {44, 113, 142},
                                                               {33, 144, 141},
                                                               {39, 173, 129},
                                                               {92, 200, 99},
                                                               {170, 220, 50},
                                                               {253, 231, 37}}};
    const double t = std::clamp(amplitude, 0, int{rig::kScopeAmplitudeMax}) / double(rig::kScopeAmplitudeMax) *
                     double(kStops.size() - 1);
    const auto i = std::min(static_cast<std::size_t>(t), kStops.size() - 2);
    const double f = t - double(i);
    const auto mix = [&](std::size_t c) {
        return static_cast<int>(std::lround(kStops[i][c] + f * (kStops[i + 1][c] - kStops[i][c])));
    };
    return qRgb(mix(0), mix(1), mix(2));
}

// The low edge, the high edge, then every amplitude, separated by spaces. The reserve allows about
// four characters per point.
QString sweepLine(const rig::TScopeSweep& s)
{
    QString line = QString::number(s.lowHz) + u' ' + QString::number(s.highHz);
    line.reserve(line.size() + static_cast<qsizetype>(rig::kScopePoints) * 4);
    for (quint8 a : s.amplitudes)
        line += u' ' + QString::number(a);
    return line;
}

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The parsed result is thrown away; the error stays empty when the arguments are good.
QString ScopeArgumentsError(const QStringList& args)
{
    QString error;
    parse(args, &error);
    return error;
}

// The plain returns 2, 1 and 0 are BadUsage, NoAnswer and Ok. Settings are sent in the order mode,
// span, speed, each one waited for. The first failure ends the command and the rest are not sent.
int ScopeCommand(TRadio& radio, const QStringList& args, QTextStream& out,
                 const std::function<void(const QString&)>& say, const std::function<bool()>& stopRequested)
{
    QString error;
    const std::optional<ScopeArgs> a = parse(args, &error);
    if (!a) {
        say(error);
        return 2;
    }
    const auto set = [&](const TRadioFuture<TRadioOutcome>& f, const QString& what) {
        const TRadioOutcome o = QFuture<TRadioOutcome>(f).result();
        if (!o.ok())
            say(QStringLiteral("Scope %1 Did not Update: %2").arg(what, RadioFailureText(o.failure)));
        return o.ok();
    };
    if (a->mode && !set(radio.SetScopeMode(*a->mode), QStringLiteral("Mode")))
        return 1;
    if (a->spanHz && !set(radio.SetScopeSpan(*a->spanHz), QStringLiteral("Span")))
        return 1;
    if (a->speed && !set(radio.SetScopeSpeed(*a->speed), QStringLiteral("Speed")))
        return 1;
    // A sweep whose first frame came before the sets were confirmed may show the old ones.
    const qint64 confirmedNs = nowNs();

    QEventLoop loop;
    QObject context;
    int shown = 0;
    quint64 early = 0;
    std::vector<std::array<quint8, rig::kScopePoints>> rows;
    qint64 firstNs = -1;
    qint64 lastNs = -1;
    const quint64 receivedBefore = radio.ScopeSweepsReceived();
    const quint64 droppedBefore = radio.ScopeSweepsDropped();
    const int id = radio.AddScopeObserver(&context, [&](const rig::TScopeSweep& s) {
        // Its wire time at the slowest line this program sets, over-counted: a whole
        // sweep takes no longer to come than this.
        const qint64 sweepNs = qint64{rig::Transceiver().scope.sweepWireBytes} * 10 * 1'000'000'000 / 4'800;
        // A sweep whose start, its timestamp less its wire time, falls before the settings were
        // confirmed is counted as early and skipped. This applies only when a setting was asked
        // for; otherwise every sweep counts.
        if (s.timestampNs - sweepNs < confirmedNs && (a->mode || a->spanHz || a->speed)) {
            ++early;
            return;
        }
        if (firstNs < 0)
            firstNs = s.timestampNs;
        lastNs = s.timestampNs;
        if (a->png.isEmpty())
            out << sweepLine(s) << Qt::endl;
        else
            rows.push_back(s.amplitudes);
        // With count 0 this never ends the loop; only the timer below does.
        if (a->count > 0 && ++shown >= a->count)
            loop.quit();
    });
    QTimer look;
    // Every 50 ms the timer checks for a stop request or a closed port. These are the only exits
    // when no count was given.
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if ((stopRequested && stopRequested()) || !radio.PortOpen())
            loop.quit();
    });
    look.start(50);
    loop.exec();
    // Removed right after the loop, so no sweep can reach the lambda's captured locals once this
    // function returns.
    radio.RemoveScopeObserver(id);

    // Differences from the counts taken before the observer was added, so they cover this command
    // only.
    const quint64 received = radio.ScopeSweepsReceived() - receivedBefore;
    const quint64 dropped = radio.ScopeSweepsDropped() - droppedBefore;
    const double seconds = lastNs > firstNs ? double(lastNs - firstNs) / 1e9 : 0.0;
    // Counts the intervals between shown sweeps over the time from first to last: 11 sweeps over 5
    // s give 2.00 sweeps/s. Fewer than two sweeps give 0.
    const double rate = seconds > 0 && shown > 1 ? double(shown - 1) / seconds : 0.0;
    say(QStringLiteral("%1 sweeps came, %2 shown, %3 dropped broken, %4 before the settings; %5 sweeps/s")
            .arg(received)
            .arg(shown)
            .arg(dropped)
            .arg(early)
            .arg(rate, 0, 'f', 2));
    // A hung-up port fails the command even when sweeps came, and no picture is written.
    if (!radio.PortOpen())
        return say(QStringLiteral("The port went away (hung up): %1").arg(radio.PortName())), 1;
    if (!a->png.isEmpty()) {
        if (rows.empty())
            return say(QStringLiteral("No sweep came: no picture written")), 1;
        // Each point is two pixels wide, with one row per sweep from top to bottom in arrival
        // order; x / 2 picks the point for a pixel.
        constexpr int kColumnsPerPoint = 2;
        QImage picture(static_cast<int>(rig::kScopePoints) * kColumnsPerPoint, static_cast<int>(rows.size()),
                       QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                line[x] = rampColour(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x / kColumnsPerPoint)]);
        }
        if (!picture.save(a->png, "PNG"))
            return say(QStringLiteral("Could not write the picture to '%1'").arg(a->png)), 2;
    }
    return 0;
}

}  // namespace civctl
