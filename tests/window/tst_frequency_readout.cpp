// SPDX-License-Identifier: GPL-3.0-or-later
// The frequency read-out on its own: which digit a point is over (found from what the label
// really draws, not from the widget's own arithmetic), the wheel, the keys, the focus and
// what it paints.
#include "window/FrequencyReadout.h"
#include "window/WindowFont.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

namespace {
// Steps are counted in hertz, so kMHz is 1 000 000 and the top digit of "14.074.12" asks for a
// step of 10 * kMHz.
constexpr qint64 kHz = 1000;
constexpr qint64 kMHz = 1000 * kHz;

// As the form lays the read-out out.
std::unique_ptr<TFrequencyReadout> MakeReadout(const QString& text,
                                               Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    // The font size and the green colour set here are what GlyphsOf tells apart from the
    // background, so changing them moves every glyph the digit tests find.
    auto r = std::make_unique<TFrequencyReadout>();
    r->setFont(WindowFont());
    r->setStyleSheet(QStringLiteral("font-size: 21px; color: rgb(0, 128, 0);"));
    // The fixed width leaves room beside the text, so right and centred alignment really move the
    // figures within the label.
    r->resize(180, 26);
    r->setAlignment(align);
    r->setText(text);
    return r;
}

// What the label really draws: each glyph's ink as a patch of touching pixels, left to
// right (neighbouring glyphs may share columns, never pixels), and a point inside each.
struct Glyph {
    // Inclusive ink columns of one glyph, as QRect::left and QRect::right give them; middle is the
    // centre of its bounding box, which need not be an inked pixel.
    int left, right;
    QPoint middle;
};
QList<Glyph> GlyphsOf(QWidget& w)
{
    // The image is the widget as it paints. The background colour is read from the bottom-right
    // pixel, which must carry no ink.
    const QImage image = w.grab().toImage();
    const QColor ground = image.pixelColor(image.width() - 1, image.height() - 1);
    // A pixel counts as ink when its red and green together differ from the background by more
    // than 60, with blue ignored. Faint anti-aliased edges therefore count as background, so left
    // and right are where the ink is strong.
    const auto inked = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return std::abs(c.green() - ground.green()) + std::abs(c.red() - ground.red()) > 60;
    };
    QList<Glyph> glyphs;
    // One flag per pixel, indexed row by row as y * width + x. A pixel is claimed at most once, so
    // two patches never share a pixel.
    QList<bool> seen(image.width() * image.height(), false);
    for (int x0 = 0; x0 < image.width(); ++x0)
        for (int y0 = 0; y0 < image.height(); ++y0) {
            if (seen[y0 * image.width() + x0] || !inked(x0, y0))
                continue;
            QRect box(x0, y0, 1, 1);
            // Flood fill with a stack over all eight neighbours, so strokes touching only at a
            // corner still make one patch. Two glyphs whose ink touches would merge into one
            // patch, and the count check in digitUnderAPoint would then fail.
            QList<QPoint> todo{{x0, y0}};
            seen[y0 * image.width() + x0] = true;
            while (!todo.isEmpty()) {
                const QPoint p = todo.takeLast();
                box |= QRect(p, QSize(1, 1));
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy) {
                        const int x = p.x() + dx, y = p.y() + dy;
                        if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
                            continue;
                        if (seen[y * image.width() + x] || !inked(x, y))
                            continue;
                        seen[y * image.width() + x] = true;
                        todo.append({x, y});
                    }
            }
            glyphs.append({box.left(), box.right(), box.center()});
        }
    // The scan is column by column, but a patch's box is only final after its fill. Sorting by
    // left edge makes glyph i line up with character i of the text.
    std::sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) { return a.left < b.left; });
    return glyphs;
}

// A vertical angle delta with no pixel delta, in eighths of a degree. It is sent synchronously, so
// any stepRequested has already reached the spy when this returns.
void Wheel(QWidget& w, QPoint at, int angle)
{
    QWheelEvent e(QPointF(at), QPointF(w.mapToGlobal(at)), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &e);
}

// The first argument of each stepRequested emission, in the order the signals came.
QList<qint64> Steps(const QSignalSpy& spy)
{
    QList<qint64> steps;
    for (const QList<QVariant>& args : spy)
        steps << args.at(0).toLongLong();
    return steps;
}
}  // namespace

class TestFrequencyReadout : public QObject {
    Q_OBJECT

private slots:
    void digitUnderAPoint_data();
    void digitUnderAPoint();
    void noDigitsWithoutAFrequency();
    void wheel_data();
    void wheel();
    void keys_data();
    void keys();
    void noTabStop();
    void drawnAsALabelWithoutFocus();
    void focusedDigitIsMarked();
};

void TestFrequencyReadout::digitUnderAPoint_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("align");
    // steps has one entry per character, dots included, so its length must equal the text's
    // length.
    QTest::addColumn<QList<qint64>>("steps");  // each character's step, 0 for a dot

    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    QTest::newRow("20 m") << "14.074.12" << left
                          << QList<qint64>{10 * kMHz, kMHz, 0, 100 * kHz, 10 * kHz, kHz, 0, 100, 10};
    // The first character is now the MHz digit. The step goes by a digit's place relative to the
    // dots, not by its index in the string.
    QTest::newRow("40 m, one digit fewer")
        << "7.074.00" << left << QList<qint64>{kMHz, 0, 100 * kHz, 10 * kHz, kHz, 0, 100, 10};
    QTest::newRow("160 m") << "1.800.00" << left << QList<qint64>{kMHz, 0, 100 * kHz, 10 * kHz, kHz, 0, 100, 10};
    QTest::newRow("6 m") << "50.313.00" << left
                         << QList<qint64>{10 * kMHz, kMHz, 0, 100 * kHz, 10 * kHz, kHz, 0, 100, 10};
    // Right and centred alignment shift the drawn figures, so StepAt has to follow where the label
    // really paints them.
    QTest::newRow("right-aligned") << "7.074.00" << int(Qt::AlignRight | Qt::AlignVCenter)
                                   << QList<qint64>{kMHz, 0, 100 * kHz, 10 * kHz, kHz, 0, 100, 10};
    QTest::newRow("centred") << "14.074.12" << int(Qt::AlignCenter)
                             << QList<qint64>{10 * kMHz, kMHz, 0, 100 * kHz, 10 * kHz, kHz, 0, 100, 10};
}

void TestFrequencyReadout::digitUnderAPoint()
{
    QFETCH(QString, text);
    QFETCH(int, align);
    QFETCH(QList<qint64>, steps);

    auto r = MakeReadout(text, Qt::Alignment(align));
    const QList<Glyph> glyphs = GlyphsOf(*r);
    // Every character, dots included, must come out as exactly one separate patch of ink.
    QCOMPARE(glyphs.size(), text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QPoint middle = glyphs[i].middle;
        QVERIFY2(r->StepAt(middle) == steps[i], qPrintable(QStringLiteral("'%1' (character %2) at %3,%4: %5")
                                                               .arg(text[i])
                                                               .arg(i)
                                                               .arg(middle.x())
                                                               .arg(middle.y())
                                                               .arg(r->StepAt(middle))));
        // A digit's ink is its own from edge to edge.
        if (steps[i] != 0) {
            // A digit's region spans its full ink width: both its leftmost and its rightmost inked
            // column, at the middle row, give its step.
            QCOMPARE(r->StepAt(QPoint(glyphs[i].left, middle.y())), steps[i]);
            QCOMPARE(r->StepAt(QPoint(glyphs[i].right, middle.y())), steps[i]);
        }
    }
    // Beside the text, and outside the label.
    const int row = glyphs.first().middle.y();
    // The points are 3 px left of the first ink and 4 px right of the last. Each is checked only
    // when it lies inside the widget, so left-aligned text that begins at x = 1 skips "before".
    const int before = glyphs.first().left - 3, after = glyphs.last().right + 4;
    if (before >= 0)
        QCOMPARE(r->StepAt(QPoint(before, row)), qint64(0));
    if (after < r->width())
        QCOMPARE(r->StepAt(QPoint(after, row)), qint64(0));
    const int firstDigit = glyphs.first().middle.x();
    // Above and below the figures, within the label, is still over them.
    QCOMPARE(r->StepAt(QPoint(firstDigit, 0)), steps.first());
    QCOMPARE(r->StepAt(QPoint(firstDigit, r->height() - 1)), steps.first());
    QCOMPARE(r->StepAt(QPoint(firstDigit, -2)), qint64(0));
    QCOMPARE(r->StepAt(QPoint(firstDigit, r->height() + 2)), qint64(0));
}

void TestFrequencyReadout::noDigitsWithoutAFrequency()
{
    // None of these texts reads as a frequency, "14.07x.00" among them. No digits are found and no
    // focus is set, and a wheel notch every 3 px across the mid row plus an Up key must ask for
    // nothing.
    for (const char* text : {"Frequency", "", "Error", "14.07x.00"}) {
        auto r = MakeReadout(QString::fromLatin1(text));
        QCOMPARE(r->DigitCount(), 0);
        QCOMPARE(r->FocusedDigit(), -1);
        QSignalSpy spy(r.get(), &TFrequencyReadout::stepRequested);
        for (int x = 0; x < r->width(); x += 3)
            Wheel(*r, QPoint(x, r->height() / 2), TFrequencyReadout::kNotch);
        QTest::keyClick(r.get(), Qt::Key_Up);
        QVERIFY2(spy.isEmpty(), text);
    }
}

void TestFrequencyReadout::wheel_data()
{
    QTest::addColumn<int>("digit");
    // A notch is 120 eighths. Partial turns add up, and a full notch sends one step.
    QTest::addColumn<QList<int>>("angles");  // one wheel event each, eighths of a degree
    QTest::addColumn<QList<qint64>>("steps");

    // "14.074.12": digit 4 is the kHz digit, 6 the 10 Hz digit, 0 the 10 MHz digit.
    QTest::newRow("a notch up") << 4 << QList<int>{120} << QList<qint64>{kHz};
    QTest::newRow("a notch down") << 4 << QList<int>{-120} << QList<qint64>{-kHz};
    // Digit 6 is the 10 Hz digit; 240 is two notches, sent as one step of 20, not two of 10.
    QTest::newRow("two notches at once") << 6 << QList<int>{240} << QList<qint64>{20};
    QTest::newRow("the top digit") << 0 << QList<int>{120} << QList<qint64>{10 * kMHz};
    // 30 four times makes 120, so one step of 100 on digit 5. The fifth 30 stays pending and sends
    // nothing.
    QTest::newRow("a fine wheel: four quarters make a notch")
        << 5 << QList<int>{30, 30, 30, 30, 30} << QList<qint64>{100};
    // 60 - 30 leaves 30, then -90 gives -60, then -60 gives -120: one step of -100.
    QTest::newRow("a fine wheel turned back") << 5 << QList<int>{60, -30, -90, -60} << QList<qint64>{-100};
}

void TestFrequencyReadout::wheel()
{
    QFETCH(int, digit);
    QFETCH(QList<int>, angles);
    QFETCH(QList<qint64>, steps);

    auto r = MakeReadout(QStringLiteral("14.074.12"));
    QSignalSpy spy(r.get(), &TFrequencyReadout::stepRequested);
    for (int angle : angles)
        Wheel(*r, r->DigitRect(digit).center(), angle);
    QCOMPARE(Steps(spy), steps);
    // The keys go on from the digit last turned.
    QCOMPARE(r->FocusedDigit(), digit);
}

void TestFrequencyReadout::keys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QList<qint64>>("steps");
    QTest::addColumn<int>("focused");

    const QString f20 = QStringLiteral("14.074.12");
    // With no key pressed yet, the keys work on the kHz digit, which is index 4 here.
    QTest::newRow("Up steps the kHz digit first") << f20 << QList<int>{Qt::Key_Up} << QList<qint64>{kHz} << 4;
    QTest::newRow("Down") << f20 << QList<int>{Qt::Key_Down, Qt::Key_Down} << QList<qint64>{-kHz, -kHz} << 4;
    QTest::newRow("Left, then Up") << f20 << QList<int>{Qt::Key_Left, Qt::Key_Up} << QList<qint64>{10 * kHz} << 3;
    QTest::newRow("Right twice, then Down")
        << f20 << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Down} << QList<qint64>{-10} << 6;
    QTest::newRow("Right stops at the 10 Hz digit")
        << f20 << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Up}
        << QList<qint64>{10} << 6;
    // Eight Lefts from the kHz digit run past digit 0 whatever the text, so these rows check that
    // focus stops there.
    QList<int> lefts(8, Qt::Key_Left);
    QTest::newRow("Left stops at the 10 MHz digit")
        << f20 << (lefts + QList<int>{Qt::Key_Up}) << QList<qint64>{10 * kMHz} << 0;
    QTest::newRow("Left stops at the MHz digit with one digit fewer")
        << QStringLiteral("7.074.00") << (lefts + QList<int>{Qt::Key_Up}) << QList<qint64>{kMHz} << 0;
    // In "7.074.00" digit 1 is the 100 kHz digit, so Down after one Right from digit 0 asks for
    // -100 kHz.
    QTest::newRow("Left from the end, then Right")
        << QStringLiteral("7.074.00") << (lefts + QList<int>{Qt::Key_Right, Qt::Key_Down}) << QList<qint64>{-100 * kHz}
        << 1;
    // Page Up and Page Down ignore the focused digit (5 after the Right) and leave it where it is.
    QTest::newRow("Page Up and Page Down step 1 kHz wherever the focus is")
        << f20 << QList<int>{Qt::Key_Right, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_PageUp}
        << QList<qint64>{kHz, -kHz, kHz} << 5;
    // Home and a letter leave both the signal and the focused digit (4) untouched.
    QTest::newRow("other keys ask for nothing") << f20 << QList<int>{Qt::Key_A, Qt::Key_Home} << QList<qint64>{} << 4;
}

void TestFrequencyReadout::keys()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, keys);
    QFETCH(QList<qint64>, steps);
    QFETCH(int, focused);

    auto r = MakeReadout(text);
    QSignalSpy spy(r.get(), &TFrequencyReadout::stepRequested);
    for (int key : keys)
        QTest::keyClick(r.get(), Qt::Key(key));
    QCOMPARE(Steps(spy), steps);
    QCOMPARE(r->FocusedDigit(), focused);
}

void TestFrequencyReadout::noTabStop()
{
    auto r = MakeReadout(QStringLiteral("14.074.12"));
    // ClickFocus: the read-out takes focus from a click but is passed over by Tab.
    QCOMPARE(r->focusPolicy(), Qt::ClickFocus);
}

void TestFrequencyReadout::drawnAsALabelWithoutFocus()
{
    auto r = MakeReadout(QStringLiteral("14.074.12"));
    // A plain label with the same font, stylesheet, size and text, left at the default alignment,
    // which matches the one MakeReadout sets.
    QLabel plain;
    plain.setFont(r->font());
    plain.setStyleSheet(r->styleSheet());
    plain.resize(r->size());
    plain.setText(r->text());
    // A turn of the wheel moves the keys' digit, which still shows nowhere.
    Wheel(*r, r->DigitRect(1).center(), TFrequencyReadout::kNotch);
    // Pixel for pixel, the read-out must paint exactly as the plain label does.
    QCOMPARE(r->grab().toImage(), plain.grab().toImage());
}

void TestFrequencyReadout::focusedDigitIsMarked()
{
    // In a window of its own whose focus starts elsewhere, as in the form.
    QWidget host;
    host.resize(300, 100);
    // At y = 50 the line edit sits below the 26 px read-out, so it never covers what is grabbed.
    auto* elsewhere = new QLineEdit(&host);
    elsewhere->move(0, 50);
    auto owned = MakeReadout(QStringLiteral("14.074.12"));
    // Released and given to host as a child, so host deletes it; keeping it in the unique_ptr as
    // well would delete it twice.
    TFrequencyReadout* r = owned.release();
    r->setParent(&host);
    host.show();
    // Focus only arrives in an active window, so the window is first exposed and activated, and
    // each focus change is awaited with QTRY_VERIFY.
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    elsewhere->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(elsewhere->hasFocus());
    // The picture with another widget holding focus; every change from it is the focus mark.
    const QImage unfocused = r->grab().toImage();
    r->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(r->hasFocus());
    // Only under the focused digit, and it follows the keys.
    const auto changedColumns = [&] {
        const QImage now = r->grab().toImage();
        QList<int> columns;
        for (int x = 0; x < now.width(); ++x)
            for (int y = 0; y < now.height(); ++y)
                if (now.pixel(x, y) != unfocused.pixel(x, y)) {
                    columns << x;
                    break;
                }
        return columns;
    };
    // Key 0 presses nothing and checks the starting digit (4); after that the focus goes to 3, 4
    // and then 5.
    for (int key : {0, int(Qt::Key_Left), int(Qt::Key_Right), int(Qt::Key_Right)}) {
        if (key)
            QTest::keyClick(r, Qt::Key(key));
        const QRect digit = r->DigitRect(r->FocusedDigit());
        const QList<int> columns = changedColumns();
        QVERIFY(!columns.isEmpty());
        // The changed columns must lie between the first and last columns of the focused digit's
        // rect.
        QVERIFY2(columns.first() >= digit.left() && columns.last() <= digit.right(),
                 qPrintable(QStringLiteral("marked %1..%2, digit %3..%4")
                                .arg(columns.first())
                                .arg(columns.last())
                                .arg(digit.left())
                                .arg(digit.right())));
    }
    elsewhere->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(!r->hasFocus());
    // Once focus leaves, the mark goes away and the image is as it was before.
    QCOMPARE(r->grab().toImage(), unfocused);
}

QTEST_MAIN(TestFrequencyReadout)
#include "tst_frequency_readout.moc"
