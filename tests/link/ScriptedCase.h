// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A command on the scripted line as a table row: the replies the line gives, the frames it
// should see written, and what the command gives back, as text.
#include "tests/link/ScriptedLinkFixture.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace civtest {

// A command and its result as text.
using Action = std::function<QString(TQVCIVPort&)>;

inline QString yesNo(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// The transceiver's OK and NG to the controller.
inline const QString FB = QStringLiteral("FEFEE094FBFD");
inline const QString FA = QStringLiteral("FEFEE094FAFD");

// The line's replies in turn, "" for a read that hears nothing.
inline void queueReplies(FakeSerialLine& line, const std::vector<QString>& replies)
{
    for (const QString& r : replies) {
        if (r.isEmpty())
            line.queueSilence();
        else
            line.queueReply(r);
    }
}

struct ScriptedCase {
    std::string name;
    Action action;
    std::vector<QString> replies;  // "" for silence
    QStringList sent;
    QString result;
};

class ScriptedCaseTest : public LinkTest, public ::testing::WithParamInterface<ScriptedCase> {
protected:
    // On an open port: the row's replies queued, its action run; it gives the row's result,
    // writes the row's frames, and takes every reply.
    void play(const ScriptedCase& c)
    {
        openPort();
        queueReplies(*fake, c.replies);
        EXPECT_EQ(c.action(*port), c.result);
        EXPECT_EQ(fake->writes(), c.sent);
        EXPECT_EQ(fake->pendingReplies(), 0);
    }
};

}  // namespace civtest
