// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/SettingsDialog.h"

#include "platform/rtl/Rtl.h"
#include "rig/Capabilities.h"
#include "rig/SettingsText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

using rig::TSettingsFieldId;

// A field's place in the text.
int at(TSettingsFieldId id)
{
    // setSettingsText reads fields at these positions while settingsText writes them in its own
    // fixed order, so the two must agree for a text to come back as it was given.
    return rig::SettingsField(id).position;
}

QString DefaultAddressText()
{
    // settingsText compares this as text, so the same number written any other way counts as a
    // changed address.
    return rtl::IntToHex(rig::Transceiver().address, 2);
}

// A port name the settings text reads back whole: quoted when it holds a delimiter, a
// blank or a quote.
QString QuotedPort(const QString& port)
{
    // An empty port is not plain and comes back as a pair of quotes; codes up to 32 cover the
    // space and the control characters.
    bool plain = !port.isEmpty();
    for (QChar c : port)
        if (c == u';' || c == u'"' || c.unicode() <= 32)
            plain = false;
    if (plain)
        return port;
    QString doubled = port;
    // Inner quotes are doubled: a"b becomes "a""b".
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

QString ParityName(const QString& text)
{
    static const char* const kNames[] = {"none", "odd", "even", "mark", "space"};
    bool ok = false;
    const int v = text.toInt(&ok);
    // 0 to 4 name the parity, so "2" shows as even; anything else, such as "7" or "N", shows as
    // written, and the range check keeps the read inside kNames.
    return ok && v >= 0 && v <= 4 ? QString::fromLatin1(kNames[v]) : text;
}

QString StopBitsName(const QString& text)
{
    static const char* const kNames[] = {"1", "1.5", "2"};
    bool ok = false;
    const int v = text.toInt(&ok);
    // "0" shows as 1, "1" as 1.5 and "2" as 2; other text shows unchanged.
    return ok && v >= 0 && v <= 2 ? QString::fromLatin1(kNames[v]) : text;
}

}  // namespace

TSettingsDialog::TSettingsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SettingsDialog"));
    setWindowTitle(QStringLiteral("Settings"));

    fPort = new QComboBox(this);
    fPort->setObjectName(QStringLiteral("SettingsPort"));
    // A typed path stays the current text, but NoInsert keeps it out of the list, which setPorts
    // replaces wholesale.
    fPort->setEditable(true);
    fPort->setInsertPolicy(QComboBox::NoInsert);
    fPort->setMinimumWidth(260);
    fPort->setAccessibleName(QStringLiteral("Serial port"));
    fPort->setToolTip(QStringLiteral("The serial port the transceiver is on: pick one or type its path"));

    fRate = new QComboBox(this);
    fRate->setObjectName(QStringLiteral("SettingsBitRate"));
    // setSettingsText appends any other rate a text brings, and that item stays listed afterwards.
    for (int rate : rig::kBitRates)
        fRate->addItem(QString::number(rate));
    fRate->setAccessibleName(QStringLiteral("Bit rate"));
    fRate->setToolTip(QStringLiteral("Bits per second on the line; the transceiver's CI-V rate must be the same"));

    fReadWait = new QSpinBox(this);
    fReadWait->setObjectName(QStringLiteral("SettingsReadWait"));
    // A longer wait cannot show, since the box clamps it; fReadWaitText keeps the text's own
    // value.
    fReadWait->setRange(0, rig::kMaxReadWaitMs);
    fReadWait->setSuffix(QStringLiteral(" ms"));
    fReadWait->setAccessibleName(QStringLiteral("Read wait in milliseconds"));
    fReadWait->setToolTip(QStringLiteral("How long to wait after a command before reading the reply, 0 to %1 ms")
                              .arg(rig::kMaxReadWaitMs));

    fAddress = new QLineEdit(this);
    fAddress->setObjectName(QStringLiteral("SettingsAddress"));
    fAddress->setMaximumWidth(60);
    fAddress->setAccessibleName(QStringLiteral("Transceiver address"));
    fAddress->setToolTip(
        QStringLiteral("The transceiver's CI-V address, two hex digits from 01 to DF; 94 unless it was changed on the "
                       "transceiver"));

    fLineFormat = new QLabel(this);
    fLineFormat->setObjectName(QStringLiteral("SettingsLineFormat"));
    fLineFormat->setAccessibleName(QStringLiteral("Line format"));
    fLineFormat->setToolTip(QStringLiteral("Data bits, parity and stop bits, kept as the settings text has them"));
    fLineFormat->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    fError = new QLabel(this);
    fError->setObjectName(QStringLiteral("SettingsError"));
    fError->setWordWrap(true);
    fError->setAccessibleName(QStringLiteral("Settings not taken"));
    fError->setStyleSheet(QStringLiteral("color: #a00000;"));
    fError->setVisible(false);

    fButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    fButtons->button(QDialogButtonBox::Ok)->setToolTip(QStringLiteral("Applies the settings and remembers them"));
    fButtons->button(QDialogButtonBox::Cancel)->setToolTip(QStringLiteral("Leaves the settings as they were"));
    connect(fButtons, &QDialogButtonBox::accepted, this, &TSettingsDialog::accept);
    connect(fButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Port:"), fPort);
    form->addRow(QStringLiteral("&Bit rate:"), fRate);
    form->addRow(QStringLiteral("&Read wait:"), fReadWait);
    form->addRow(QStringLiteral("&Address:"), fAddress);
    form->addRow(QStringLiteral("Line format:"), fLineFormat);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(fError);
    layout->addWidget(fButtons);

    setTabOrder(fPort, fRate);
    setTabOrder(fRate, fReadWait);
    setTabOrder(fReadWait, fAddress);
    setTabOrder(fAddress, fButtons);

    // An edit by the operator replaces the text's own value of that field.
    connect(fRate, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!fFilling)
            fRateText = text;
    });
    // Without the guard, setSettingsText's own setValue would overwrite the kept text: "abc" would
    // become "0" and a wait past the range its clamped maximum, and OK would no longer refuse
    // either.
    connect(fReadWait, &QSpinBox::valueChanged, this, [this](int ms) {
        if (!fFilling)
            fReadWaitText = QString::number(ms);
    });
    // A message about an earlier text goes once the text changes.
    const auto clearError = [this] {
        // Guarded so that a refill, as setPorts does for a new port list, leaves a refusal on
        // show.
        if (!fFilling)
            ShowError(QString());
    };
    connect(fPort, &QComboBox::currentTextChanged, this, clearError);
    connect(fRate, &QComboBox::currentTextChanged, this, clearError);
    connect(fReadWait, &QSpinBox::valueChanged, this, clearError);
    connect(fAddress, &QLineEdit::textChanged, this, clearError);

    setSettingsText(QString::fromLatin1(rig::kDefaultSettings));
}

TSettingsDialog::~TSettingsDialog() = default;

void TSettingsDialog::setPorts(const QStringList& ports)
{
    // clear() empties the edit text, so it is saved and put back after the new list, whether
    // listed or not; fFilling keeps any error shown.
    const QString current = fPort->currentText();
    fFilling = true;
    fPort->clear();
    fPort->addItems(ports);
    fPort->setCurrentText(current);
    fFilling = false;
}

void TSettingsDialog::setSettingsText(const QString& text)
{
    QStringList fields = rtl::SplitDelimitedText(text, u';');
    const QStringList defaults = rtl::SplitDelimitedText(QString::fromLatin1(rig::kDefaultSettings), u';');
    // Decided before the padding, so an address taken from the built-in text does not count as the
    // text's own.
    fHadAddress = fields.size() > at(TSettingsFieldId::Address) && !fields.at(at(TSettingsFieldId::Address)).isEmpty();
    // Only missing trailing fields are filled, and an empty one stays empty; the unchecked reads
    // below rely on the built-in text reaching every position except the address.
    for (int i = int(fields.size()); i < int(defaults.size()); ++i)
        fields.append(defaults.at(i));

    fFilling = true;
    fPort->setCurrentText(fields.at(at(TSettingsFieldId::Port)));

    fRateText = fields.at(at(TSettingsFieldId::BitRate));
    // An exact match: "9600" finds its item, while "1234" is appended last.
    int rateIndex = fRate->findText(fRateText);
    if (rateIndex < 0) {
        // Shown as given: OK then says why the line cannot take it.
        fRate->addItem(fRateText);
        rateIndex = fRate->count() - 1;
    }
    fRate->setCurrentIndex(rateIndex);

    fDataBits = fields.at(at(TSettingsFieldId::DataBits));
    fParity = fields.at(at(TSettingsFieldId::Parity));
    fStopBits = fields.at(at(TSettingsFieldId::StopBits));

    fReadWaitText = fields.at(at(TSettingsFieldId::ReadWait));
    bool ok = false;
    const int ms = fReadWaitText.toInt(&ok);
    // Text that is not a number shows as 0, while fReadWaitText still holds it.
    fReadWait->setValue(ok ? ms : 0);

    fAddress->setText(fHadAddress ? fields.at(at(TSettingsFieldId::Address)) : DefaultAddressText());
    fFilling = false;
    // Only after fFilling is cleared: the line format comes from the three kept fields, and any
    // earlier refusal goes.
    ShowLineFormat();
    ShowError(QString());
}

QString TSettingsDialog::settingsText() const
{
    // Rate and wait come from the kept texts, not the controls: port COM 3 with 9600, 8, 0, 0 and
    // 50 gives "COM 3";9600;8;0;0;50. Any further fields the text had are not written back.
    QStringList fields{QuotedPort(fPort->currentText()), fRateText, fDataBits, fParity, fStopBits, fReadWaitText};
    const QString address = fAddress->text();
    // A text without an address stays one, as long as the address is the usual one.
    if (fHadAddress || address != DefaultAddressText())
        fields.append(address);
    return fields.join(u';');
}

QString TSettingsDialog::errorText() const
{
    return fError->text();
}

void TSettingsDialog::accept()
{
    // Refused here in the words the link or the connection would refuse it with, so that
    // nothing the operator took leaves a port that cannot open.
    const rig::TSettingsRead read = rig::ReadSettingsText(settingsText());
    // A parse error wins; only a text that reads whole goes on to ConnectRefusal.
    const QString error = read.error.isEmpty() ? rig::ConnectRefusal(read.values) : read.error;
    if (!error.isEmpty()) {
        ShowError(error);
        // Returning before QDialog::accept keeps the dialog open and emits no accepted, so nothing
        // is applied.
        return;
    }
    QDialog::accept();
}

void TSettingsDialog::ShowError(const QString& message)
{
    fError->setText(message);
    fError->setVisible(!message.isEmpty());
    // The message is also set as the accessible description, so a screen reader can reach it.
    fError->setAccessibleDescription(message);
}

void TSettingsDialog::ShowLineFormat()
{
    // Fields 8, 0 and 0 read "8 data bits, parity none, stop bits 1".
    fLineFormat->setText(QStringLiteral("%1 data bits, parity %2, stop bits %3")
                             .arg(fDataBits, ParityName(fParity), StopBitsName(fStopBits)));
}
