// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/FrequencyReadout.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>

TFrequencyReadout::TFrequencyReadout(QWidget* parent) : QLabel(parent)
{
    // Reached by a click or the window's shortcut, never by Tab: the tab order stays as it was.
    setFocusPolicy(Qt::ClickFocus);
}

QList<int> TFrequencyReadout::DigitPositions() const
{
    const QString t = text();
    QList<int> digits;
    for (int i = 0; i < t.size(); ++i) {
        if (t[i].isDigit() && t[i].unicode() < 128)
            digits.append(i);
        else if (t[i] != u'.')
            return {};
    }
    return digits;
}

int TFrequencyReadout::DigitCount() const
{
    return static_cast<int>(DigitPositions().size());
}

QRect TFrequencyReadout::TextRect() const
{
    // As QLabel draws a plain text: the contents less the margin and the indent, the
    // text's advance placed there by the label's alignment.
    const QFontMetrics fm = fontMetrics();
    QRect cr = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    int indent = this->indent();
    if (indent < 0 && frameWidth())
        indent = fm.horizontalAdvance(u'x') / 2 - margin();
    if (indent > 0) {
        if (align & Qt::AlignLeft)
            cr.setLeft(cr.left() + indent);
        if (align & Qt::AlignRight)
            cr.setRight(cr.right() - indent);
        if (align & Qt::AlignTop)
            cr.setTop(cr.top() + indent);
        if (align & Qt::AlignBottom)
            cr.setBottom(cr.bottom() - indent);
    }
    return QStyle::alignedRect(Qt::LeftToRight, align, QSize(fm.horizontalAdvance(text()), fm.height()), cr);
}

QRect TFrequencyReadout::DigitRect(int index) const
{
    const QList<int> digits = DigitPositions();
    if (index < 0 || index >= digits.size())
        return {};
    const QString t = text();
    const QFontMetrics fm = fontMetrics();
    const QRect r = TextRect();
    const int left = r.left() + fm.horizontalAdvance(t.left(digits[index]));
    const int right = r.left() + fm.horizontalAdvance(t.left(digits[index] + 1));
    return QRect(QPoint(left, r.top()), QPoint(right - 1, r.bottom()));
}

qint64 TFrequencyReadout::DigitStep(int index) const
{
    const int count = DigitCount();
    if (index < 0 || index >= count)
        return 0;
    qint64 step = 10;
    for (int place = count - 1 - index; place > 0; --place)
        step *= 10;
    return step;
}

int TFrequencyReadout::DigitAt(const QPoint& pos) const
{
    // Anywhere in the label's height counts, so that a wheel a little above or below the
    // figures still turns the digit they show.
    if (!contentsRect().contains(pos))
        return -1;
    const int count = DigitCount();
    for (int i = 0; i < count; ++i) {
        const QRect digit = DigitRect(i);
        if (pos.x() >= digit.left() && pos.x() <= digit.right())
            return i;
    }
    return -1;
}

int TFrequencyReadout::FocusedDigit() const
{
    const int count = DigitCount();
    if (count == 0)
        return -1;
    return count - 1 - std::min(fFocusPlace, count - 1);
}

void TFrequencyReadout::wheelEvent(QWheelEvent* event)
{
    const int digit = DigitAt(event->position().toPoint());
    if (digit < 0) {
        fWheelAngle = 0;
        event->ignore();
        return;
    }
    event->accept();
    const int place = DigitCount() - 1 - digit;
    // A fine-grained wheel sends parts of a notch: they add up to one, over the same digit.
    if (place != fWheelDigitPlace) {
        fWheelDigitPlace = place;
        fWheelAngle = 0;
    }
    const QPoint angle = event->angleDelta();
    fWheelAngle += angle.y() != 0 ? angle.y() : angle.x();
    const int notches = fWheelAngle / kNotch;
    if (notches == 0)
        return;
    fWheelAngle -= notches * kNotch;
    // The keys go on from the digit last turned.
    if (fFocusPlace != place) {
        fFocusPlace = place;
        if (hasFocus())
            update();
    }
    emit stepRequested(notches * DigitStep(digit));
}

void TFrequencyReadout::keyPressEvent(QKeyEvent* event)
{
    const int count = DigitCount();
    const int digit = FocusedDigit();
    // What the keys show, kept within the digits there are.
    const auto moveTo = [this, count](int place) {
        fFocusPlace = std::clamp(place, 0, std::max(0, count - 1));
        update();
    };
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (digit >= 0)
            emit stepRequested(event->key() == Qt::Key_Up ? DigitStep(digit) : -DigitStep(digit));
        break;
    case Qt::Key_Left: moveTo(std::min(fFocusPlace, count - 1) + 1); break;
    case Qt::Key_Right: moveTo(std::min(fFocusPlace, count - 1) - 1); break;
    case Qt::Key_PageUp: emit stepRequested(kPageStepHz); break;
    case Qt::Key_PageDown: emit stepRequested(-kPageStepHz); break;
    default: QLabel::keyPressEvent(event); return;
    }
    event->accept();
}

void TFrequencyReadout::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    const QRect digit = DigitRect(FocusedDigit());
    if (digit.isEmpty())
        return;
    // A bar under the digit in the text's own colour, inside the label.
    QPainter painter(this);
    const int bottom = std::min(digit.bottom(), height() - 1);
    painter.fillRect(QRect(digit.left(), bottom - 1, digit.width(), 2), palette().color(foregroundRole()));
}

void TFrequencyReadout::focusInEvent(QFocusEvent* event)
{
    QLabel::focusInEvent(event);
    update();
}

void TFrequencyReadout::focusOutEvent(QFocusEvent* event)
{
    QLabel::focusOutEvent(event);
    update();
}
