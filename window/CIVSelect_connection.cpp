// SPDX-License-Identifier: GPL-3.0-or-later
// Connecting and disconnecting, and the power switch; giving up the connection stores the
// band the transceiver is on (CIVSelect_bandswitch.cpp).
#include "window/CIVSelect.h"
#include "platform/rtl/Exception.h"
#include "window/BandMemory.h"
#include "window/WindowSettings.h"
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
        auto closing = Await(fState.radio->Disconnect());
        co_await closing;
        throw Exception(QStringLiteral("Com File Open Error"));
    }
    // Closed, opened and set up in one job: nothing comes between the three.
    auto opening = Await(fState.radio->Open(port));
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
    fSettings->RememberPort(port);
}

QCoro::Task<> TCIVControl::CloseBtnClick()
{
    SetTimer(false);
    auto store = StoreCurrentBand();
    co_await store;
    SetConnected(false);
    // A transmitter keyed through the radio (a network client's PTT or CW) is not left
    // keyed behind a closed port.
    auto closing = Await(fState.radio->Disconnect());
    co_await closing;
}

QCoro::Task<> TCIVControl::ONButtonClick()
{
    if (!fState.connected) {
        auto open = OpenBtnClick();
        co_await open;
    }
    auto on = Await(fState.radio->RigOn());
    Done(co_await on);
}

QCoro::Task<> TCIVControl::OFFButtonClick()
{
    if (!fState.connected)
        co_return;
    SetTimer(false);
    auto store = StoreCurrentBand();
    co_await store;
    auto off = Await(fState.radio->RigOff());
    Done(co_await off);
    SetConnected(false);
    auto closing = Await(fState.radio->Disconnect());
    co_await closing;
}
