// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ScopeController.h"

#include "window/ScopeView.h"

#include <QFuture>
#include <QPointer>
#include <QStringList>

#include <memory>

namespace {

// What the view's controls show is what the transceiver holds, read when the view opens;
// the reads that fail are named in its status line once all have ended.
struct SettingsRead {
    // A QPointer, so once the view is destroyed its results are dropped, yet they are still
    // counted down.
    QPointer<TScopeView> view;
    QStringList unread;
    // Reads started and not yet ended; the status line is told when it returns to zero.
    int waiting = 0;

    // The status line gets the list of failed names, which is empty when every read succeeded.
    void Ended(bool ok, const QString& name)
    {
        if (!ok)
            unread.append(name);
        if (--waiting == 0 && view)
            view->showSettingsUnread(unread);
    }
};

// Raises the count before attaching the callback, and the callback holds the shared SettingsRead,
// keeping it alive until the last read ends. A cancelled read, a failed one and one whose result
// throws are all counted as unread.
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

// Six reads of the scope's settings, each showing its value on the view when it succeeds.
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

TScopeController::TScopeController(QWidget& window, const TWindowState& state, TWindowCalls calls,
                                   std::function<void(qint64)> tuneTo, std::function<void(qint64)> step)
    : QObject(&window), fWindow(window), fState(state), fCalls(std::move(calls)), fTuneTo(std::move(tuneTo)),
      fStep(std::move(step))
{
}

TScopeView* TScopeController::View() const
{
    return fView;
}

// The view and its connections are made on the first call only. Every call shows the last known
// frequency and mode again, and while connected it reads the scope's settings once more.
void TScopeController::Open()
{
    if (!fView) {
        // A child window: it closes with the window and stays out of the form's layout.
        fView = new TScopeView(&fWindow);
        // Tuning and stepping go through fCalls.guarded; the setting requests below go to the
        // radio through Ask.
        connect(fView, &TScopeView::tuneRequested, this,
                [this](qint64 hz) { fCalls.guarded([this, hz] { fTuneTo(hz); }); });
        connect(fView, &TScopeView::shownChanged, this,
                [this](bool shown) { fCalls.guarded([this, shown] { Shown(shown); }); });
        connect(fView, &TScopeView::modeRequested, this,
                [this](rig::ScopeMode m) { Ask(fState.radio->SetScopeMode(static_cast<int>(m))); });
        connect(fView, &TScopeView::spanRequested, this,
                [this](qint64 halfWidthHz) { Ask(fState.radio->SetScopeSpan(halfWidthHz)); });
        connect(fView, &TScopeView::speedRequested, this,
                [this](rig::ScopeSpeed s) { Ask(fState.radio->SetScopeSpeed(static_cast<int>(s))); });
        connect(fView, &TScopeView::referenceLevelRequested, this,
                [this](int tenthsDb) { Ask(fState.radio->SetScopeReferenceLevel(tenthsDb)); });
        connect(fView, &TScopeView::holdRequested, this, [this](bool on) { Ask(fState.radio->SetScopeHold(on)); });
        connect(fView, &TScopeView::fixedEdgeRequested, this,
                [this](int edge) { Ask(fState.radio->SetScopeFixedEdge(edge)); });
        connect(fView, &TScopeView::stepRequested, this,
                [this](qint64 deltaHz) { fCalls.guarded([this, deltaHz] { fStep(deltaHz); }); });
    }
    // What is known already: the next change would tell it only when it comes.
    if (const TRadioReading hz = fState.radio->Last(TRadio::Value::FrequencyHz); !hz.value.isEmpty())
        ShowTuned(hz.value.toLongLong());
    if (const TRadioReading mode = fState.radio->Last(TRadio::Value::Mode); !mode.value.isEmpty())
        ShowMode(mode.value);
    if (fState.connected)
        ReadScopeSettings(*fState.radio, this, fView);
    fView->show();
    fView->raise();
    fView->activateWindow();
}

void TScopeController::ShowTuned(qint64 hz)
{
    if (fView)
        fView->setTunedHz(hz);
}

void TScopeController::ShowMode(const QString& modeAndFilterHex)
{
    if (fView)
        fView->setMode(modeAndFilterHex);
}

void TScopeController::Shown(bool shown)
{
    if (!fState.radio)
        return;
    // Sweeps only while the view shows: the radio switches the output off with the last observer.
    if (shown && fObserver < 0) {
        QPointer<TScopeView> view = fView;
        fObserver = fState.radio->AddScopeObserver(fView, [view](const rig::TScopeSweep& sweep) {
            if (view)
                view->setSweep(sweep);
        });
    } else if (!shown && fObserver >= 0) {
        fState.radio->RemoveScopeObserver(fObserver);
        fObserver = -1;
    }
}

void TScopeController::Ask(TRadioFuture<TRadioOutcome> asked)
{
    // While not connected, the request's future is dropped with no callback attached, so no box is
    // shown.
    if (!fState.connected)
        return;
    asked.OnFinished(this, [this](const QFuture<TRadioOutcome>& done) {
        // A cancelled request, a failed one and one whose result throws each end as not taken, and
        // each shows the error box.
        bool taken = false;
        try {
            taken = !done.isCanceled() && done.result().ok();
        } catch (...) {
            // The port went away under it: not taken either.
        }
        if (!taken)
            fCalls.errorBox(QStringLiteral("Scope setting not taken"));
    });
}
