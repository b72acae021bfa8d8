// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TPortComboBox: the window's list of serial ports. Opening the list asks the port
// registry again, so an adapter plugged in after start-up shows without a restart; the
// selection stays on its port while that port is there.
#include <QComboBox>
#include <QStringList>

#include <memory>

class IPortRegistry;

class TPortComboBox : public QComboBox {
    Q_OBJECT

public:
    // What the list shows when the system offers no port.
    static constexpr const char* kNoPorts = "No Ports Active";

    explicit TPortComboBox(QWidget* parent = nullptr);
    ~TPortComboBox() override;

    // The registry asked when the list opens; null means the system's.
    void setRegistry(std::shared_ptr<const IPortRegistry> registry);
    // Lists `ports` in their order (kNoPorts alone when there is none) and selects
    // `preferred` when it is among them, else the first entry.
    void SetPorts(const QStringList& ports, const QString& preferred);
    // The ports listed, without kNoPorts.
    QStringList Ports() const { return fPorts; }
    // Asks the registry again and lists what it gives, the selected port kept when it is
    // still there; PortsRefreshed tells of a list that changed.
    void Refresh();
    void showPopup() override;

signals:
    void PortsRefreshed(const QStringList& ports);

private:
    void ShowWholeEntryAsTip();

    std::shared_ptr<const IPortRegistry> fRegistry;
    QStringList fPorts;
};
