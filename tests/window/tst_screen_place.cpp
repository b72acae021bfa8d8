// SPDX-License-Identifier: GPL-3.0-or-later
// A remembered place is used only when the whole title bar lands on one screen: a table of
// places against one screen, two side by side, one left of the origin, and none.
#include "window/ScreenPlace.h"

#include <QTest>

#include <climits>

Q_DECLARE_METATYPE(QList<QRect>)

class TestScreenPlace : public QObject {
    Q_OBJECT

private slots:
    void titleBarOnAScreen_data();
    void titleBarOnAScreen();
};

void TestScreenPlace::titleBarOnAScreen_data()
{
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<bool>("used");
    const QSize frame(684, 434);
    const QList<QRect> one{QRect(0, 0, 1920, 1080)};
    const QList<QRect> two{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const QList<QRect> leftOfOrigin{QRect(-1280, 0, 1280, 1024), QRect(0, 0, 1920, 1080)};
    const int right = 1920 - frame.width();
    const int bottom = 1080 - kTitleBarHeight;

    QTest::newRow("inside") << one << QPoint(100, 100) << true;
    QTest::newRow("the top-left corner") << one << QPoint(0, 0) << true;
    QTest::newRow("flush with the right edge") << one << QPoint(right, 0) << true;
    QTest::newRow("a pixel past the right edge") << one << QPoint(right + 1, 0) << false;
    QTest::newRow("half past the right edge") << one << QPoint(1920 - frame.width() / 2, 10) << false;
    QTest::newRow("a pixel past the left edge") << one << QPoint(-1, 10) << false;
    QTest::newRow("a pixel above the top") << one << QPoint(10, -1) << false;
    // The rest of the window may hang below: the title bar is what is taken hold of.
    QTest::newRow("title bar on the last rows") << one << QPoint(10, bottom) << true;
    QTest::newRow("title bar cut by the bottom") << one << QPoint(10, bottom + 1) << false;
    QTest::newRow("far off") << one << QPoint(-5000, -5000) << false;
    QTest::newRow("on the second screen") << two << QPoint(2000, 100) << true;
    QTest::newRow("across the seam") << two << QPoint(1900, 100) << false;
    QTest::newRow("below the shorter screen") << two << QPoint(2000, 1030) << false;
    QTest::newRow("left of the origin") << leftOfOrigin << QPoint(-1000, 50) << true;
    QTest::newRow("no screen at all") << QList<QRect>{} << QPoint(0, 0) << false;
    QTest::newRow("near the integer limit") << one << QPoint(INT_MAX - 100, 10) << false;
    QTest::newRow("below the integer limit") << one << QPoint(10, INT_MAX - 100) << false;
    QTest::newRow("at the integer floor") << one << QPoint(INT_MIN, INT_MIN) << false;
}

void TestScreenPlace::titleBarOnAScreen()
{
    QFETCH(QList<QRect>, screens);
    QFETCH(QPoint, place);
    QFETCH(bool, used);
    QCOMPARE(TitleBarOnAScreen(place, QSize(684, 434), screens), used);
}

QTEST_GUILESS_MAIN(TestScreenPlace)
#include "tst_screen_place.moc"
