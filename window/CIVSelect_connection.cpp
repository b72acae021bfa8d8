// SPDX-License-Identifier: GPL-3.0-or-later
// Connecting and disconnecting, the power switch, and the band memory kept when the
// connection is given up.
#include "window/BandPlan.h"
#include "link/CIVPort.h"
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
    enum class Outcome { Open, NotOpened, NotSetUp };
    // Closed, opened and set up in one job: nothing comes between the three.
    auto opening = Ask([port](TQVCIVPort& p) {
        p.CloseComFile();
        if (!p.OpenComFile(port))
            return Outcome::NotOpened;
        if (!p.SetupSerialPort())
            return Outcome::NotSetUp;
        return Outcome::Open;
    });
    const Outcome outcome = co_await opening;
    if (outcome == Outcome::NotOpened)
        throw Exception(QStringLiteral("Com File Open Error"));
    if (outcome == Outcome::NotSetUp)
        throw Exception(QStringLiteral("Serial Port Setup Error"));
    SetConnected(true);
    RememberPort(port);
}

QCoro::Task<> TCIVControl::CloseBtnClick()
{
    SetTimer(false);
    auto store = StoreCurrentBand();
    co_await store;
    SetConnected(false);
    auto closing = Ask([](TQVCIVPort& p) {
        // A transmitter a network client keyed is not left keyed behind a closed port.
        if (p.IsOpen() && p.TransmitMayBeOn())
            p.ReleaseTransmit();
        p.CloseComFile();
    });
    co_await closing;
}

QCoro::Task<> TCIVControl::ONButtonClick()
{
    if (!fIAmConnected) {
        auto open = OpenBtnClick();
        co_await open;
    }
    auto on = Ask([](TQVCIVPort& p) { return p.RigON(); });
    co_await on;
}

QCoro::Task<> TCIVControl::OFFButtonClick()
{
    if (!fIAmConnected)
        co_return;
    SetTimer(false);
    auto store = StoreCurrentBand();
    co_await store;
    auto off = Ask([](TQVCIVPort& p) { return p.RigOFF(); });
    co_await off;
    SetConnected(false);
    auto closing = Ask([](TQVCIVPort& p) { p.CloseComFile(); });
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
