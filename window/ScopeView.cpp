// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ScopeView.h"

#include "rig/Capabilities.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <chrono>

namespace {
// The steady clock is monotonic, so PaintedNs can be compared with sweep timestamps without
// wall-clock jumps.
qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The scope's description is the strongest signals as last worked out: read when asked for,
// and told to the screen reader only when the operator asks (Ctrl+Shift+L), so that a scope
// at 19 sweeps a second does not talk over everything else.
class ScopeAccessible : public QAccessibleWidget {
public:
    explicit ScopeAccessible(TScopeWidget* scope) : QAccessibleWidget(scope, QAccessible::Graphic) {}
    QString text(QAccessible::Text t) const override
    {
        // Only the description is overridden; the name and other texts come from the widget as
        // usual.
        if (t == QAccessible::Description)
            return static_cast<const TScopeWidget*>(widget())->Description();
        return QAccessibleWidget::text(t);
    }
};

// Qt asks each installed factory by class name. Returning nullptr for any other class leaves the
// default interface in place.
QAccessibleInterface* ScopeFactory(const QString& key, QObject* object)
{
    if (key == QLatin1String("TScopeWidget") && object && object->isWidgetType())
        return new ScopeAccessible(static_cast<TScopeWidget*>(object));
    return nullptr;
}

// This gives a control its object name, its screen reader name and its tooltip in one call.
void Describe(QWidget* w, const char* objectName, const QString& name, const QString& tip)
{
    w->setObjectName(QString::fromLatin1(objectName));
    w->setAccessibleName(name);
    w->setToolTip(tip);
}
}  // namespace

TScopeWidget::TScopeWidget(QWidget* parent) : QWidget(parent)
{
    // The static local runs its initialiser once, so the factory is installed only with the first
    // scope widget.
    static const bool installed = [] {
        QAccessible::installFactory(ScopeFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("Scope"));
    setAccessibleName(tr("Spectrum scope"));
    setFocusPolicy(Qt::StrongFocus);
    // This tells Qt not to erase the background before paintEvent runs.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Until the first sweep is described, the description is the no-signal text.
    fDescription = StrongestText({});
}

void TScopeWidget::setSweep(const rig::TScopeSweep& sweep)
{
    fSweep = sweep;
    fHasSweep = true;
    // The waterfall receives every sweep, but the description is worked out again only when
    // kDescribeEveryMs has passed. The timer is invalid before the first Describe, so the first
    // sweep is always described.
    fWaterfall.AddSweep(sweep);
    if (!fSinceDescribed.isValid() || fSinceDescribed.elapsed() >= kDescribeEveryMs)
        Describe();
    update();
}

void TScopeWidget::setMarks(const TScopeMarks& marks)
{
    fMarks = marks;
    update();
}

void TScopeWidget::Describe()
{
    // Restarting the timer here means that a forced Describe (from AnnounceStrongest) also delays
    // the next timed one.
    fSinceDescribed.start();
    fStrongest = StrongestSignals(fSweep);
    // Without a sweep the text is the no-signal one, whatever fStrongest holds.
    fDescription = fHasSweep ? StrongestText(fStrongest) : StrongestText({});
}

QRect TScopeWidget::TraceArea() const
{
    const int axis = fontMetrics().height() * 2 + 6;
    // The trace takes two fifths of the height left after the axis, and at least 40 pixels. For
    // example, a height of 560 with a 16-pixel font leaves 522, which gives 208; the waterfall
    // gets the rest.
    const int traceHeight = std::max((height() - axis) * 2 / 5, 40);
    return {0, 0, width(), traceHeight};
}

qint64 TScopeWidget::ClickHz(double x) const
{
    const qint64 hz = TScopeTrace::HzAt(fSweep, x, QRectF(TraceArea()));
    // The frequency rounds to the nearest 10 Hz, halves upward: 14,074,304 gives 14,074,300 and
    // 14,074,305 gives 14,074,310.
    return (hz + 5) / 10 * 10;
}

void TScopeWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect trace = TraceArea();
    // The waterfall begins under the trace and the axis band.
    const int waterTop = trace.bottom() + 1 + TScopeTrace::AxisHeight(painter);
    // The axis band first: the trace writes its labels over it.
    painter.fillRect(QRect(0, trace.bottom() + 1, width(), waterTop - trace.bottom() - 1), QColor(16, 16, 24));
    // The trace is painted after the band is filled, so its labels land on the filled band.
    fTrace.Paint(painter, trace, fSweep, fMarks);
    const QRect water(0, waterTop, width(), height() - waterTop);
    fWaterfall.Paint(painter, water);
    // The tuned line continues down through the waterfall, dashed and translucent, using the same
    // mapping as the trace with the waterfall's rectangle.
    if (fMarks.tunedHz >= fSweep.lowHz && fMarks.tunedHz <= fSweep.highHz && fSweep.highHz > fSweep.lowHz) {
        const double x = TScopeTrace::XOf(fSweep, fMarks.tunedHz, QRectF(water));
        painter.setPen(QPen(QColor(255, 96, 64, 160), 1.0, Qt::DashLine));
        painter.drawLine(QPointF(x, water.top()), QPointF(x, water.bottom()));
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().highlight().color(), 2));
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
    // The times are recorded only once a sweep exists, so PaintedNs stays 0 before any sweep.
    if (fHasSweep) {
        fPaintedSweepNs = fSweep.timestampNs;
        fPaintedNs = NowNs();
    }
}

void TScopeWidget::mousePressEvent(QMouseEvent* event)
{
    // Other buttons, and clicks before there is a sweep with width, go to QWidget unhandled.
    if (event->button() != Qt::LeftButton || !fHasSweep || fSweep.highHz <= fSweep.lowHz) {
        QWidget::mousePressEvent(event);
        return;
    }
    const qint64 hz = ClickHz(event->position().x());
    // A click that rounds to zero or below asks for nothing.
    if (hz > 0)
        emit tuneRequested(hz);
    event->accept();
}

void TScopeWidget::wheelEvent(QWheelEvent* event)
{
    // One notch is 120; a touchpad's small deltas add up to notches.
    fWheelRemainder += event->angleDelta().y();
    // Integer division truncates toward zero, so the remainder keeps its sign. For example, 90
    // then 60 gives 150, which is one notch with 30 left over, and -150 gives -1 notch with -30
    // left.
    const int notches = fWheelRemainder / 120;
    fWheelRemainder -= notches * 120;
    if (notches != 0) {
        // Each notch steps 100 Hz, or 1000 Hz with Shift held.
        const qint64 step = event->modifiers() & Qt::ShiftModifier ? kShiftWheelStepHz : kWheelStepHz;
        emit stepRequested(notches * step);
    }
    // The event is accepted even when no whole notch has built up, so partial touchpad deltas do
    // not scroll a parent.
    event->accept();
}

// The Qt::Window flag makes this a top-level window of its own even when it has a parent.
TScopeView::TScopeView(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ScopeView"));
    setWindowTitle(tr("Scope"));
    setAccessibleName(tr("Scope"));
    // The transceiver's scope capabilities decide which spans, modes, speeds, reference levels and
    // edges the controls offer.
    const rig::ScopeCaps& caps = rig::Transceiver().scope;

    fScope = new TScopeWidget(this);

    fSpan = new QComboBox(this);
    Describe(fSpan, "ScopeSpan", tr("Scope span"), tr("How far either side of the centre the scope shows"));
    // The item data is a qint64, so findData in setSweep and showSpan must look up a qint64 to
    // match.
    for (qint64 span : caps.spansHz)
        fSpan->addItem(span % 1000 == 0 ? QStringLiteral("±%1 kHz").arg(span / 1000)
                                        : QStringLiteral("±%1 kHz").arg(static_cast<double>(span) / 1000.0, 0, 'f', 1),
                       QVariant::fromValue(span));
    fMode = new QComboBox(this);
    Describe(fMode, "ScopeMode", tr("Scope mode"), tr("Centre on the tuned frequency, or fixed edges"));
    const std::array<std::pair<QString, rig::ScopeMode>, 4> modes{{{tr("Centre"), rig::ScopeMode::Centre},
                                                                   {tr("Fixed"), rig::ScopeMode::Fixed},
                                                                   {tr("Scroll centre"), rig::ScopeMode::ScrollCentre},
                                                                   {tr("Scroll fixed"), rig::ScopeMode::ScrollFixed}}};
    // This offers the first caps.modes of the four modes, never more than the four. Each item
    // holds the mode's enum value as an int.
    for (int i = 0; i < caps.modes && i < static_cast<int>(modes.size()); ++i)
        fMode->addItem(modes[static_cast<std::size_t>(i)].first,
                       static_cast<int>(modes[static_cast<std::size_t>(i)].second));
    fSpeed = new QComboBox(this);
    Describe(fSpeed, "ScopeSpeed", tr("Sweep speed"), tr("How fast the scope sweeps"));
    const std::array<QString, 3> speeds{tr("Fast"), tr("Mid"), tr("Slow")};
    // The speed's index is the item data, cast to rig::ScopeSpeed when it is sent.
    for (int i = 0; i < caps.speeds && i < static_cast<int>(speeds.size()); ++i)
        fSpeed->addItem(speeds[static_cast<std::size_t>(i)], i);
    fRefLevel = new QDoubleSpinBox(this);
    Describe(fRefLevel, "ScopeReferenceLevel", tr("Reference level"), tr("The scope's reference level, in dB"));
    // The capabilities give tenths of a dB, and the spin box shows dB.
    fRefLevel->setRange(caps.lowestRefTenthsDb / 10.0, caps.highestRefTenthsDb / 10.0);
    fRefLevel->setSingleStep(caps.refStepTenthsDb / 10.0);
    fRefLevel->setDecimals(1);
    fRefLevel->setSuffix(tr(" dB"));
    // With keyboard tracking off, typing emits valueChanged only when the edit is finished, not at
    // each keystroke.
    fRefLevel->setKeyboardTracking(false);
    fHold = new QCheckBox(tr("Hold"), this);
    Describe(fHold, "ScopeHold", tr("Hold"), tr("Holds the picture"));
    fFixedEdge = new QComboBox(this);
    Describe(fFixedEdge, "ScopeFixedEdge", tr("Fixed edge"), tr("The edge set the scope shows in fixed mode"));
    // The edges are numbered 1..fixedEdges. No items are added when fixedEdges is zero or less.
    for (int edge = 1; edge <= caps.fixedEdges; ++edge)
        fFixedEdge->addItem(QString::number(edge), edge);
    fEdges = new QLabel(this);
    fEdges->setObjectName(QStringLiteral("ScopeEdges"));
    fEdges->setAccessibleName(tr("Scope edges"));
    fStatus = new QLabel(this);
    fStatus->setObjectName(QStringLiteral("ScopeStatus"));
    fStatus->setAccessibleName(tr("Scope status"));
    // The status line stays hidden until showSettingsUnread names something.
    fStatus->hide();

    auto* controls = new QHBoxLayout;
    // Each control is given a label as its buddy, so the label's & mnemonic moves focus to the
    // control.
    const auto labelled = [this, controls](const QString& text, QWidget* w) {
        auto* label = new QLabel(text, this);
        label->setBuddy(w);
        controls->addWidget(label);
        controls->addWidget(w);
    };
    labelled(tr("S&pan"), fSpan);
    labelled(tr("&Mode"), fMode);
    labelled(tr("Spee&d"), fSpeed);
    labelled(tr("&Ref"), fRefLevel);
    labelled(tr("&Edge"), fFixedEdge);
    controls->addWidget(fHold);
    controls->addStretch(1);
    controls->addWidget(fEdges);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(fStatus);
    layout->addWidget(fScope, 1);
    // Tab order puts the scope before the span box.
    setTabOrder(fScope, fSpan);

    connect(fScope, &TScopeWidget::tuneRequested, this, &TScopeView::tuneRequested);
    connect(fScope, &TScopeWidget::stepRequested, this, &TScopeView::stepRequested);
    // activated, not currentIndexChanged: only the operator's choices go out.
    connect(fSpan, &QComboBox::activated, this,
            [this](int i) { emit spanRequested(fSpan->itemData(i).value<qint64>()); });
    connect(fMode, &QComboBox::activated, this,
            [this](int i) { emit modeRequested(static_cast<rig::ScopeMode>(fMode->itemData(i).toInt())); });
    connect(fSpeed, &QComboBox::activated, this,
            [this](int i) { emit speedRequested(static_cast<rig::ScopeSpeed>(fSpeed->itemData(i).toInt())); });
    connect(fRefLevel, &QDoubleSpinBox::valueChanged, this, [this](double db) {
        const int step = rig::Transceiver().scope.refStepTenthsDb;
        // The level rounds to a multiple of the transceiver's step in tenths. For example, -12.3
        // dB with a step of 5 gives -123/5 = -24.6, which rounds to -25, so -125 tenths are sent.
        const int tenths = static_cast<int>(std::lround(db * 10.0 / step)) * step;
        emit referenceLevelRequested(tenths);
    });
    // QCheckBox::clicked comes only from the operator, so showHold's setChecked sends nothing
    // back.
    connect(fHold, &QCheckBox::clicked, this, &TScopeView::holdRequested);
    connect(fFixedEdge, &QComboBox::activated, this,
            [this](int i) { emit fixedEdgeRequested(fFixedEdge->itemData(i).toInt()); });

    // These shortcuts belong to this window and act while it is the active window.
    auto* announce = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+L")), this);
    announce->setObjectName(QStringLiteral("ScopeAnnounceShortcut"));
    connect(announce, &QShortcut::activated, this, &TScopeView::AnnounceStrongest);
    auto* next = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+N")), this);
    next->setObjectName(QStringLiteral("ScopeNextShortcut"));
    connect(next, &QShortcut::activated, this, &TScopeView::TuneNextStrongest);

    resize(980, 640);
}

void TScopeView::setSweep(const rig::TScopeSweep& sweep)
{
    // before refers to the scope's own sweep, so the comparison must be made before
    // fScope->setSweep overwrites it.
    const rig::TScopeSweep& before = fScope->Sweep();
    const bool edgesMoved = !fScope->HasSweep() || before.lowHz != sweep.lowHz || before.highHz != sweep.highHz ||
                            before.outOfRange != sweep.outOfRange;
    fScope->setSweep(sweep);
    // The edge text and the combo boxes change only when the edges or range flag change, not on
    // every sweep.
    if (edgesMoved) {
        fEdges->setText(TScopeTrace::EdgesText(sweep));
        const int span = fSpan->findData(QVariant::fromValue(sweep.halfWidthHz()));
        // The span is selected from the sweep only in the centre modes. setCurrentIndex does not
        // emit activated, so nothing is sent back.
        if (span >= 0 && (sweep.mode == rig::ScopeMode::Centre || sweep.mode == rig::ScopeMode::ScrollCentre))
            fSpan->setCurrentIndex(span);
        const int mode = fMode->findData(static_cast<int>(sweep.mode));
        if (mode >= 0)
            fMode->setCurrentIndex(mode);
    }
}

void TScopeView::showScopeMode(rig::ScopeMode mode)
{
    if (const int i = fMode->findData(static_cast<int>(mode)); i >= 0)
        fMode->setCurrentIndex(i);
}

void TScopeView::showSpan(qint64 halfWidthHz)
{
    if (const int i = fSpan->findData(QVariant::fromValue(halfWidthHz)); i >= 0)
        fSpan->setCurrentIndex(i);
}

void TScopeView::showSpeed(rig::ScopeSpeed speed)
{
    if (const int i = fSpeed->findData(static_cast<int>(speed)); i >= 0)
        fSpeed->setCurrentIndex(i);
}

void TScopeView::showReferenceLevel(int tenthsDb)
{
    const double db = tenthsDb / 10.0;
    // A level outside the spin box's range is ignored rather than clamped.
    if (db < fRefLevel->minimum() || db > fRefLevel->maximum())
        return;
    // Its valueChanged is the operator's request: not for what the transceiver told.
    const QSignalBlocker quiet(fRefLevel);
    fRefLevel->setValue(db);
}

void TScopeView::showHold(bool on)
{
    fHold->setChecked(on);
}

void TScopeView::showFixedEdge(int edge)
{
    if (const int i = fFixedEdge->findData(edge); i >= 0)
        fFixedEdge->setCurrentIndex(i);
}

void TScopeView::showSettingsUnread(const QStringList& which)
{
    // An empty list clears and hides the line; otherwise the names are joined with commas.
    fStatus->setText(which.isEmpty() ? QString() : tr("Not read from the transceiver: %1").arg(which.join(tr(", "))));
    fStatus->setVisible(!which.isEmpty());
}

void TScopeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The owner starts or stops the sweeps on this signal.
    emit shownChanged(true);
}

void TScopeView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit shownChanged(false);
}

void TScopeView::setTunedHz(qint64 hz)
{
    fTunedHz = hz;
    ShowMarks();
}

void TScopeView::setMode(const QString& modeAndFilterHex)
{
    fModeHex = modeAndFilterHex;
    ShowMarks();
}

std::pair<qint64, qint64> TScopeView::Passband(const QString& modeAndFilterHex, qint64 tunedHz)
{
    // At least four hex characters (mode, then filter) and a known tuned frequency are needed.
    if (tunedHz <= 0 || modeAndFilterHex.size() < 4)
        return {-1, -1};
    bool okMode = false;
    bool okFilter = false;
    // The first two hex digits are the mode code and the next two are the filter number.
    const uint code = modeAndFilterHex.left(2).toUInt(&okMode, 16);
    const int filter = modeAndFilterHex.mid(2, 2).toInt(&okFilter, 16);
    const rig::ModeRow* mode = okMode && code <= 0xFF ? rig::ModeByCode(static_cast<quint8>(code)) : nullptr;
    if (!mode || !okFilter || !rig::IsFilter(filter))
        return {-1, -1};
    // Filters are numbered from 1, so filter 1 is filterHz[0]; IsFilter has already checked the
    // number.
    const qint64 width = mode->filterHz[static_cast<std::size_t>(filter - 1)];
    // LSB lies below the tuned frequency and USB above it. For example, USB with 2400 Hz at
    // 14,074,000 shades 14,074,000..14,076,400.
    if (mode->windowName == "LSB")
        return {tunedHz - width, tunedHz};
    if (mode->windowName == "USB")
        return {tunedHz, tunedHz + width};
    // CW, RTTY, AM and FM: about the tuned frequency.
    return {tunedHz - width / 2, tunedHz + width / 2};
}

void TScopeView::ShowMarks()
{
    // The marks are worked out again whenever the tuned frequency or the mode changes.
    const auto [low, high] = Passband(fModeHex, fTunedHz);
    fScope->setMarks({fTunedHz, low, high});
}

void TScopeView::AnnounceStrongest()
{
    // The description is worked out now, whatever the timer says. The DescriptionChanged event
    // then has the screen reader read the new text.
    fScope->Describe();
    QAccessibleEvent event(fScope, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

void TScopeView::TuneNextStrongest()
{
    // This is the list as last described, which may be up to kDescribeEveryMs old.
    const std::vector<TScopeSignal>& strongest = fScope->Strongest();
    if (strongest.empty())
        return;
    // The index wraps to the strongest signal past the end, including when the list has shrunk
    // since the last press.
    if (fNextStrongest >= strongest.size())
        fNextStrongest = 0;
    // The frequency rounds to the nearest 10 Hz, as a click does.
    const qint64 hz = (strongest[fNextStrongest].hz + 5) / 10 * 10;
    ++fNextStrongest;
    emit tuneRequested(hz);
}
