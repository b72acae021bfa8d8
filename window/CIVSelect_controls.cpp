// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and setting frequency, mode and power, the tune setting, and the queries.
#include "window/CIVSelect.h"
#include "platform/rtl/Exception.h"
#include "window/ModeList.h"
#include "platform/rtl/Rtl.h"
#include "rig/FrequencyText.h"
#include "window/ReadoutCycle.h"
#include "window/ReadoutLabel.h"
#include "ui_CIVSelect.h"

namespace {
// The power text and mode code that the Tune press sets while tuning; the power and mode in use
// are read first, so that the next press can put them back.
const char* const kTunePower = "0038";
const char* const kTuneMode = "05";

// "0" before the decimal level, and one more while that is shorter than four characters.
QString PowerText(int level)
{
    // For example, level 38 gives "038", which is shorter than four characters, so it becomes
    // "0038"; level 100 gives "0100" unchanged; level 5 gives "05" and then "005", since only one
    // zero is added.
    QString text = QStringLiteral("0") + rtl::IntToStr(level);
    if (text.size() < 4)
        text.prepend(u'0');
    return text;
}
}  // namespace

QCoro::Task<> TCIVControl::FreqReadClick()
{
    // The radio answers "Error" when the read fails, and the box then keeps what it showed.
    auto freqRead = Await(fState.radio->GetFrequency());
    const QString freq = co_await freqRead;
    if (freq != QLatin1String("Error"))
        ui->FreqDisplay->setText(rig::FormatFreqStr(freq));
}

QCoro::Task<> TCIVControl::FreqWriteClick()
{
    // The typed text is converted before sending; a failed set shows a box instead of throwing, so
    // the handler ends normally.
    const QString text = rig::OperatorFreqText(ui->FreqDisplay->text());
    auto setting = Await(fState.radio->SetFrequency(text));
    if (!Done(co_await setting))
        ShowErrorBox(QStringLiteral("Frequency Did not Update"));
}

QCoro::Task<> TCIVControl::ModeReadBtnClick()
{
    // The mode code alone; the filter digits are ignored. A failed read ("") does not convert.
    auto modeRead = Await(fState.radio->GetCurrentMode());
    const QString mode = co_await modeRead;
    const int code = rtl::StrToInt(mode.left(2));
    ui->ModeComboBox->setCurrentIndex(EntryOfModeCode(code));
}

QCoro::Task<> TCIVControl::ModeWriteBtnClick()
{
    // An entry without a mode code throws before anything is sent to the radio.
    const QString code = ModeCodeOfEntry(ui->ModeComboBox->currentIndex());
    if (code.isEmpty())
        throw Exception(QStringLiteral("Number out of range"));
    auto setting = Await(fState.radio->SetMode(code));
    Done(co_await setting);
}

QCoro::Task<> TCIVControl::PowerButtonClick(QObject* Sender)
{
    // The button's tag is the level. The level is read back whether or not the set succeeded, so
    // the label shows what the transceiver holds.
    auto setting = Await(fState.radio->SetPower(PowerText(Tag(Sender))));
    if (!Done(co_await setting))
        ShowErrorBox(QStringLiteral("Power did not set"));
    auto level = GetPowerLevel();
    const QString power = co_await level;
    ShowReadout(ui->PowerLbl, power);
}

QCoro::Task<> TCIVControl::TuneBtnClick()
{
    // Timer1's read-out is paused for all four radio calls and resumes when this guard leaves
    // scope, including by an exception.
    TimerPause pause(*this);
    auto setPower = [this](const QString& text) { return Await(fState.radio->SetPower(text)); };
    auto setMode = [this](const QString& text) { return Await(fState.radio->SetMode(text)); };
    // The press toggles. The restore path sends back the power and mode that StartTuning stored on
    // the earlier press.
    if (fReadout->Tuning()) {
        auto restorePower = setPower(fReadout->PreviousPower());
        if (!Done(co_await restorePower))
            ShowErrorBox(QStringLiteral("Power did not set"));
        auto restoreMode = setMode(fReadout->PreviousMode());
        if (!Done(co_await restoreMode))
            ShowErrorBox(QStringLiteral("Mode did not set"));
        fReadout->EndTuning();
        ui->TuneBtn->setText(QStringLiteral("Tune"));
    } else {
        // Kept aside until the press completes: one that ends by an exception changes nothing.
        auto powerRead = Await(fState.radio->GetPowerSetting());
        const QString power = co_await powerRead;
        auto modeRead = Await(fState.radio->GetCurrentMode());
        const QString mode = co_await modeRead;
        auto tunePower = setPower(QString::fromLatin1(kTunePower));
        if (!Done(co_await tunePower))
            ShowErrorBox(QStringLiteral("Power did not set"));
        auto tuneMode = setMode(QString::fromLatin1(kTuneMode));
        if (!Done(co_await tuneMode))
            ShowErrorBox(QStringLiteral("Mode did not set"));
        // Failed sets only show a box, so tuning starts and the caption changes even when one of
        // them failed.
        fReadout->StartTuning(power, mode);
        ui->TuneBtn->setText(QStringLiteral("Tuning"));
    }
}

QCoro::Task<QString> TCIVControl::GetFrequency()
{
    // Disconnected gives an empty string, which is distinct from the "Error" that a failed read
    // returns.
    if (!fState.connected)
        co_return QString();
    auto freqRead = Await(fState.radio->GetFrequency());
    co_return co_await freqRead;
}

QCoro::Task<QString> TCIVControl::GetFormattedFrequency()
{
    if (!fState.connected)
        co_return QString();
    auto freqRead = Await(fState.radio->GetFrequency());
    const QString freq = co_await freqRead;
    // "Error" is passed through unformatted so that callers can still recognise a failure.
    co_return freq == QLatin1String("Error") ? freq : rig::FormatFreqStr(freq);
}

QCoro::Task<QString> TCIVControl::GetMode()
{
    if (!fState.connected)
        co_return QString();
    // This reuses the Read button's handler, so the combo box moves as a side effect; an unmatched
    // code leaves no current entry and gives an empty string.
    auto modeRead = ModeReadBtnClick();
    co_await modeRead;
    co_return ui->ModeComboBox->currentIndex() < 0 ? QString() : ui->ModeComboBox->currentText();
}
