// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TPanelControls: the Receive and Transmit groups of the operating panel against the
// radio. It reads every setting they show when the panel opens or connects and after a
// change of band or mode (each read its own job, so nothing waits behind them), gives the
// read-out a few settings a tick to read in turn, and sends the operator's changes as
// typed operations awaited in the window's handlers, reading each back after it. A run
// of changes to one setting (the wheel over a level) sends the newest value only.
#include "radio/Radio.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <vector>

class THandlerRunner;
class TReceiveGroup;
class TTransmitControls;

class TPanelControls : public QObject {
    Q_OBJECT
public:
    using Queue = std::function<void(std::function<QCoro::Task<>()>)>;
    // Shows an error the operator must read.
    using ErrorSink = std::function<void(const QString&)>;
    // Settings the read-out reads a tick, in turn.
    static constexpr int kPerTurn = 2;

    // The groups and the runner outlive this; `keyer` is the client a tuning keys for.
    TPanelControls(TRadio& radio, THandlerRunner& runner, TReceiveGroup& receive, TTransmitControls& transmit,
                   Queue queue, ErrorSink error, QObject* keyer);

    // Open and connected, the settings are read (at once, and after each band or mode change).
    void SetActive(bool open, bool connected);
    // The transceiver's mode and filter ("0101"): FIL1..3 and the widths shown; a change
    // of mode or filter reads every setting again.
    void NoteMode(const QString& modeHex);
    // The band the frequency is in (BandPlan's index): a change reads every setting again.
    void NoteBand(int band);
    // Every setting, each read as its own job.
    void ReadAll();

    // The next kPerTurn settings for the read-out, and what it read of them.
    std::vector<TRadio::SettingRead> NextReads();
    void Show(const std::vector<TRadio::SettingRead>& reads);

    // Every setting the groups show, in the read-out's turn.
    static const std::vector<TRadio::SettingRead>& Settings();

private:
    using SettingRead = TRadio::SettingRead;
    static int KeyOf(const SettingRead& s);
    void Show(const SettingRead& s, int value);
    // The operator's change: queued once, it sends the setting's newest value.
    void Change(const SettingRead& s, int value);
    QCoro::Task<> Send(SettingRead s);
    TRadioFuture<TRadioOutcome> SetOf(const SettingRead& s, int value);
    void ReadOne(const SettingRead& s);
    QCoro::Task<> ChangeNotch(int notch);
    QCoro::Task<> ChangeFilter(int filter);
    void StartTuning();
    QString Title(const SettingRead& s) const;

    TRadio& fRadio;
    THandlerRunner& fRunner;
    QPointer<TReceiveGroup> fReceive;
    QPointer<TTransmitControls> fTransmit;
    Queue fQueue;
    ErrorSink fError;
    QPointer<QObject> fKeyer;
    // Waiting to go, newest value, by setting.
    std::map<int, int> fPending;
    // Counts the changes of each setting: a read asked before one is not shown.
    std::map<int, quint64> fChanges;
    // The change counts as they were when the read-out was given each setting.
    std::map<int, quint64> fReadoutAsked;
    bool fOpen = false;
    bool fConnected = false;
    QString fModeHex;
    int fBand = -1;
    size_t fTurn = 0;
};
