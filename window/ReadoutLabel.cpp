// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ReadoutLabel.h"

#include <QLabel>
#include <QVariant>

namespace {
// "Power 50 per cent": what the read-out is (from the form), its value and its unit.
// Before there is a value the read-out is named by what it is alone.
QString ReadoutAccessibleName(const QLabel& label, const QString& text)
{
    const QString what = label.property("ReadoutName").toString();
    const QString unit = label.property("ReadoutUnit").toString();
    if (text.isEmpty() || text == what)
        return what;
    return unit.isEmpty() ? what + u' ' + text : what + u' ' + text + u' ' + unit;
}
}  // namespace

void ShowReadout(QLabel* label, const QString& text)
{
    const QString name = ReadoutAccessibleName(*label, text);
    if (label->text() == text && label->accessibleName() == name)
        return;
    // A label with a name of its own announces nothing on new text: the new name is the one
    // event a screen reader hears. Text that reads the same ("" for a bare name) says nothing new.
    label->setText(text);
    if (label->accessibleName() == name)
        return;
    label->setAccessibleName(name);
}
