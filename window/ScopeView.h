// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Scope view: a window of its own with the transceiver's spectrum scope, the trace over
// a waterfall, and its controls. It knows nothing of the transceiver: the owner feeds it
// sweeps and the tuned frequency and mode, and hears the operator through the signals.
#include "rig/ScopeSweep.h"
#include "window/ScopeSignals.h"
#include "window/ScopeTrace.h"
#include "window/Waterfall.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;

// The scope itself: trace, axis and waterfall; clicks and the wheel tune.
class TScopeWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kWheelStepHz = 100;
    static constexpr qint64 kShiftWheelStepHz = 1000;
    // The description is worked out again at most this often.
    static constexpr qint64 kDescribeEveryMs = 1000;

    explicit TScopeWidget(QWidget* parent = nullptr);

    void setSweep(const rig::TScopeSweep& sweep);
    void setMarks(const TScopeMarks& marks);
    const rig::TScopeSweep& Sweep() const { return fSweep; }
    const TWaterfall& Waterfall() const { return fWaterfall; }
    bool HasSweep() const { return fHasSweep; }
    // The strongest signals and their text as last worked out.
    const std::vector<TScopeSignal>& Strongest() const { return fStrongest; }
    QString Description() const { return fDescription; }
    // Works the description out now, whatever the time since the last.
    void Describe();
    // The frequency a click at x tunes to: to the nearest 10 Hz.
    qint64 ClickHz(double x) const;
    // The trace's area; the waterfall takes the rest below the axis.
    QRect TraceArea() const;
    // When the last sweep given was painted (ns of the monotonic clock), 0 before any.
    qint64 PaintedNs() const { return fPaintedNs; }
    qint64 PaintedSweepNs() const { return fPaintedSweepNs; }

    QSize sizeHint() const override { return {950, 560}; }
    QSize minimumSizeHint() const override { return {480, 300}; }

signals:
    void tuneRequested(qint64 hz);
    void stepRequested(qint64 deltaHz);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    rig::TScopeSweep fSweep;
    bool fHasSweep = false;
    TScopeMarks fMarks;
    TWaterfall fWaterfall;
    TScopeTrace fTrace;
    std::vector<TScopeSignal> fStrongest;
    QString fDescription;
    QElapsedTimer fSinceDescribed;
    int fWheelRemainder = 0;
    qint64 fPaintedNs = 0;
    qint64 fPaintedSweepNs = 0;
};

// The window: the scope and its controls.
class TScopeView : public QWidget {
    Q_OBJECT
public:
    explicit TScopeView(QWidget* parent = nullptr);

    TScopeWidget* Scope() const { return fScope; }

    void setSweep(const rig::TScopeSweep& sweep);
    // The tuned frequency; -1 for not known.
    void setTunedHz(qint64 hz);
    // Mode and filter as the transceiver gives them ("0101"): the passband shaded.
    void setMode(const QString& modeAndFilterHex);
    // The passband of a mode and filter about the tuned frequency; {-1, -1} unknown.
    static std::pair<qint64, qint64> Passband(const QString& modeAndFilterHex, qint64 tunedHz);

    // Says the strongest signals now (Ctrl+Shift+L).
    void AnnounceStrongest();
    // Tunes to the next strongest signal (Ctrl+Shift+N): the strongest first, then the next,
    // round again after the last.
    void TuneNextStrongest();

    // The settings as the transceiver holds them, shown without a word back to it. A value
    // the controls do not offer leaves them as they are.
    void showScopeMode(rig::ScopeMode mode);
    void showSpan(qint64 halfWidthHz);
    void showSpeed(rig::ScopeSpeed speed);
    void showReferenceLevel(int tenthsDb);
    void showHold(bool on);
    void showFixedEdge(int edge);
    // The settings that could not be read, said in the status line; none clears it.
    void showSettingsUnread(const QStringList& which);

signals:
    void tuneRequested(qint64 hz);
    void stepRequested(qint64 deltaHz);
    void modeRequested(rig::ScopeMode mode);
    void spanRequested(qint64 halfWidthHz);
    void speedRequested(rig::ScopeSpeed speed);
    void referenceLevelRequested(int tenthsDb);
    void holdRequested(bool on);
    void fixedEdgeRequested(int edge);  // 1..fixedEdges, the set fixed mode shows
    // The window was shown or hidden: the owner wants sweeps only while it shows.
    void shownChanged(bool shown);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ShowMarks();

    TScopeWidget* fScope = nullptr;
    QComboBox* fSpan = nullptr;
    QComboBox* fMode = nullptr;
    QComboBox* fSpeed = nullptr;
    QDoubleSpinBox* fRefLevel = nullptr;
    QCheckBox* fHold = nullptr;
    QComboBox* fFixedEdge = nullptr;
    QLabel* fEdges = nullptr;
    QLabel* fStatus = nullptr;
    qint64 fTunedHz = -1;
    QString fModeHex;
    std::size_t fNextStrongest = 0;
};
