// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TSettingsDialog: the settings text as fields an operator can set: the port, the bit
// rate, the read wait and the transceiver's address. Data bits, parity and stop bits go
// through as the text had them (the bus is 8N1) and are shown, not edited. OK takes only
// a text the link takes; otherwise the dialog stays open with the link's message.
#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class TSettingsDialog : public QDialog {
    Q_OBJECT

public:
    explicit TSettingsDialog(QWidget* parent = nullptr);
    ~TSettingsDialog() override;

    // The ports the port field lists; any other path may be typed.
    void setPorts(const QStringList& ports);
    // port;bit rate;data bits;parity;stop bits;read wait, then the address unless it is
    // 94 and the text it was given had none.
    QString settingsText() const;
    // Fills the fields; fields the text lacks come from the built-in settings. A value a
    // field cannot show (a rate the line lacks, a wait too long) is kept as given, so OK
    // refuses it with the link's words.
    void setSettingsText(const QString& text);
    // The link's message for the text OK last refused; "" while there is none.
    QString errorText() const;

    void accept() override;

private:
    void ShowError(const QString& message);
    void ShowLineFormat();

    QComboBox* fPort = nullptr;
    QComboBox* fRate = nullptr;
    QSpinBox* fReadWait = nullptr;
    QLineEdit* fAddress = nullptr;
    QLabel* fLineFormat = nullptr;
    QLabel* fError = nullptr;
    QDialogButtonBox* fButtons = nullptr;

    // The text's own fields where a control does not hold them exactly.
    QString fRateText;
    QString fDataBits;
    QString fParity;
    QString fStopBits;
    QString fReadWaitText;
    bool fHadAddress = false;
    bool fFilling = false;
};
