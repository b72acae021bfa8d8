// SPDX-License-Identifier: GPL-3.0-or-later
// Connecting and disconnecting, the power switch, and the band memory kept when the
// connection is given up.
#include "window/BandPlan.h"
#include "window/CIVSelect.h"
#include "platform/rtl/Exception.h"
#include "ui_CIVSelect.h"

QCoro::Task<> TCIVControl::OpenBtnClick()
{
    SetConnected(false);
    if (fPorts.isEmpty()) {
        // The ports are listed once, at start-up.
        LoadPortList();
        co_return;
    }
    const QString port = ui->PortComboBox->currentText();
    // No name is no device (to Connect it would mean the settings' port): the port open
    // is closed, as a failed open closes it.
    if (port.isEmpty()) {
        auto closing = Await(fRadio->Disconnect());
        co_await closing;
        throw Exception(QStringLiteral("Com File Open Error"));
    }
    // Closed, opened and set up in one job: nothing comes between the three.
    auto opening = Await(fRadio->Open(port));
    const TRadioResult<TConnectResult> opened = co_await opening;
    if (!opened.ok())
        throw Exception(RadioFailureText(opened.failure));
    switch (opened.value.stage) {
    case TConnectResult::Stage::Open: break;
    case TConnectResult::Stage::NotOpened: throw Exception(QStringLiteral("Com File Open Error"));
    case TConnectResult::Stage::NotSetUp: throw Exception(QStringLiteral("Serial Port Setup Error"));
    case TConnectResult::Stage::BadSettings: throw Exception(opened.value.cause);
    }
    SetConnected(true);
    RememberPort(port);
}

QCoro::Task<> TCIVControl::CloseBtnClick()
{
    SetTimer(false);
    auto store = StoreCurrentBand();
    co_await store;
    SetConnected(false);
    // A transmitter keyed through the radio (a network client's PTT or CW) is not left
    // keyed behind a closed port.
    auto closing = Await(fRadio->Disconnect());
    co_await closing;
}

QCoro::Task<> TCIVControl::ONButtonClick()
{
    if (!fIAmConnected) {
        auto open = OpenBtnClick();
        co_await open;
    }
    auto on = Await(fRadio->RigOn());
    Done(co_await on);
}

QCoro::Task<> TCIVControl::OFFButtonClick()
{
    if (!fIAmConnected)
        co_return;
    SetTimer(false);
    auto store = StoreCurrentBand();
    co_await store;
    auto off = Await(fRadio->RigOff());
    Done(co_await off);
    SetConnected(false);
    auto closing = Await(fRadio->Disconnect());
    co_await closing;
}

QCoro::Task<> TCIVControl::StoreCurrentBand()
{
    TimerPause pause(*this);
    auto freqRead = Await(fRadio->GetFrequency());
    const QString freq = co_await freqRead;
    if (freq == QLatin1String("Error"))
        co_return;
    const int band = ::LocateBandPlan(FrequencyKHz(freq));
    // General coverage is stored only by a band button.
    if (band == kGeneralCoverageBand)
        co_return;
    auto storing = StoreBand(band, freq);
    co_await storing;
}
