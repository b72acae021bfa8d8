// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/RigAnswer.h"

#include "link/CIVPort.h"

namespace {

QByteArray rprt(int code)
{
    return "RPRT " + QByteArray::number(code) + '\n';
}

}  // namespace

int rigerr::OfException(const std::exception_ptr& e)
{
    try {
        std::rethrow_exception(e);
    } catch (const ENotOpen&) {
        // The window is not connected, or the device went away.
        return NotAvailable;
    } catch (...) {
        return NoAnswer;
    }
}

QByteArray FormatAnswer(const TRigRequest& request, const TRigAnswer& answer)
{
    if (request.kind != TRigRequest::Kind::Known)
        return rprt(rigerr::Unknown);
    QByteArray out;
    if (request.extended) {
        out += request.command.toLatin1() + ':';
        if (!request.args.isEmpty())
            out += ' ' + request.args.join(u' ').toLatin1();
        out += '\n';
        if (answer.code == rigerr::Ok)
            for (const auto& [name, value] : answer.values)
                out += (name.isEmpty() ? value : name + QStringLiteral(": ") + value).toLatin1() + '\n';
        return out + rprt(answer.code);
    }
    if (answer.code != rigerr::Ok || answer.values.isEmpty())
        return rprt(answer.code);
    for (const auto& value : answer.values)
        out += value.second.toLatin1() + '\n';
    return out;
}
