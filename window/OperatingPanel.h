// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's operating panel: the mode read-out, the S, Po, SWR and ALC meters, split
// with the transmit frequency, the VFO buttons, the data mode, the memories and settings buttons.
// It knows nothing of the transceiver: the owner gives it values through the setters, which
// never emit the operator's signals, and hears the operator through the signals.
#include <QString>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class TMeterBar;
class TReceiveGroup;
class TTransmitControls;

// "USB FIL1", "USB-D FIL2 2.4 kHz" with the data mode on and the filter's width known; ""
// for a text that is not a known mode as the transceiver gives it: four hex digits, mode
// 00..05, 07 or 08 and filter 01..03 ("0101"). An unknown data mode shows no "-D", a width
// of 0 or less none.
QString ModeReadoutText(const QString& modeHex, std::optional<bool> data, int filterWidthHz = 0);
// "2.4 kHz", "500 Hz"; "" for 0 or less.
QString FilterWidthText(int hz);
// Hertz as the window shows frequencies, MHz.kHz.Hz: 14074123 -> "14.074.123";
// "" for 0 or less.
QString TxFrequencyText(qint64 hz);

class TOperatingPanel : public QWidget {
    Q_OBJECT
public:
    // The window's width; the top holds four meters, the Receive and Transmit groups go below.
    static constexpr int kWidth = 684;
    static constexpr int kMetersHeight = 170;
    static constexpr int kGroupsHeight = 156;
    static constexpr int kHeight = kMetersHeight + kGroupsHeight;

    explicit TOperatingPanel(QWidget* parent = nullptr);

    // Mode and filter as the transceiver gives them ("0101"); "" clears the read-out.
    void setMode(const QString& modeAndFilterHex);
    // The Data box and the "-D" of the mode read-out.
    void setDataMode(bool on);
    // The filter's width in the mode read-out; 0 shows none.
    void setFilterWidthHz(int hz);

    // Raw meter levels 0..255.
    void setSMeter(int level);
    void setPoMeter(int level);
    void setSwrMeter(int level);
    void setAlcMeter(int level);
    // The S-meter applies on receive, Po, SWR and ALC while transmitting; a meter that
    // stops applying is cleared, so that no old reading shows when it applies again.
    void setTransmitting(bool transmitting);
    bool isTransmitting() const { return fTransmitting; }
    void clearMeters();

    // Split, and the other VFO's caption with it: "TX" with split on, "VFO B" with it off.
    void setSplit(bool on);
    // The TX/RX lamp: red on the air, whoever keyed; PTT shows down while on the air.
    void setOnAir(bool onAir);
    bool isOnAir() const { return fOnAir; }
    void setTxFrequencyHz(qint64 hz);

    // Without a connection the controls that send something are disabled; Settings is not.
    void setConnected(bool connected);
    bool isConnected() const { return fConnected; }

    // Everything back to unknown: mode, data mode, split, transmit frequency and meters.
    void clear();

    // The receive and transmit controls below the meters (window/PanelControls.h drives them).
    TReceiveGroup* receiveGroup() const { return fReceive; }
    TTransmitControls* transmitControls() const { return fTransmit; }

signals:
    // The operator's actions only, never a setter's.
    void splitToggled(bool on);
    void dataModeToggled(bool on);
    void vfoARequested();
    void vfoBRequested();
    void swapRequested();
    void settingsRequested();
    void memoriesRequested();
    void scopeRequested();
    // PTT pressed: true to key, false to release.
    void pttToggled(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showMode();
    static void showReadout(QLabel* label, const QString& text);
    void setQuietly(QCheckBox* box, bool on);

    TMeterBar* fSMeter = nullptr;
    TMeterBar* fPoMeter = nullptr;
    TMeterBar* fSwrMeter = nullptr;
    TMeterBar* fAlcMeter = nullptr;
    QLabel* fModeReadout = nullptr;
    QLabel* fTxFrequency = nullptr;
    QLabel* fTxCaption = nullptr;
    QCheckBox* fDataBox = nullptr;
    QCheckBox* fSplitBox = nullptr;
    QPushButton* fVfoA = nullptr;
    QPushButton* fVfoB = nullptr;
    QPushButton* fSwap = nullptr;
    QPushButton* fSettings = nullptr;
    QPushButton* fMemories = nullptr;
    QPushButton* fScope = nullptr;
    QPushButton* fPtt = nullptr;
    QLabel* fLamp = nullptr;
    TReceiveGroup* fReceive = nullptr;
    TTransmitControls* fTransmit = nullptr;

    QString fModeHex;
    std::optional<bool> fData;
    int fFilterWidthHz = 0;
    qint64 fTxHz = 0;
    int fPoLevel = -1;  // -1 unknown; SWR shows only with power going out
    bool fSetting = false;
    bool fOnAir = true;
    bool fTransmitting = false;
    bool fConnected = false;
};
