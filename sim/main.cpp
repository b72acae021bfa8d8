// SPDX-License-Identifier: GPL-3.0-or-later
// civsim: a simulated transceiver on a pseudo-terminal, for trying the program by hand.
// Prints the port's path on its first line and runs until SIGINT, SIGTERM or SIGHUP.
#include "platform/os/StopSignals.h"
#include "platform/rtl/Version.h"
#include "sim/SimulatedTransceiver.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

constexpr int kUsageError = 2;

struct FaultName {
    const char* name;
    civsim::Fault fault;
};
constexpr FaultName kFaults[] = {
    {"silence", civsim::Fault::Silence},     {"echo", civsim::Fault::Echo},
    {"noise", civsim::Fault::Noise},         {"late", civsim::Fault::LateReply},
    {"refuse", civsim::Fault::RefuseAll},    {"short-register", civsim::Fault::ShortRegisterReply},
    {"broadcast", civsim::Fault::Broadcast}, {"collision", civsim::Fault::Collision},
};

[[noreturn]] void usageError(const QString& message)
{
    std::fprintf(stderr, "civsim: %s\nTry 'civsim --help'.\n", qPrintable(message));
    std::exit(kUsageError);
}

qint64 number(const QCommandLineParser& p, const QString& name, qint64 min, qint64 max, int base = 10)
{
    bool ok = false;
    const qint64 v = p.value(name).toLongLong(&ok, base);
    if (!ok || v < min || v > max)
        usageError(QStringLiteral("--%1 '%2' is not a number from %3 to %4")
                       .arg(name, p.value(name))
                       .arg(base == 16 ? QString::number(min, 16).rightJustified(2, u'0') : QString::number(min))
                       .arg(base == 16 ? QString::number(max, 16).rightJustified(2, u'0') : QString::number(max)));
    return v;
}

std::optional<civsim::Fault> faultNamed(const QString& name)
{
    for (const FaultName& f : kFaults)
        if (name == QLatin1String(f.name))
            return f.fault;
    return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("civsim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A simulated transceiver at address 94 on a pseudo-terminal, answering controller E0.\n"
                       "Prints the port's path on its first line; open that path at 9600 8N1.\n"
                       "Runs until interrupted (SIGINT, SIGTERM or SIGHUP)."));
    parser.addHelpOption();
    parser.addVersionOption();
    const civsim::Options defaults;
    parser.addOption({QStringLiteral("freq"), QStringLiteral("Start frequency in Hz, up to 9999999999."),
                      QStringLiteral("HZ"), QString::number(defaults.frequencyHz)});
    parser.addOption({QStringLiteral("mode"),
                      QStringLiteral("Start mode code in hex, 00 to 08 (00 LSB, 01 USB, 02 AM, 03 CW ...)."),
                      QStringLiteral("CODE"), QStringLiteral("01")});
    parser.addOption({QStringLiteral("filter"), QStringLiteral("Start filter number, 1 to 3."), QStringLiteral("N"),
                      QString::number(defaults.filter)});
    parser.addOption({QStringLiteral("power"), QStringLiteral("Start transmit power level, 0 to 255."),
                      QStringLiteral("LEVEL"), QString::number(defaults.power)});
    parser.addOption(
        {QStringLiteral("bps"),
         QStringLiteral("Send replies no faster than N bits per second (10 bits a byte); 0 sends at once."),
         QStringLiteral("N"), QStringLiteral("0")});
    parser.addOption(
        {QStringLiteral("fault"),
         QStringLiteral("Switch a fault on (repeatable): silence (answers nothing), echo (echoes each "
                        "command first), noise (junk bytes before replies), late (replies after the "
                        "controller's read time-out), refuse (FA to everything), short-register (FA to "
                        "band register reads), broadcast (unsolicited frequency frames), collision (every other reply "
                        "broken off by jam bytes)."),
         QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("transceive"),
                      QStringLiteral("Turn the dial N times a second, telling every listener (address 00) the new "
                                     "frequency, and every tenth time the mode; 0: off."),
                      QStringLiteral("N"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("second-device"),
                      QStringLiteral("Another device at address HEX answers every command first; 00: none."),
                      QStringLiteral("HEX"), QStringLiteral("00")});
    parser.addOption({QStringLiteral("log"), QStringLiteral("Append every frame received, as hex, to FILE."),
                      QStringLiteral("FILE")});

    if (!parser.parse(QCoreApplication::arguments()))
        usageError(parser.errorText());
    // --help-all is listed by the help option too; the simulator has no toolkit options to add.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("%s\n", qPrintable(rtl::VersionLine(QStringLiteral("civsim"))));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        usageError(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));

    civsim::Options options;
    options.frequencyHz = number(parser, QStringLiteral("freq"), 0, 9'999'999'999);
    options.mode = static_cast<quint8>(number(parser, QStringLiteral("mode"), 0x00, 0x08, 16));
    options.filter = static_cast<quint8>(number(parser, QStringLiteral("filter"), 1, 3));
    options.power = static_cast<int>(number(parser, QStringLiteral("power"), 0, 255));
    options.bitsPerSecond = static_cast<int>(number(parser, QStringLiteral("bps"), 0, 10'000'000));
    options.logFile = parser.value(QStringLiteral("log"));
    options.transceivePerSecond = static_cast<int>(number(parser, QStringLiteral("transceive"), 0, 1000));
    options.secondDevice = static_cast<quint8>(number(parser, QStringLiteral("second-device"), 0x00, 0xDF, 16));
    QList<civsim::Fault> faults;
    for (const QString& name : parser.values(QStringLiteral("fault"))) {
        const auto f = faultNamed(name);
        if (!f)
            usageError(QStringLiteral("unknown fault '%1'").arg(name));
        faults.append(*f);
    }

    // Before the simulator's thread starts, so a stop never finds the port half made.
    StopSignals stop;
    QObject::connect(&stop, &StopSignals::received, &app, [] { QCoreApplication::quit(); });
    civsim::SimulatedTransceiver radio(options);
    for (civsim::Fault f : faults)
        radio.setFault(f, true);
    if (!radio.start()) {
        std::fprintf(stderr, "civsim: %s\n", qPrintable(radio.errorString()));
        return 1;
    }
    std::printf("%s\n", qPrintable(radio.portPath()));
    std::fflush(stdout);

    QCoreApplication::exec();
    radio.stop();
    return 0;
}
