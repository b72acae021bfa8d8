// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The server's options as every program reads them: one table of command lines, each
// taken with the values it gives or refused with its message. civctl serve and the
// window programs' --listen each run it through their own command line.
#include "server/ServeOptions.h"
#include "tests/support/TestPrinters.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace civtest {

// One row of the table: a name, the arguments that follow the program's name, and the outcome
// expected. Taken rows are compared with options. BadValue rows pass the command-line parser but
// ReadServeOptions refuses them with error. BadUsage rows are refused by the parser itself, and
// error holds the parser's errorText.
struct ServeOptionsCase {
    enum Kind { Taken, BadValue, BadUsage };
    std::string name;
    QStringList arguments;
    Kind kind = Taken;
    QString error;          // the message of a refusal
    TServeOptions options;  // what a command line taken gives
};
using civtest::PrintTo;

// True when these six fields match. A field of TServeOptions not named here is never compared, so
// no row can catch a wrong value in it.
inline bool SameServeOptions(const TServeOptions& a, const TServeOptions& b)
{
    return a.listen == b.listen && a.host == b.host && a.port == b.port && a.maxTxSeconds == b.maxTxSeconds &&
           a.idleSeconds == b.idleSeconds && a.pttRelease == b.pttRelease;
}
// Builds the text shown when a comparison fails. Any pttRelease other than Timeout is written as
// "client".
inline std::string ServeOptionsText(const TServeOptions& o)
{
    return QStringLiteral("listen %1 on %2:%3, max-tx %4, idle %5, ptt-release %6")
        .arg(o.listen)
        .arg(o.host.toString())
        .arg(o.port)
        .arg(o.maxTxSeconds)
        .arg(o.idleSeconds)
        .arg(o.pttRelease == TPttRelease::Timeout ? "timeout" : "client")
        .toStdString();
}

// Each taken row starts from a default-constructed TServeOptions, and its lambda sets only what
// its arguments change. So "nothing_given" expects the defaults as they are, and every other
// expectation is the defaults plus those changes.
inline std::vector<ServeOptionsCase> ServeOptionsCases()
{
    const auto taken = [](std::string name, QStringList arguments, const std::function<void(TServeOptions&)>& set) {
        // The empty braces default-construct the options before set runs on them, and error stays
        // empty for a command line that is taken.
        ServeOptionsCase c{std::move(name), std::move(arguments), ServeOptionsCase::Taken, QString(), {}};
        set(c.options);
        return c;
    };
    const auto refused = [](std::string name, QStringList arguments, const QString& error) {
        // A refusal keeps default options; the test checks only the message for such a row.
        return ServeOptionsCase{std::move(name), std::move(arguments), ServeOptionsCase::BadValue, error, {}};
    };
    // The option alone is the whole command line, so the parser, not ReadServeOptions, refuses it.
    // The expected text is the parser's: "--idle" gives "Missing value after '--idle'."
    const auto noValue = [](std::string name, const QString& option) {
        return ServeOptionsCase{std::move(name),
                                {option},
                                ServeOptionsCase::BadUsage,
                                QStringLiteral("Missing value after '%1'.").arg(option),
                                {}};
    };
    // %1 is the rejected text, and the rows put the option's name in front, so "--max-tx -1"
    // expects "--max-tx: '-1' is not a number of seconds (0 to 86400)".
    const QString notSeconds = QStringLiteral("'%1' is not a number of seconds (0 to 86400)");
    // The same message is expected in both orders of --ptt-release timeout and --max-tx 0, as the
    // last two refused rows check, so this refusal cannot depend on which option came first.
    const QString noLimit = QStringLiteral("--ptt-release timeout needs a time limit: with --max-tx 0 nothing would "
                                           "release a transmitter whose client went away");
    return {
        taken("nothing_given", {}, [](TServeOptions&) {}),
        taken("listen_port", {"--listen", "4600"},
              [](TServeOptions& o) {
                  o.listen = true;
                  // A bare number is the port alone; the host stays at its default.
                  o.port = 4600;
              }),
        taken("listen_and_max_tx_joined", {"--listen=4600", "--max-tx=30"},
              [](TServeOptions& o) {
                  o.listen = true;
                  o.port = 4600;
                  o.maxTxSeconds = 30;
              }),
        taken("listen_any_address", {"--listen", "0.0.0.0:4533"},
              [](TServeOptions& o) {
                  o.listen = true;
                  // The address before the last colon becomes the host, and the number after it
                  // the port.
                  o.host = QHostAddress(QHostAddress::AnyIPv4);
                  o.port = 4533;
              }),
        taken("listen_ipv6", {"--listen", "[::1]:4533"},
              [](TServeOptions& o) {
                  o.listen = true;
                  // The brackets around the IPv6 address are part of the accepted text; "::1"
                  // inside them gives the IPv6 loopback.
                  o.host = QHostAddress(QHostAddress::LocalHostIPv6);
                  o.port = 4533;
              }),
        taken("listen_localhost", {"--listen", "localhost:4533"},
              [](TServeOptions& o) {
                  o.listen = true;
                  // Only the port is set here, so "localhost" must read as the same address as the
                  // default host.
                  o.port = 4533;
              }),
        taken("max_tx_zero_for_no_limit", {"--max-tx", "0"}, [](TServeOptions& o) { o.maxTxSeconds = 0; }),
        taken("max_tx_a_day", {"--max-tx=86400"}, [](TServeOptions& o) { o.maxTxSeconds = 86400; }),
        taken("max_tx_the_last_counts", {"--max-tx", "10", "--max-tx", "20"},
              [](TServeOptions& o) { o.maxTxSeconds = 20; }),
        taken("idle_apart", {"--idle", "45"}, [](TServeOptions& o) { o.idleSeconds = 45; }),
        taken("idle_joined", {"--idle=600"}, [](TServeOptions& o) { o.idleSeconds = 600; }),
        taken("idle_zero_for_no_limit", {"--idle", "0"}, [](TServeOptions& o) { o.idleSeconds = 0; }),
        taken("idle_a_day", {"--idle", "86400"}, [](TServeOptions& o) { o.idleSeconds = 86400; }),
        taken("ptt_release_timeout", {"--listen", "4600", "--ptt-release", "timeout"},
              [](TServeOptions& o) {
                  o.listen = true;
                  o.port = 4600;
                  // This row is taken with maxTxSeconds left at its default, so, given the noLimit
                  // refusals, that default is not 0.
                  o.pttRelease = TPttRelease::Timeout;
              }),
        taken("ptt_release_client_with_no_limit", {"--ptt-release=client", "--max-tx", "0"},
              [](TServeOptions& o) { o.maxTxSeconds = 0; }),
        refused("listen_not_an_address", {"--listen", "x:1"}, "--listen: 'x' is not an IP address"),
        refused("listen_port_too_big", {"--listen", "65536"}, "--listen: '65536' is not a port number (0 to 65535)"),
        refused("listen_no_port", {"--listen=127.0.0.1:"}, "--listen: '' is not a port number (0 to 65535)"),
        refused("max_tx_negative", {"--max-tx", "-1"}, "--max-tx: " + notSeconds.arg("-1")),
        refused("max_tx_not_a_number", {"--max-tx", "ten"}, "--max-tx: " + notSeconds.arg("ten")),
        refused("max_tx_over_a_day", {"--max-tx=86401"}, "--max-tx: " + notSeconds.arg("86401")),
        refused("idle_over_a_day", {"--idle", "86401"}, "--idle: " + notSeconds.arg("86401")),
        refused("idle_negative", {"--idle=-5"}, "--idle: " + notSeconds.arg("-5")),
        refused("idle_not_a_number", {"--idle", "5m"}, "--idle: " + notSeconds.arg("5m")),
        refused("ptt_release_neither", {"--ptt-release", "never"},
                "--ptt-release: 'never' is neither client nor timeout"),
        refused("ptt_release_timeout_with_no_limit", {"--ptt-release", "timeout", "--max-tx=0"}, noLimit),
        refused("no_limit_then_ptt_release_timeout", {"--max-tx", "0", "--ptt-release=timeout"}, noLimit),
        noValue("listen_no_value", "--listen"),
        noValue("max_tx_no_value", "--max-tx"),
        noValue("idle_no_value", "--idle"),
        noValue("ptt_release_no_value", "--ptt-release"),
    };
}

}  // namespace civtest
