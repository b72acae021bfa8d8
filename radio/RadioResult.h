// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a typed operation of the radio gives back: its value, or which failure it met.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <utility>

enum class TRadioFailure {
    None,
    NotConnected,  // no port is open: nothing was sent
    HungUp,        // the port went away during the operation
    NoAnswer,      // no valid reply came in time
    Unclear,       // the reply was broken off on the bus or came late: it may have been done
    Refused,       // the transceiver refused it (FA)
    Invalid,       // outside what the transceiver takes: nothing was sent
    Mismatch,      // written, but what was read back differs from what was written
};

struct TRadioOutcome {
    TRadioOutcome() = default;
    // Implicit, as a bare failure has always made an outcome ({TRadioFailure::Refused}).
    TRadioOutcome(TRadioFailure f, QString why = {}) : failure(f), detail(std::move(why)) {}
    TRadioFailure failure = TRadioFailure::None;
    // What exactly went wrong, where an operation can say more than its failure: for the
    // memory channels the channel and the field ("channel 12: name differs after writing").
    QString detail;
    bool ok() const { return failure == TRadioFailure::None; }
};

template <class T>
struct TRadioResult : TRadioOutcome {
    T value{};
};

// Either VFO, by its place (the one in use, the other one) or by its name. A name is
// carried out against the selection the radio tracks, inside one job.
enum class TVfoRef { Selected, Unselected, A, B };
// What the radio knows of the transceiver's selection: it learns it from the selections
// it makes, and forgets it when the port opens (the front panel may have changed it).
enum class TVfoSelection { Unknown, A, B };

// A VFO's mode: the transceiver's mode code, the data mode, the filter 1..3.
struct TVfoMode {
    quint8 code = 0;
    bool data = false;
    int filter = 1;
    bool operator==(const TVfoMode&) const = default;
};

// What Connect found: the port open and set up, or where it stopped and why.
struct TConnectResult {
    enum class Stage { Open, NotOpened, NotSetUp, BadSettings };
    Stage stage = Stage::NotOpened;
    QString device;  // the path opened, or tried
    QString cause;   // why it was not opened (permission denied, ...), or the settings' error
};

// The port list and the settings the link took, for the window's start.
struct TPortSetup {
    QString defaultPort;
    QStringList ports;
    QStringList lineSettings;  // what ListCom shows
    int readWaitMs = 0;
};

// The message every program gives for a failure, in the system's words.
QString RadioFailureText(TRadioFailure failure);

// ---- What ApplySettingsOrClose gives (the window's settings) ----
// The settings as the link took them, the device that was open, and whether its line could
// not take them and was closed.
struct TAppliedSettings {
    TPortSetup setup;
    QString device;
    bool closed = false;
};
