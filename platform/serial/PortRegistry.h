// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial ports the system knows, as full device paths in the system's order.
#include <QStringList>

#include <memory>

class IPortRegistry {
public:
    virtual ~IPortRegistry() = default;
    virtual QStringList ports() const = 0;
};

// Ports the system lists for serial devices.
class SerialPortRegistry : public IPortRegistry {
public:
    QStringList ports() const override;
};

// A fixed list of our own, in place of the system's (tests, the demo).
class ListPortRegistry : public IPortRegistry {
public:
    explicit ListPortRegistry(QStringList ports) : fPorts(std::move(ports)) {}
    QStringList ports() const override { return fPorts; }

private:
    QStringList fPorts;
};
