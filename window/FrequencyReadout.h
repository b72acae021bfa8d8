// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TFrequencyReadout: the frequency read-out, a label that also asks for steps of its digits.
// The mouse wheel over a digit asks for that digit's step a notch; with the focus, Up and
// Down step the digit it shows, Left and Right choose the digit, Page Up and Page Down step
// 1 kHz. It knows nothing of the transceiver: whoever listens decides what a step does.
//
// The text is a frequency as the window shows it ("14.074.12": MHz, kHz, then hundreds and
// tens of hertz), so the rightmost digit stands for 10 Hz and each digit left of it for ten
// times the one before. A text that is not a frequency ("Frequency") has no digits.
#include <QLabel>
#include <QList>
#include <QRect>
#include <QtGlobal>

class TFrequencyReadout : public QLabel {
    Q_OBJECT

public:
    // Wheel angle of one notch, in eighths of a degree.
    static constexpr int kNotch = 120;
    static constexpr qint64 kPageStepHz = 1000;

    explicit TFrequencyReadout(QWidget* parent = nullptr);

    // The digits of the text, counted from the left; 0 for a text that is not a frequency.
    int DigitCount() const;
    // Where digit `index` is drawn, in the label's coordinates; empty for no such digit.
    QRect DigitRect(int index) const;
    // The step in hertz digit `index` stands for; 0 for no such digit.
    qint64 DigitStep(int index) const;
    // The digit under `pos` (anywhere in the label's height), or -1 over a dot, beside the
    // text, outside the label or with no frequency shown.
    int DigitAt(const QPoint& pos) const;
    // The step of the digit under `pos`; 0 over no digit.
    qint64 StepAt(const QPoint& pos) const { return DigitStep(DigitAt(pos)); }
    // The digit the keys step (counted from the left, as above), -1 with no digits.
    int FocusedDigit() const;

signals:
    // Asks for the frequency to move by deltaHz (either sign).
    void stepRequested(qint64 deltaHz);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The text's character index of each digit, left to right; none for a text that is
    // not a frequency.
    QList<int> DigitPositions() const;
    // Where the text is drawn, as QLabel lays out a plain text.
    QRect TextRect() const;
    // The focused digit kept as its place from the right (0 the 10 Hz digit), so it keeps
    // standing for the same step when the number of digits changes.
    int fFocusPlace = 2;
    int fWheelAngle = 0;  // turned towards the next notch, over fWheelDigitPlace
    int fWheelDigitPlace = -1;
};
