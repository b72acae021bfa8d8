// SPDX-License-Identifier: GPL-3.0-or-later
// The Scope view beside the window: opened by Ctrl+Shift+P and the panel's Scope…; a click
// or the wheel on it tunes through the same tuner as the read-out's wheel, so one set is in
// flight and the newest target goes next.
#include "window/CIVSelect.h"
#include "window/FrequencyTuner.h"
#include "window/OperatingPanel.h"
#include "window/ScopeView.h"

#include <QKeySequence>
#include <QShortcut>

#include <memory>

namespace {

// What the view's controls show is what the transceiver holds, read when the view opens;
// the reads that fail are named in its status line once all have ended.
struct SettingsRead {
    QPointer<TScopeView> view;
    QStringList unread;
    int waiting = 0;

    void Ended(bool ok, const QString& name)
    {
        if (!ok)
            unread.append(name);
        if (--waiting == 0 && view)
            view->showSettingsUnread(unread);
    }
};

template <class T, class Show>
void ReadOne(QObject* context, const std::shared_ptr<SettingsRead>& read, TRadioFuture<TRadioResult<T>> future,
             QString name, Show show)
{
    ++read->waiting;
    future.OnFinished(context, [read, name = std::move(name), show](const QFuture<TRadioResult<T>>& done) {
        bool ok = false;
        try {
            if (!done.isCanceled() && done.result().ok()) {
                ok = true;
                if (read->view)
                    show(*read->view, done.result().value);
            }
        } catch (...) {
            // The port went away under it: not read.
        }
        read->Ended(ok, name);
    });
}

void ReadScopeSettings(TRadio& radio, QObject* context, TScopeView* view)
{
    auto read = std::make_shared<SettingsRead>();
    read->view = view;
    ReadOne(context, read, radio.ReadScopeMode(), TScopeView::tr("mode"),
            [](TScopeView& v, int m) { v.showScopeMode(static_cast<rig::ScopeMode>(m)); });
    ReadOne(context, read, radio.ReadScopeSpan(), TScopeView::tr("span"),
            [](TScopeView& v, qint64 hz) { v.showSpan(hz); });
    ReadOne(context, read, radio.ReadScopeSpeed(), TScopeView::tr("speed"),
            [](TScopeView& v, int s) { v.showSpeed(static_cast<rig::ScopeSpeed>(s)); });
    ReadOne(context, read, radio.ReadScopeReferenceLevel(), TScopeView::tr("reference level"),
            [](TScopeView& v, int tenths) { v.showReferenceLevel(tenths); });
    ReadOne(context, read, radio.ReadScopeHold(), TScopeView::tr("hold"),
            [](TScopeView& v, bool on) { v.showHold(on); });
    ReadOne(context, read, radio.ReadScopeFixedEdge(), TScopeView::tr("fixed edge"),
            [](TScopeView& v, int edge) { v.showFixedEdge(edge); });
}

}  // namespace

void TCIVControl::SetUpScope()
{
    auto* open = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+P")), this);
    open->setObjectName(QStringLiteral("ScopeShortcut"));
    connect(open, &QShortcut::activated, this, [this] { Guarded([this] { OpenScopeView(); }); });
    if (fPanel)
        connect(fPanel, &TOperatingPanel::scopeRequested, this, [this] { Guarded([this] { OpenScopeView(); }); });
}

TScopeView* TCIVControl::ScopeView() const
{
    return fScopeView;
}

void TCIVControl::OpenScopeView()
{
    if (!fScopeView) {
        // A child window: it closes with this one and stays out of the form's layout.
        fScopeView = new TScopeView(this);
        connect(fScopeView, &TScopeView::tuneRequested, this, [this](qint64 hz) {
            Guarded([this, hz] {
                if (fIAmConnected && fFreqTuner)
                    fFreqTuner->TuneTo(hz);
            });
        });
        connect(fScopeView, &TScopeView::shownChanged, this,
                [this](bool shown) { Guarded([this, shown] { ScopeShown(shown); }); });
        connect(fScopeView, &TScopeView::modeRequested, this,
                [this](rig::ScopeMode m) { AskScope(fRadio->SetScopeMode(static_cast<int>(m))); });
        connect(fScopeView, &TScopeView::spanRequested, this,
                [this](qint64 halfWidthHz) { AskScope(fRadio->SetScopeSpan(halfWidthHz)); });
        connect(fScopeView, &TScopeView::speedRequested, this,
                [this](rig::ScopeSpeed s) { AskScope(fRadio->SetScopeSpeed(static_cast<int>(s))); });
        connect(fScopeView, &TScopeView::referenceLevelRequested, this,
                [this](int tenthsDb) { AskScope(fRadio->SetScopeReferenceLevel(tenthsDb)); });
        connect(fScopeView, &TScopeView::holdRequested, this, [this](bool on) { AskScope(fRadio->SetScopeHold(on)); });
        connect(fScopeView, &TScopeView::fixedEdgeRequested, this,
                [this](int edge) { AskScope(fRadio->SetScopeFixedEdge(edge)); });
        connect(fScopeView, &TScopeView::stepRequested, this,
                [this](qint64 deltaHz) { Guarded([this, deltaHz] { StepFrequency(deltaHz); }); });
    }
    // What is known already: the next change would tell it only when it comes.
    if (const TRadioReading hz = fRadio->Last(TRadio::Value::FrequencyHz); !hz.value.isEmpty())
        ShowScopeTuned(hz.value.toLongLong());
    if (const TRadioReading mode = fRadio->Last(TRadio::Value::Mode); !mode.value.isEmpty())
        ShowScopeMode(mode.value);
    if (fIAmConnected)
        ReadScopeSettings(*fRadio, this, fScopeView);
    fScopeView->show();
    fScopeView->raise();
    fScopeView->activateWindow();
}

void TCIVControl::ShowScopeTuned(qint64 hz)
{
    if (fScopeView)
        fScopeView->setTunedHz(hz);
}

void TCIVControl::ScopeShown(bool shown)
{
    if (!fRadio)
        return;
    // Sweeps only while the view shows: the radio switches the output off with the last observer.
    if (shown && fScopeObserver < 0) {
        QPointer<TScopeView> view = fScopeView;
        fScopeObserver = fRadio->AddScopeObserver(fScopeView, [view](const rig::TScopeSweep& sweep) {
            if (view)
                view->setSweep(sweep);
        });
    } else if (!shown && fScopeObserver >= 0) {
        fRadio->RemoveScopeObserver(fScopeObserver);
        fScopeObserver = -1;
    }
}

void TCIVControl::AskScope(TRadioFuture<TRadioOutcome> asked)
{
    if (!fIAmConnected)
        return;
    asked.OnFinished(this, [this](const QFuture<TRadioOutcome>& done) {
        bool taken = false;
        try {
            taken = !done.isCanceled() && done.result().ok();
        } catch (...) {
            // The port went away under it: not taken either.
        }
        if (!taken)
            ShowErrorBox(QStringLiteral("Scope setting not taken"));
    });
}

void TCIVControl::ShowScopeMode(const QString& modeAndFilterHex)
{
    if (fScopeView)
        fScopeView->setMode(modeAndFilterHex);
}
