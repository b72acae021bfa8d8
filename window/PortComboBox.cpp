// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/PortComboBox.h"

#include "platform/serial/PortRegistry.h"

#include <QAbstractItemView>
#include <QStyle>

#include <algorithm>

TPortComboBox::TPortComboBox(QWidget* parent) : QComboBox(parent), fRegistry(std::make_shared<SerialPortRegistry>())
{
    // A device path is often wider than the closed list: hovering shows it whole.
    connect(this, &QComboBox::currentTextChanged, this, &TPortComboBox::ShowWholeEntryAsTip);
}

TPortComboBox::~TPortComboBox() = default;

void TPortComboBox::setRegistry(std::shared_ptr<const IPortRegistry> registry)
{
    fRegistry = registry ? std::move(registry) : std::make_shared<SerialPortRegistry>();
}

void TPortComboBox::SetPorts(const QStringList& ports, const QString& preferred)
{
    fPorts = ports;
    clear();
    for (const QString& port : ports)
        addItem(port);
    if (ports.isEmpty())
        addItem(QString::fromLatin1(kNoPorts));
    int selected = 0;
    for (int i = 0; i < count(); ++i)
        if (itemText(i) == preferred)
            selected = i;
    setCurrentIndex(selected);
    // Device paths can be far wider than the list's place: the open list shows them whole,
    // and each entry names its whole path as a tip.
    int widest = 0;
    for (int i = 0; i < count(); ++i) {
        setItemData(i, itemText(i), Qt::ToolTipRole);
        widest = std::max(widest, fontMetrics().horizontalAdvance(itemText(i)));
    }
    view()->setMinimumWidth(widest + 2 * style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    ShowWholeEntryAsTip();
}

void TPortComboBox::Refresh()
{
    const QStringList ports = fRegistry->ports();
    if (ports == fPorts)
        return;
    SetPorts(ports, currentText());
    emit PortsRefreshed(fPorts);
}

void TPortComboBox::showPopup()
{
    Refresh();
    QComboBox::showPopup();
}

void TPortComboBox::ShowWholeEntryAsTip()
{
    setToolTip(currentText());
}
