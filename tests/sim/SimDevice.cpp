/*
 * Implements how a simulated device names a request's code and picks its answer. The line stores
 * codeOf()'s result in the request before calling handle(). handle() counts the turn for that code
 * and runs any actions atTurn() registered for it. It then gives the next scripted answer for the
 * code, or falls back to the model's answer().
 */
#include "sim/SimDevice.h"

namespace sim {

int SimDevice::claimUnframed(QByteArrayView) const { return -1; }

QByteArray SimDevice::codeOf(const SimRequest& request) const {
    const QByteArray& text = request.framed ? request.body : request.wire;
    QByteArray best;
    auto consider = [&](const QByteArray& code) {
        // Longest match wins: with codes "A" and "AW", a body "AW5" gives "AW", so a shorter code
        // never shadows a longer one.
        if (!code.isEmpty() && text.startsWith(code) && code.size() > best.size()) best = code;
    };
    for (auto it = scripts_.keyBegin(); it != scripts_.keyEnd(); ++it) consider(*it);
    for (const QByteArray& code : knownCodes()) consider(code);
    if (!best.isEmpty()) return best;
    if (!request.framed) return unframedCode(request);
    // A framed body no code begins is named by its first byte; an empty body gives an empty code.
    return request.body.left(1);
}

QByteArray SimDevice::unframedCode(const SimRequest& request) const {
    QByteArray code = request.wire;
    const qsizetype end = code.indexOf('\r');
    if (end >= 0) code.truncate(end);
    return code;
}

SimAnswer SimDevice::handle(const SimRequest& request) {
    // Counted from 1, so the first request of a code is turn 1, the numbering atTurn() uses.
    const int turn = ++turnsTaken_[request.code];
    // Taken out first: an action may add turns of its own.
    for (const auto& action : turnActions_.take({request.code, turn})) action();
    auto it = scripts_.find(request.code);
    if (it == scripts_.end() || it->answers.isEmpty()) return answer(request);
    // Clamped so the last answer repeats: answers [a, b] give a, b, b, ...; next stops growing at
    // the list's size.
    const int index = std::min<int>(it->next, it->answers.size() - 1);
    if (it->next < it->answers.size()) ++it->next;
    return it->answers[index];
}

void SimDevice::script(const QByteArray& code, const QList<SimAnswer>& answers) {
    // Replacing a script also restarts it at its first answer.
    scripts_[code] = Script{answers, 0};
}

void SimDevice::appendScript(const QByteArray& code, const SimAnswer& answer) {
    scripts_[code].answers.append(answer);
}

void SimDevice::clearScript(const QByteArray& code) { scripts_.remove(code); }

void SimDevice::clearScripts() { scripts_.clear(); }

}  // namespace sim

namespace sim {

void SimDevice::atTurn(const QByteArray& code, int turn, std::function<void()> action) {
    turnActions_[{code, turn}].append(std::move(action));
}

}  // namespace sim
