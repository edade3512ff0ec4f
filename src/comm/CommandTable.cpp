/*
 * Holds the command specs keyed by code and makes the two common framed-code builders, which
 * capture their text by value and write ex.command when they run.
 */
#include "comm/CommandTable.h"
#include "comm/Exchange.h"
#include <QDebug>

namespace comm {

bool CommandTable::Add(CommandSpec spec) {
    if (spec.code.isEmpty() || specs_.contains(spec.code)) {
        qWarning() << "command code refused (empty or registered twice):" << spec.code;
        return false;
    }
    // The key is copied before spec is moved into the hash.
    const QByteArray code = spec.code;
    specs_.insert(code, std::move(spec));
    return true;
}

Builder CommandTable::FixedBody(QByteArray body) {
    return [body](Exchange& ex) { ex.command = body; };
}

Builder CommandTable::BodyWithAnswer(QByteArray prefix) {
    return [prefix](Exchange& ex) { ex.command = prefix + ex.answer; };
}

const CommandSpec* CommandTable::Find(QByteArrayView code) const {
    const auto it = specs_.constFind(code.toByteArray());
    return it == specs_.cend() ? nullptr : &it.value();
}

}  // namespace comm
