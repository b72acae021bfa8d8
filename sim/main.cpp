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

// Exit status for any bad command line, kept apart from the 1 that main returns when the simulator
// fails to start.
constexpr int kUsageError = 2;
// By hand the meter should look alive; tests of exact readings pass --s-meter-noise 0.
constexpr int kToolMeterNoise = 3;

// Pairs a --fault spelling with the fault it switches on.
struct FaultName {
    const char* name;
    civsim::Fault fault;
};
// One entry for each of the eleven Fault values. A fault left out of this table could not be
// switched on from the command line.
constexpr FaultName kFaults[] = {
    {"silence", civsim::Fault::Silence},
    {"echo", civsim::Fault::Echo},
    {"noise", civsim::Fault::Noise},
    {"late", civsim::Fault::LateReply},
    {"refuse", civsim::Fault::RefuseAll},
    {"short-register", civsim::Fault::ShortRegisterReply},
    {"broadcast", civsim::Fault::Broadcast},
    {"collision", civsim::Fault::Collision},
    {"memory-corrupt", civsim::Fault::MemoryWriteCorrupt},
    {"scope-drop", civsim::Fault::ScopeDropDivision},
    {"scope-corrupt", civsim::Fault::ScopeBadDivision},
};

// Prints the message and the help hint to standard error, then ends the process with kUsageError.
// It never returns, so callers need no error path after it.
[[noreturn]] void usageError(const QString& message)
{
    std::fprintf(stderr, "civsim: %s\nTry 'civsim --help'.\n", qPrintable(message));
    std::exit(kUsageError);
}

// Reads option `name` as an integer in `base` and exits through usageError unless the text parses
// and lies in min..max inclusive. Every option read this way has a default value, so an option
// left out yields its default rather than an error.
qint64 number(const QCommandLineParser& p, const QString& name, qint64 min, qint64 max, int base = 10)
{
    bool ok = false;
    const qint64 v = p.value(name).toLongLong(&ok, base);
    // Both a failed parse and a value out of range take the same message, which quotes the text
    // exactly as it was given.
    if (!ok || v < min || v > max)
        usageError(
            QStringLiteral("--%1 '%2' is not a number from %3 to %4")
                .arg(name, p.value(name))
                .arg(base == 16 ? QString::number(min, 16).rightJustified(2, u'0').toUpper() : QString::number(min))
                .arg(base == 16 ? QString::number(max, 16).rightJustified(2, u'0').toUpper() : QString::number(max)));
    return v;
}

// The keyer level (0..255 for 6..48 words a minute) nearest to `wpm`.
int keyerLevelFor(int wpm)
{
    // Maps 6..48 words a minute linearly onto 0..255 and rounds to the nearest level; the +21 is
    // half of the 42-word span. For example, 20 gives (14*255+21)/42 = 3591/42 = 85, the Options
    // default, while 6 gives 0 and 48 gives 255.
    return ((wpm - 6) * 255 + 21) / 42;
}

// HZ:LEVEL, a signal the scope shows.
civsim::ScopeSignal signalNamed(const QString& text)
{
    // Exactly one colon is required. "14074000:80" splits into two parts, while "14074000" or
    // "1:2:3" leave both flags false and so fail.
    const QStringList parts = text.split(u':');
    bool hzOk = false, levelOk = false;
    // When the split does not give two parts, neither element is read and the flags stay false, so
    // the check below rejects the text without indexing past the list.
    const qint64 hz = parts.size() == 2 ? parts[0].toLongLong(&hzOk) : 0;
    const int level = parts.size() == 2 ? parts[1].toInt(&levelOk) : 0;
    // The frequency bound is the largest the header gives a register, not the tuned range, so a
    // signal may lie outside 30 kHz..74.8 MHz. The level is capped by kScopeAmplitudeMax.
    if (!hzOk || !levelOk || hz < 0 || hz > 9'999'999'999LL || level < 0 || level > civsim::kScopeAmplitudeMax)
        usageError(QStringLiteral("--signal '%1' is not HZ:LEVEL (a frequency in Hz, a level from 0 to %2)")
                       .arg(text)
                       .arg(civsim::kScopeAmplitudeMax));
    return {hz, level};
}

// Looks through kFaults in order for an exact, case-sensitive match. It returns nothing for an
// unknown name, so main can name it in the error.
std::optional<civsim::Fault> faultNamed(const QString& name)
{
    for (const FaultName& f : kFaults)
        if (name == QLatin1String(f.name))
            return f.fault;
    return std::nullopt;
}

}  // namespace

// Every option is parsed and checked before the simulator is built, so a usage error exits before
// any pseudo-terminal is opened.
int main(int argc, char* argv[])
{
    // The application object must exist before the parser reads its arguments and before the event
    // loop that a stop signal ends.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("civsim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A simulated transceiver at address 94 (or --address) on a pseudo-terminal, answering controller E0.\n"
        "Prints the port's path on its first line; open that path at 9600 8N1.\n"
        "Runs until interrupted (SIGINT, SIGTERM or SIGHUP).\n"
        "\n"
        "It is as strict as the transceiver:\n"
        "  - FA for a frequency outside 30 kHz to 74.8 MHz (05, 25 00/01, band register writes), for modes\n"
        "    other than 00 to 05, 07 and 08, and for data modes (1A 06) other than 00 and 01.\n"
        "  - Transceive is on: a change it did not get from the controller (the dial, --dial) goes at once\n"
        "    to address 00 as FE FE 00 94 00 <frequency> FD or FE FE 00 94 01 <mode> <filter> FD; the\n"
        "    controller's own sets are not told back.\n"
        "  - Meters (15 02 S, 11 Po, 12 SWR, 13 ALC): on receive the S-meter wanders around its level and the\n"
        "    others read 0; on the air (1C 00 01 or CW) S reads 0, Po follows the power level, SWR and ALC\n"
        "    their readings.\n"
        "  - VFO A and B (07 00, 07 01, 07 B0 swaps) with their own frequency and mode (25, 26); split 0F.\n"
        "  - CW (17, up to 30 characters) only in CW or CW-R mode, keyed at the keyer speed (14 0C,\n"
        "    0000 to 0255 for 6 to 48 words a minute) and on the air meanwhile; 17 FF and 1C 00 00 stop it.\n"
        "  - Band registers (1A 01) hold a data-and-tone byte (data mode high, tone low) and the repeater\n"
        "    and tone-squelch tones (00 08 85 = 88.5 Hz), stored as written.\n"
        "  - Switched off (18 00) it is silent until a switch-on (18 01) after a run of FE bytes for the\n"
        "    rate of --bps: 7 at 4800, 13 at 9600 (and unpaced), 25 at 19200, 50 at 38400, 75 at 57600,\n"
        "    150 at 115200.\n"
        "  - The spectrum scope (27): on/off 27 10, waveform output 27 11, mode 27 14 00, span 27 15 00\n"
        "    (half-width 2.5 to 500 kHz), fixed edges 27 16 00, hold 27 17 00, reference level 27 19 00,\n"
        "    speed 27 1A 00. With the scope and its output on, sweeps of 11 frames (27 00) go to address 00\n"
        "    between the replies: noise, a carrier 1.5 kHz above the tuned frequency, the --signal ones,\n"
        "    and on the air the transmitter's own."));
    parser.addHelpOption();
    parser.addVersionOption();
    // A default-built Options supplies the defaults shown in the help text and the --freq bounds,
    // so they follow the header's values.
    const civsim::Options defaults;
    parser.addOption({QStringLiteral("freq"), QStringLiteral("Start frequency in Hz, 30000 to 74800000."),
                      QStringLiteral("HZ"), QString::number(defaults.frequencyHz)});
    // The default is given as the text "01" because this option is read in hex, not from the
    // numeric default.
    parser.addOption({QStringLiteral("mode"),
                      QStringLiteral("Start mode code in hex: 00 LSB, 01 USB, 02 AM, 03 CW, 04 RTTY, 05 FM, 07 CW-R, "
                                     "08 RTTY-R."),
                      QStringLiteral("CODE"), QStringLiteral("01")});
    parser.addOption({QStringLiteral("filter"), QStringLiteral("Start filter number, 1 to 3."), QStringLiteral("N"),
                      QString::number(defaults.filter)});
    parser.addOption({QStringLiteral("power"), QStringLiteral("Start transmit power level, 0 to 255."),
                      QStringLiteral("LEVEL"), QString::number(defaults.power)});
    parser.addOption(
        {QStringLiteral("bps"),
         QStringLiteral("Send replies no faster than N bits per second (10 bits a byte); 0 sends at once. The "
                        "switch-on's FE run follows this rate."),
         QStringLiteral("N"), QStringLiteral("0")});
    parser.addOption(
        {QStringLiteral("fault"),
         QStringLiteral("Switch a fault on (repeatable): silence (answers nothing), echo (echoes each "
                        "command first), noise (junk bytes before replies), late (replies after the "
                        "controller's read time-out), refuse (FA to everything), short-register (FA to "
                        "band register reads), broadcast (unsolicited frequency frames), collision (every other reply "
                        "broken off by jam bytes), memory-corrupt (a memory channel write stored with one byte "
                        "changed), scope-drop (every other sweep lacks a division), scope-corrupt "
                        "(every other sweep has a division numbered in no packed decimal)."),
         QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("dial"),
                      QStringLiteral("Turn the dial N times a second, 10 Hz a step; with transceive on every step "
                                     "goes to address 00, and every tenth the mode as well; 0: still."),
                      QStringLiteral("N"), QStringLiteral("0")});
    // A hidden alias for --dial. It is read only when --dial itself is absent, so --dial wins when
    // both are given.
    QCommandLineOption oldDial(QStringLiteral("transceive"), QStringLiteral("Older name of --dial."),
                               QStringLiteral("N"), QStringLiteral("0"));
    oldDial.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(oldDial);
    // A flag without a value: its presence alone turns the transceive setting off.
    parser.addOption({QStringLiteral("no-transceive"),
                      QStringLiteral("Switch the transceive setting off: changes are not told to address 00.")});
    parser.addOption({QStringLiteral("s-meter"),
                      QStringLiteral("S-meter level on receive, 0 to 255 (0 S0, 120 S9, 241 S9+60 dB); %1 by default.")
                          .arg(defaults.sMeter),
                      QStringLiteral("LEVEL"), QString::number(defaults.sMeter)});
    parser.addOption({QStringLiteral("s-meter-noise"),
                      QStringLiteral("How far the S-meter wanders either way on receive, 0 to 50; 0: steady. "
                                     "%1 by default.")
                          .arg(kToolMeterNoise),
                      QStringLiteral("N"), QString::number(kToolMeterNoise)});
    parser.addOption({QStringLiteral("swr"),
                      QStringLiteral("SWR meter reading on the air, 0 to 255 (0 = 1.0, 48 = 1.5, 80 = 2.0, "
                                     "120 = 3.0); %1 (about 1.3) by default.")
                          .arg(defaults.swrReading),
                      QStringLiteral("READING"), QString::number(defaults.swrReading)});
    parser.addOption({QStringLiteral("wpm"),
                      QStringLiteral("Start keyer speed in words a minute, 6 to 48; 20 by default."),
                      QStringLiteral("N"), QString::number(20)});
    parser.addOption({QStringLiteral("address"),
                      QStringLiteral("The transceiver's own address in hex, 01 to DF (not E0, the controller); "
                                     "94 by default."),
                      QStringLiteral("HEX"), QStringLiteral("94")});
    parser.addOption({QStringLiteral("second-device"),
                      QStringLiteral("Another device at address HEX answers every command first; 00: none."),
                      QStringLiteral("HEX"), QStringLiteral("00")});
    parser.addOption({QStringLiteral("signal"),
                      QStringLiteral("A signal the scope shows at HZ with LEVEL 0 to %1 (repeatable).")
                          .arg(civsim::kScopeAmplitudeMax),
                      QStringLiteral("HZ:LEVEL")});
    parser.addOption({QStringLiteral("log"), QStringLiteral("Append every frame received, as hex, to FILE."),
                      QStringLiteral("FILE")});

    // Calling parse() rather than process() sends parse errors through usageError with status 2
    // and leaves help and version to the checks below.
    if (!parser.parse(QCoreApplication::arguments()))
        usageError(parser.errorText());
    // --help-all is listed by the help option too; the simulator has no toolkit options to add.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        // Help goes to standard output with status 0, since it was asked for.
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("%s\n", qPrintable(rtl::VersionLine(QStringLiteral("civsim"))));
        return 0;
    }
    // Positional arguments are not accepted; only the first is named in the error.
    if (!parser.positionalArguments().isEmpty())
        usageError(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));

    civsim::Options options;
    // The lowest and highest defaults are 30 kHz and 74.8 MHz. The command line offers no way to
    // widen this range.
    options.frequencyHz = number(parser, QStringLiteral("freq"), defaults.lowestHz, defaults.highestHz);
    // Read as hex in 00..08, then 06 is rejected on its own as the one gap in that range.
    options.mode = static_cast<quint8>(number(parser, QStringLiteral("mode"), 0x00, 0x08, 16));
    if (options.mode == 0x06)
        usageError(QStringLiteral("--mode '%1' is not a mode the transceiver has (00 to 05, 07, 08)")
                       .arg(parser.value(QStringLiteral("mode"))));
    options.filter = static_cast<quint8>(number(parser, QStringLiteral("filter"), 1, 3));
    options.power = static_cast<int>(number(parser, QStringLiteral("power"), 0, 255));
    // The upper bound is only a sanity cap. A value of 0 leaves output unpaced, and the wake-up
    // run of FE bytes is then taken as at 9600.
    options.bitsPerSecond = static_cast<int>(number(parser, QStringLiteral("bps"), 0, 10'000'000));
    options.logFile = parser.value(QStringLiteral("log"));
    // --dial is read first, with its default of 0. The hidden older name replaces it only when
    // that name is given alone.
    options.dialPerSecond = static_cast<int>(number(parser, QStringLiteral("dial"), 0, 1000));
    if (parser.isSet(QStringLiteral("transceive")) && !parser.isSet(QStringLiteral("dial")))
        options.dialPerSecond = static_cast<int>(number(parser, QStringLiteral("transceive"), 0, 1000));
    // Transceive is on unless the flag is given, as on the transceiver.
    options.transceive = !parser.isSet(QStringLiteral("no-transceive"));
    options.sMeter = static_cast<int>(number(parser, QStringLiteral("s-meter"), 0, 255));
    options.sMeterNoise = static_cast<int>(number(parser, QStringLiteral("s-meter-noise"), 0, 50));
    options.swrReading = static_cast<int>(number(parser, QStringLiteral("swr"), 0, 255));
    // Words a minute are checked as 6..48 and then stored as the keyer level; 20 becomes 85.
    options.keyerLevel = keyerLevelFor(static_cast<int>(number(parser, QStringLiteral("wpm"), 6, 48)));
    // Both address options stop at DF, so neither can be E0, the controller's address. The second
    // device may be 00, meaning none, but the transceiver's own address starts at 01.
    options.secondDevice = static_cast<quint8>(number(parser, QStringLiteral("second-device"), 0x00, 0xDF, 16));
    options.address = static_cast<quint8>(number(parser, QStringLiteral("address"), 0x01, 0xDF, 16));
    // Each --signal is added in the order given; a malformed one exits here.
    for (const QString& text : parser.values(QStringLiteral("signal")))
        options.scopeSignals.append(signalNamed(text));
    // Fault names are all checked before the radio exists, so an unknown name exits without
    // creating a port.
    QList<civsim::Fault> faults;
    for (const QString& name : parser.values(QStringLiteral("fault"))) {
        const auto f = faultNamed(name);
        if (!f)
            usageError(QStringLiteral("unknown fault '%1'").arg(name));
        faults.append(*f);
    }

    // Before the simulator's thread starts, so a stop never finds the port half made.
    StopSignals stop;
    // Quitting the event loop makes exec() return, which leads to the orderly stop below.
    QObject::connect(&stop, &StopSignals::received, &app, [] { QCoreApplication::quit(); });
    civsim::SimulatedTransceiver radio(options);
    // The faults are switched on before start(), so they are in effect from the first frame the
    // thread reads.
    for (civsim::Fault f : faults)
        radio.setFault(f, true);
    // A failure to start exits with 1, not the usage status, and prints the simulator's own error
    // text.
    if (!radio.start()) {
        std::fprintf(stderr, "civsim: %s\n", qPrintable(radio.errorString()));
        return 1;
    }
    // The stable symlink path is printed, not the /dev/pts device, so it stays valid across a
    // hang-up.
    std::printf("%s\n", qPrintable(radio.portPath()));
    // The flush is needed because, when standard output is a pipe, the path could otherwise sit in
    // a buffer while a reader waits for it.
    std::fflush(stdout);

    // Blocks until SIGINT, SIGTERM or SIGHUP quits the loop.
    QCoreApplication::exec();
    // Stops the simulator's thread before main returns. The destructor also stops it and removes
    // the port when radio goes out of scope.
    radio.stop();
    return 0;
}
