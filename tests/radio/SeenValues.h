// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the radio told through ValueSeen, gathered on the test's own thread: the signal
// comes from the radio's thread, so a spy read from here would race with it.
#include "radio/Radio.h"

#include <QList>
#include <QObject>
#include <QPair>

class SeenValues : public QObject {
public:
    explicit SeenValues(TRadio& radio)
    {
        connect(&radio, &TRadio::ValueSeen, this, [this](TRadio::Value v, const QString& value) {
            fTold.append({v, value});
        });
    }

    int count(TRadio::Value v, const QString& value) const { return static_cast<int>(fTold.count({v, value})); }
    QString last(TRadio::Value v) const
    {
        for (auto it = fTold.crbegin(); it != fTold.crend(); ++it)
            if (it->first == v)
                return it->second;
        return {};
    }
    qsizetype size() const { return fTold.size(); }

private:
    QList<QPair<TRadio::Value, QString>> fTold;
};
