// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/MeterBar.h"

#include "window/PanelColors.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {
// The window's colours: purple captions, green read-outs, on the cream panel.
const QColor kTitleColor = panel_color::Caption();
const QColor kValueColor = panel_color::Readout();
const QColor kTrackColor = panel_color::Track();
const QColor kFrameColor = panel_color::Frame();
const QColor kMarkColor = panel_color::Mark();
const QColor kHighMarkColor = panel_color::HighMark();
const QColor kGridColor = panel_color::Grid();  // the marks carried on into the empty bar
const QColor kIdleTrackColor = panel_color::IdleTrack();
const QColor kIdleFrameColor = panel_color::IdleFrame();
const QColor kIdleTextColor = panel_color::IdleText();
const QString kNoValue = QString(QChar(0x2014));

// The bar runs from row 3 to row 12, so the text band above and around it is 2 * 3 + 10 = 16 rows
// high, and title and value are centred on the bar.
constexpr int kBarTop = 3;
constexpr int kBarHeight = 10;
// Ticks hang this many rows below the bar's bottom edge, and the mark labels start right after
// them.
constexpr int kTickLength = 3;
constexpr int kGap = 8;
constexpr int kMarkPixels = 11;  // the smallest text the window shows  // between the title, the bar and the value

// Title and value fonts keep the family of the widget's font but take a fixed pixel size, so only
// a change of family or style moves the layout.
QFont TitleFont(const QFont& base)
{
    QFont f = base;
    f.setPixelSize(13);
    f.setBold(true);
    return f;
}
QFont ValueFont(const QFont& base)
{
    QFont f = base;
    f.setPixelSize(13);
    f.setBold(true);
    return f;
}
QFont MarkFont(const QFont& base)
{
    QFont f = base;
    f.setPixelSize(kMarkPixels);
    return f;
}

// A progress bar whose value is the meter's: the shown text, and the value as a number.
class MeterAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit MeterAccessible(TMeterBar* meter) : QAccessibleWidget(meter, QAccessible::ProgressBar) {}

    // Handing out the value interface lets a screen reader ask for the current, minimum and
    // maximum values; any other interface type goes to the base class.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return meter()->shownText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        // An inactive meter is reported as disabled, which matches the state change that setActive
        // announces.
        if (!meter()->isActive())
            s.disabled = true;
        return s;
    }

    QVariant currentValue() const override
    {
        // With nothing shown, whether inactive or without a reading, no number is reported, even
        // though fValue still holds the last reading.
        if (meter()->shownText().isEmpty())
            return {};
        return meter()->value();
    }
    void setCurrentValue(const QVariant&) override {}  // a meter is read, not set
    QVariant maximumValue() const override { return meter()->maximum(); }
    QVariant minimumValue() const override { return meter()->minimum(); }
    // A step of 0 reports the value as continuous.
    QVariant minimumStepSize() const override { return 0.0; }

private:
    const TMeterBar* meter() const { return static_cast<const TMeterBar*>(object()); }
};

// Qt asks every installed factory with the object's class name; returning null for other classes
// leaves them to other factories or the default.
QAccessibleInterface* MeterFactory(const QString& key, QObject* object)
{
    if (key == QLatin1String("TMeterBar"))
        if (auto* meter = qobject_cast<TMeterBar*>(object))
            return new MeterAccessible(meter);
    return nullptr;
}
}  // namespace

TMeterBar::TMeterBar(QWidget* parent) : QWidget(parent), fColor(MeterNormalColor())
{
    // The function-local static runs the lambda once, on the first meter built, so the factory is
    // installed a single time however many meters exist.
    static const bool installed = [] {
        QAccessible::installFactory(MeterFactory);
        return true;
    }();
    (void)installed;
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TMeterBar::setFace(const MeterFace& face)
{
    setTitle(face.title);
    setScale(face.marks);
    setValueRange(face.minimum, face.maximum);
}

void TMeterBar::setTitle(const QString& title)
{
    // The name is replaced only while it is empty or still the one made here, so a name the owner
    // set survives later titles; for example "SWR" gives "SWR meter", and an empty title clears
    // it.
    if (accessibleName().isEmpty() || accessibleName() == fMadeName) {
        fMadeName = title.isEmpty() ? QString() : title + QStringLiteral(" meter");
        setAccessibleName(fMadeName);
    }
    if (title == fTitle)
        return;
    fTitle = title;
    update();
}

void TMeterBar::setScale(const QList<MeterMark>& marks)
{
    fMarks = marks;
    update();
}

// Nothing is repainted here, because the range is used only for the accessible values and by the
// two-argument setLevel.
void TMeterBar::setValueRange(double minimum, double maximum)
{
    fMinimum = minimum;
    fMaximum = maximum;
}

// The value is taken from the clamped fraction: with a range of 0..100, a fraction of 0.25 gives
// 25, and 1.4 clamps to 1 and gives 100.
void TMeterBar::setLevel(double fraction, const QString& valueText)
{
    const double f = std::clamp(fraction, 0.0, 1.0);
    setLevel(f, valueText, fMinimum + f * (fMaximum - fMinimum));
}

void TMeterBar::setLevel(double fraction, const QString& valueText, double value)
{
    // The fraction is clamped before the comparison, so 1.2 after 1.0 counts as no change and
    // causes neither a repaint nor an announcement.
    const double f = std::clamp(fraction, 0.0, 1.0);
    // The fHasValue test matters after clear(), which zeroes every field, so a first setLevel(0,
    // "", 0) is still taken as a new reading.
    if (fHasValue && f == fFraction && valueText == fText && value == fValue)
        return;
    // The shown text before the change lets changed() announce only when what a listener hears is
    // different.
    const QString before = shownText();
    fFraction = f;
    fText = valueText;
    fValue = value;
    fHasValue = true;
    changed(before);
}

void TMeterBar::setReading(const MeterReading& reading)
{
    // The colour is set first so that the repaint setLevel may trigger already uses it.
    setBarColor(reading.color);
    setLevel(reading.fraction, reading.text, reading.value);
}

void TMeterBar::setBarColor(const QColor& color)
{
    if (color == fColor)
        return;
    fColor = color;
    // The colour is visible only in the filled part of the bar, which is drawn only while the
    // meter is active and holds a value.
    if (fHasValue && fActive)
        update();
}

void TMeterBar::clear()
{
    // Clearing an empty meter does nothing, so it produces no repaint and no event.
    if (!fHasValue)
        return;
    const QString before = shownText();
    fHasValue = false;
    fFraction = 0;
    fText.clear();
    fValue = 0;
    changed(before);
}

void TMeterBar::setActive(bool active)
{
    if (active == fActive)
        return;
    const QString before = shownText();
    fActive = active;
    // The event flags only the disabled state as changed; a screen reader then reads the new state
    // through state().
    QAccessible::State state;
    state.disabled = true;
    QAccessibleStateChangeEvent event(this, state);
    QAccessible::updateAccessibility(&event);
    // The repaint here is unconditional because an inactive meter is drawn greyed, while changed()
    // repaints only active meters. Going inactive empties shownText and announces nothing; going
    // active again announces the kept reading.
    update();
    changed(before);
}

QString TMeterBar::shownText() const
{
    return fActive && fHasValue ? fText : QString();
}

void TMeterBar::changed(const QString& shownBefore)
{
    // An inactive meter shows no reading: a new one does not change a pixel.
    if (fActive)
        update();
    // Only new text is news to a listener: not a repaint, and not a meter falling silent.
    const QString now = shownText();
    // For example, going from "S9" to "" is silent, while going from "" to "S9" or from "S7" to
    // "S9" sends a value event.
    if (now != shownBefore && !now.isEmpty()) {
        QAccessibleValueChangeEvent event(this, fValue);
        QAccessible::updateAccessibility(&event);
    }
}

int TMeterBar::titleWidth() const
{
    const QFontMetrics m(TitleFont(font()));
    // The same for every title, so that bars stacked under each other line up.
    return std::max({m.horizontalAdvance(QStringLiteral("SWR")), m.horizontalAdvance(QStringLiteral("ALC")),
                     m.horizontalAdvance(fTitle)});
}

int TMeterBar::valueWidth() const
{
    const QFontMetrics m(ValueFont(font()));
    // Room for the widest reading, whatever is shown now: the bar does not move.
    return m.horizontalAdvance(QStringLiteral("S9+60 dB"));
}

// Example: at width 300, with a title width of 30 and a value width of 60, left = 38 and right =
// 232, which gives a bar 194 pixels wide; in a narrow widget the bar never falls below 10.
QRect TMeterBar::barRect() const
{
    const int left = titleWidth() + kGap;
    const int right = width() - valueWidth() - kGap;
    return QRect(left, kBarTop, std::max(right - left, 10), kBarHeight);
}

int TMeterBar::markLabelTop() const
{
    // bottom() is top + height - 1, so this gives 3 + 10 - 1 + 1 + 3 = 16, the first row below the
    // ticks.
    return barRect().bottom() + 1 + kTickLength;
}

QRect TMeterBar::markLabelRect(const QString& label, int x, const QFontMetrics& metrics) const
{
    // Under the tick, never on it, and kept inside the widget.
    const int w = metrics.horizontalAdvance(label);
    // The label is centred on the tick, then shifted so it neither starts before 0 nor ends past
    // the right edge; a label wider than the widget starts at 0.
    const int left = std::clamp(x - w / 2, 0, std::max(0, width() - w));
    return QRect(left, markLabelTop(), w, metrics.height());
}

int TMeterBar::markPixelSize()
{
    return kMarkPixels;
}

QSize TMeterBar::sizeHint() const
{
    return QSize(300, minimumSizeHint().height());
}

QSize TMeterBar::minimumSizeHint() const
{
    const QFontMetrics marks(MarkFont(font()));
    // The bar, the gap and the ticks take 17 rows above the label height, and the widget is never
    // shorter than 26 rows.
    const int height = std::max(26, kBarTop + kBarHeight + 1 + kTickLength + marks.height());
    // Width is the fixed title and value columns, the two gaps, and at least 80 pixels for the
    // bar.
    return QSize(titleWidth() + valueWidth() + 2 * kGap + 80, height);
}

void TMeterBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect bar = barRect();
    const QRect textBand(0, 0, width(), 2 * kBarTop + kBarHeight);

    p.setFont(TitleFont(font()));
    p.setPen(fActive ? kTitleColor : kIdleTextColor);
    p.drawText(QRect(0, textBand.top(), titleWidth(), textBand.height()), Qt::AlignLeft | Qt::AlignVCenter, fTitle);

    p.setPen(fActive ? kFrameColor : kIdleFrameColor);
    p.setBrush(fActive ? kTrackColor : kIdleTrackColor);
    // A one-pixel pen draws the outline one pixel past the rectangle, so it is shrunk by one to
    // stay inside the bar; the inside then excludes the frame.
    p.drawRect(bar.adjusted(0, 0, -1, -1));
    const QRect inside = bar.adjusted(1, 1, -1, -1);
    // Using width - 1 puts fraction 0 on the first inner pixel and fraction 1 on the last; with an
    // inner width of 192, 0.5 lands 96 pixels in.
    auto markX = [&inside](const MeterMark& mark) {
        return inside.left() +
               static_cast<int>(std::lround(std::clamp(mark.fraction, 0.0, 1.0) * (inside.width() - 1)));
    };
    if (fActive) {
        p.setPen(kGridColor);
        // Marks at the very ends are skipped because they would lie on the frame.
        for (const MeterMark& mark : fMarks)
            if (mark.fraction > 0 && mark.fraction < 1)
                p.drawLine(markX(mark), inside.top(), markX(mark), inside.bottom());
    }
    if (fActive && fHasValue) {
        // The fill uses the full inner width, so a fraction of 1 fills the whole bar, and anything
        // under half a pixel draws nothing.
        const int filled = static_cast<int>(std::lround(fFraction * inside.width()));
        if (filled > 0)
            p.fillRect(QRect(inside.left(), inside.top(), filled, inside.height()), fColor);
    }

    // The marks: a tick under the bar, its label under the tick, kept inside the widget.
    p.setFont(MarkFont(font()));
    const QFontMetrics mm(p.font());
    const int tickTop = bar.bottom() + 1;
    // Ticks and labels are drawn even while inactive, in the idle colour, so the scale stays
    // readable; high marks get their own colour.
    for (const MeterMark& mark : fMarks) {
        const int x = markX(mark);
        p.setPen(!fActive ? kIdleTextColor : mark.high ? kHighMarkColor : kMarkColor);
        p.drawLine(x, tickTop, x, tickTop + kTickLength - 1);
        p.drawText(markLabelRect(mark.label, x, mm), Qt::AlignCenter, mark.label);
    }

    p.setFont(ValueFont(font()));
    const QRect valueBox(width() - valueWidth(), textBand.top(), valueWidth(), textBand.height());
    // An inactive meter draws no value text at all, not even the dash; an active meter with no
    // value shows the dash in the idle colour.
    if (fActive) {
        p.setPen(fHasValue ? kValueColor : kIdleTextColor);
        p.drawText(valueBox, Qt::AlignRight | Qt::AlignVCenter, fHasValue ? fText : kNoValue);
    }
}

void TMeterBar::changeEvent(QEvent* event)
{
    // A font change alters the title and value widths and the label height, so the layout is asked
    // to read the size hints again.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}
