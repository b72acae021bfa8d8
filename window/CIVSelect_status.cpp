// SPDX-License-Identifier: GPL-3.0-or-later
// The status line below the form (and below the panel when it is open): what the window has
// to say that needs no box, such as settings that could not be saved. Empty, it is hidden and
// the window is as laid out; shown, the window grows by its height.
#include "window/CIVSelect.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kStatusLineHeight = 24;
const char* const kStatusName = "Status";
}  // namespace

void TCIVControl::SetUpStatusLine()
{
    fStatusLine = new QLabel(this);
    fStatusLine->setObjectName(QStringLiteral("StatusLine"));
    fStatusLine->setAccessibleName(QString::fromLatin1(kStatusName));
    fStatusLine->setAccessibleDescription(QStringLiteral("What the window has to say, such as settings not saved"));
    fStatusLine->setFixedHeight(kStatusLineHeight);
    fStatusLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fStatusLine->hide();
    layout()->addWidget(fStatusLine);
}

QString TCIVControl::StatusText() const
{
    return fStatusLine ? fStatusLine->text() : QString();
}

int TCIVControl::StatusLineHeight() const
{
    return fStatusLine && !fStatusLine->isHidden() ? kStatusLineHeight : 0;
}

void TCIVControl::ShowStatus(const QString& text)
{
    if (!fStatusLine || fStatusLine->text() == text)
        return;
    fStatusLine->setText(text);
    // As with the read-outs, the name carries the text: its change is what a screen reader hears.
    const QString name = QString::fromLatin1(kStatusName);
    fStatusLine->setAccessibleName(text.isEmpty() ? name : name + QStringLiteral(": ") + text);
    const bool show = !text.isEmpty();
    if (show == !fStatusLine->isHidden())
        return;
    // The form keeps its size: the window grows below it, or shrinks back. The height from
    // before, as the layout's new minimum may have grown the window already.
    const int before = height();
    fStatusLine->setVisible(show);
    layout()->activate();
    if (!isMaximized() && !isFullScreen())
        resize(width(), before + (show ? kStatusLineHeight : -kStatusLineHeight));
}
