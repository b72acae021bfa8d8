// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/RigAnswer.h"

#include "radio/Radio.h"

namespace {

QByteArray rprt(int code)
{
    return "RPRT " + QByteArray::number(code) + '\n';
}

}  // namespace

int rigerr::OfException(const std::exception_ptr& e)
{
    // No port: the window is not connected, or the device went away.
    return RadioFailureOf(e) == TRadioFailure::NotConnected ? NotConnected : NoAnswer;
}

int rigerr::OfOutcome(const TRadioOutcome& outcome)
{
    switch (outcome.failure) {
    case TRadioFailure::None: return Ok;
    case TRadioFailure::NotConnected:
    case TRadioFailure::HungUp: return NotConnected;
    case TRadioFailure::NoAnswer:
    case TRadioFailure::Unclear:
    case TRadioFailure::Mismatch: return NoAnswer;
    case TRadioFailure::Refused:
    case TRadioFailure::Invalid: return Refused;
    }
    return NoAnswer;
}

QByteArray FormatAnswer(const TRigRequest& request, const TRigAnswer& answer)
{
    if (request.kind != TRigRequest::Kind::Known)
        return rprt(rigerr::Unknown);
    if (request.extended) {
        // The command with its words as sent, each field, the code: on lines of their
        // own, or on one line between separators.
        QByteArray head = request.command.toLatin1() + ':';
        QStringList words = request.args;
        if (!request.vfoWord.isEmpty())
            words.prepend(request.vfoWord);
        if (!words.isEmpty())
            head += ' ' + words.join(u' ').toLatin1();
        QList<QByteArray> fields{head};
        if (answer.code == rigerr::Ok)
            for (const auto& [name, value] : answer.values)
                fields.append((name.isEmpty() ? value : name + QStringLiteral(": ") + value).toLatin1());
        fields.append(rprt(answer.code).chopped(1));
        return fields.join(request.separator) + '\n';
    }
    if (answer.code != rigerr::Ok || answer.values.isEmpty())
        return rprt(answer.code);
    QByteArray out;
    for (const auto& value : answer.values)
        out += value.second.toLatin1() + '\n';
    return out;
}
