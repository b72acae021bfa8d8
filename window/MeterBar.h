// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A horizontal bar meter that paints itself: its title at the left, the bar with its scale
// marks and their labels under it, and the value as text at the right. It knows nothing
// of the transceiver: the owner gives it a face and readings (window/MeterReadings.h).
//
// For a screen reader it is a progress bar named "<title> meter" (unless given another
// accessible name) whose value is the shown text ("1.5") and, as a number, the value in the
// meter's unit; a change of the shown text is announced, a repaint alone is not.
#include "window/MeterReadings.h"

#include <QColor>
#include <QFontMetrics>
#include <QList>
#include <QString>
#include <QWidget>

class TMeterBar : public QWidget {
    Q_OBJECT
public:
    explicit TMeterBar(QWidget* parent = nullptr);

    // Title, marks and value range at once.
    void setFace(const MeterFace& face);
    // Also names the meter "<title> meter" for a screen reader while it has no name of its own.
    void setTitle(const QString& title);
    QString title() const { return fTitle; }
    void setScale(const QList<MeterMark>& marks);
    QList<MeterMark> scale() const { return fMarks; }
    // The range of the value in the meter's unit, for a screen reader's value.
    void setValueRange(double minimum, double maximum);
    double minimum() const { return fMinimum; }
    double maximum() const { return fMaximum; }

    // Fraction of the bar (clamped to 0..1), its text, and the value in the meter's unit;
    // without a value, the one at that fraction of the range.
    void setLevel(double fraction, const QString& valueText);
    void setLevel(double fraction, const QString& valueText, double value);
    void setReading(const MeterReading& reading);
    void setBarColor(const QColor& color);
    QColor barColor() const { return fColor; }
    // No value: the bar empty, "—" as the value.
    void clear();
    bool hasValue() const { return fHasValue; }
    double fraction() const { return fFraction; }
    double value() const { return fValue; }
    QString valueText() const { return fText; }
    // An inactive meter (Po on receive) is greyed, empty and shows no value; it keeps the
    // last reading and shows it again when active.
    void setActive(bool active);
    bool isActive() const { return fActive; }
    // What the meter shows and a screen reader hears as its value: the text while active
    // with a value, else "".
    QString shownText() const;

    // Where the bar is drawn, in the widget's coordinates.
    QRect barRect() const;
    // Where the scale's labels start (below the ticks) and their pixel size.
    int markLabelTop() const;
    static int markPixelSize();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void changed(const QString& shownBefore);
    int titleWidth() const;
    QRect markLabelRect(const QString& label, int x, const QFontMetrics& metrics) const;
    int valueWidth() const;

    QString fTitle;
    QList<MeterMark> fMarks;
    double fMinimum = 0;
    double fMaximum = 1;
    double fFraction = 0;
    double fValue = 0;
    QString fText;
    QColor fColor;
    bool fHasValue = false;
    bool fActive = true;
    QString fMadeName;  // the accessible name made from the title, while no other was given
};
