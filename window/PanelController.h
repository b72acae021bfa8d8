// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TPanelController: what drives the operating panel below the window's own area. It feeds
// the panel the values the radio remembers (reads of the read-out and the transceiver's
// broadcasts), and sends the operator's split, VFO and data mode clicks as handlers in
// their turn, and PTT through the transmitter guard.
#include "window/HandlerRunner.h"
#include "window/WindowState.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <vector>

class TOperatingPanel;
class TPanelControls;

class TPanelController : public QObject {
    Q_OBJECT

public:
    enum class Vfo { A, B, Swap };

    // `keyingClient` keys the transmitter for the panel's PTT; `tuning` tells whether Tune
    // has the transceiver transmitting.
    TPanelController(QObject* parent, const TWindowState& state, TWindowCalls calls, THandlerRunner& runner,
                     TOperatingPanel& panel, QObject* keyingClient, std::function<bool()> tuning);

    // Once the radio is: the lamp and the meters follow this program's keying.
    void ConnectToGuard();
    bool Open() const { return fOpen; }
    // Opened, it shows what the radio knows already.
    void SetOpen(bool open);
    // What the next read-out reads for the panel: nothing while it is closed.
    std::vector<TRadio::Value> Reads();
    // The Receive and Transmit groups' settings the same read-out reads, after Reads, and
    // what it read of them.
    std::vector<TRadio::SettingRead> SettingReads();
    void ShowSettings(const std::vector<TRadio::SettingRead>& reads);
    void OnValueSeen(TRadio::Value v, const QString& value);
    void ShowValues();
    void ShowMeters();
    void ConnectionChanged();
    // Keys or releases through the transmitter guard.
    void Ptt(bool on);
    QCoro::Task<> SplitClick(bool on);
    QCoro::Task<> DataModeClick(bool on);
    QCoro::Task<> VfoClick(Vfo which);

private:
    bool Transmitting() const;
    template <class T>
    THandlerRunner::Awaiter<T> Await(TRadioFuture<T> future)
    {
        return fRunner.Await(std::move(future));
    }

    const TWindowState& fState;
    TWindowCalls fCalls;
    THandlerRunner& fRunner;
    TOperatingPanel& fPanel;
    QObject* fKeyingClient;
    std::function<bool()> fTuning;
    TPanelControls* fControls = nullptr;  // the groups against the radio, once it is
    bool fOpen = false;
    unsigned fRound = 0;
};
