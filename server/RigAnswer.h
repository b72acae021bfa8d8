// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TRigAnswer: what a command gives back, and how it goes on the wire. A get answers
// its values one a line; a set answers "RPRT 0"; an error "RPRT -n". The extended form
// names the command first, gives "Name: value" fields, and always ends with "RPRT n":
// a field a line for "+", all on one line joined by the separator for ";", "|" or ",".
#include "radio/RadioResult.h"
#include "server/RigRequest.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>
#include <utility>

namespace rigerr {
constexpr int Ok = 0;
constexpr int BadArgument = -1;
constexpr int Unknown = -4;
constexpr int NoAnswer = -5;      // the transceiver did not answer
constexpr int NotConnected = -6;  // no port: the window is not connected, or the device went away
constexpr int Refused = -9;       // the transceiver refused it (FA), a read as a set
constexpr int NotAvailable = -11;

// What an exception from the radio layer means to a client: no port (ENotOpen) is not
// connected, anything else went unanswered.
int OfException(const std::exception_ptr& e);
// What a typed operation's outcome means to a client: an unclear reply is unanswered
// (the transceiver may have done it); a value it does not take is refused, unsent.
int OfOutcome(const TRadioOutcome& outcome);
}  // namespace rigerr

struct TRigAnswer {
    int code = rigerr::Ok;
    // Name and value; a block (the capability list) has no names.
    QList<std::pair<QString, QString>> values;

    static TRigAnswer Error(int code) { return TRigAnswer{code, {}}; }
    TRigAnswer& add(const QString& name, const QString& value)
    {
        values.append({name, value});
        return *this;
    }
};

QByteArray FormatAnswer(const TRigRequest& request, const TRigAnswer& answer);
