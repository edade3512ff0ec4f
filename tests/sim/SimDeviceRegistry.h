#pragma once
// Device models by name, so that a zolt-sim script (and a test) can say "device A 5 gm" and
// each device family lives in its own file. A model registers itself from its own .cpp:
//
//   #include "sim/SimDeviceRegistry.h"
//   namespace {
//   const sim::SimModelRegistration registration(
//       "gm", "GM dose-rate probe (N, Z, T, ...)",
//       [](int address, const sim::SimParams& params, QString* error)
//           -> std::unique_ptr<sim::SimDevice> { return std::make_unique<GmProbe>(address, params); });
//   }
//
// zolt_sim is an object library, so every model file is linked in and registers itself
// without being named anywhere else.
#include "sim/SimDevice.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace sim {

// The key=value settings a script gives a device ("devicecode=GM v 1.7" and the like).
using SimParams = QMap<QString, QString>;

// Makes a device at an address; on bad settings returns nullptr and says why in *error.
using SimDeviceFactory =
    std::function<std::unique_ptr<SimDevice>(int address, const SimParams& params, QString* error)>;

class SimDeviceRegistry {
public:
    // The one table of models (filled by SimModelRegistration objects at start-up).
    static SimDeviceRegistry& instance();

    // A second model of the same name replaces the first.
    void add(const QString& model, const QString& summary, SimDeviceFactory factory);
    bool contains(const QString& model) const { return models_.contains(model); }
    std::unique_ptr<SimDevice> create(const QString& model, int address, const SimParams& params,
                                      QString* error = nullptr) const;
    QStringList models() const { return models_.keys(); }
    QString summary(const QString& model) const;

private:
    struct Model {
        QString summary;
        SimDeviceFactory factory;
    };
    QMap<QString, Model> models_;
};

struct SimModelRegistration {
    SimModelRegistration(const QString& model, const QString& summary, SimDeviceFactory factory) {
        SimDeviceRegistry::instance().add(model, summary, std::move(factory));
    }
};

}  // namespace sim
