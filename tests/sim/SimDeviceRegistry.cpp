/*
 * Keeps the process-wide table of device models, filled by registration objects, and builds
 * devices from it. create() checks the model name and the 0..255 bus address before calling the
 * factory. It leaves a reason whenever it returns null.
 */
#include "sim/SimDeviceRegistry.h"

namespace sim {

SimDeviceRegistry& SimDeviceRegistry::instance() {
    // A function-local static is built on first use, so registrations run during static
    // initialisation of other files find the table ready whatever the file order.
    static SimDeviceRegistry registry;
    return registry;
}

void SimDeviceRegistry::add(const QString& model, const QString& summary, SimDeviceFactory factory) {
    models_.insert(model, Model{summary, std::move(factory)});
}

std::unique_ptr<SimDevice> SimDeviceRegistry::create(const QString& model, int address,
                                                     const SimParams& params, QString* error) const {
    QString ignored;
    // Without an error pointer, reasons go to a local string so the code below can write to why
    // unconditionally.
    QString& why = error ? *error : ignored;
    auto it = models_.find(model);
    if (it == models_.end()) {
        why = QStringLiteral("unknown device model \"%1\" (known: %2)").arg(model, models().join(", "));
        return nullptr;
    }
    if (address < 0 || address > 255) {
        why = QStringLiteral("bus address %1 is not 0..255").arg(address);
        return nullptr;
    }
    auto device = it->factory(address, params, &why);
    // A factory that fails without saying why still gets a message naming the model.
    if (!device && why.isEmpty()) why = QStringLiteral("model \"%1\" refused its settings").arg(model);
    return device;
}

QString SimDeviceRegistry::summary(const QString& model) const {
    auto it = models_.find(model);
    return it == models_.end() ? QString() : it->summary;
}

}  // namespace sim
