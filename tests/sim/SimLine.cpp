/*
 * Runs one simulated bus line. Incoming datagrams or stream bytes are cut into binary frames,
 * unframed requests a device claims, or noise, and each becomes a recorded SimRequest. A framed
 * request goes to the first device accepting its destination and is answered only when its
 * checksum matches. Each answer passes through the matching faults, which change the bytes first
 * and then the delivery's timing, source or sender. Delayed pieces wait in a time-ordered job
 * list, run by a single-shot timer or whenever a job is added.
 */
#include "sim/SimLine.h"

#include "sim/SimDeviceRegistry.h"
#include "sim/SimFrame.h"

#include <QTimer>
#include <algorithm>

namespace sim {

SimLine::SimLine(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {
    opened_.start();
    // Default time source: milliseconds since the line was made; setTime() replaces it.
    time_ = [this] { return opened_.elapsed(); };
    dueWake_.setSingleShot(true);
    // Precise so a Late or Split delay of a few milliseconds is not stretched by coarse timer
    // grouping.
    dueWake_.setTimerType(Qt::PreciseTimer);
    connect(&dueWake_, &QTimer::timeout, this, [this] { runDueJobs(); });
}

void SimLine::setTime(SimTime time) { time_ = std::move(time); }

void SimLine::after(qint64 ms, std::function<void()> job) {
    const qint64 at = now() + ms;
    // upper_bound keeps jobs due at the same moment in the order they were added.
    const auto later = std::upper_bound(dueJobs_.begin(), dueJobs_.end(), at,
                                        [](qint64 t, const DueJob& j) { return t < j.at; });
    dueJobs_.insert(later, DueJob{at, std::move(job)});
    // Runs at once, so a zero-delay job does not wait for the timer, and re-arms the timer for the
    // new earliest job.
    runDueJobs();
}

void SimLine::runDueJobs() {
    while (!dueJobs_.empty() && dueJobs_.front().at <= now()) {
        // Moved out and popped before running, so a job that adds jobs through after() does not
        // disturb the one being run.
        const std::function<void()> job = std::move(dueJobs_.front().run);
        dueJobs_.pop_front();
        job();
    }
    if (dueJobs_.empty())
        dueWake_.stop();
    else
        dueWake_.start(int(std::clamp<qint64>(dueJobs_.front().at - now(), 1, 60000)));
}

SimLine::~SimLine() = default;

SimDevice* SimLine::addDevice(std::unique_ptr<SimDevice> device) {
    if (!device) return nullptr;
    // One device per address: adding at a taken address replaces the old device.
    removeDevice(device->address());
    devices_.push_back(std::move(device));
    return devices_.back().get();
}

SimDevice* SimLine::addDevice(const QString& model, int address, const SimParams& params,
                              QString* error) {
    // A failed create() passes nullptr on, which the other overload returns as nullptr with the
    // reason in *error.
    return addDevice(SimDeviceRegistry::instance().create(model, address, params, error));
}

SimDevice* SimLine::device(int address) const {
    // First match wins; addresses can change through setAddress(), so every lookup scans the list.
    for (const auto& device : devices_)
        if (device->address() == address) return device.get();
    return nullptr;
}

bool SimLine::removeDevice(int address) {
    auto it = std::find_if(devices_.begin(), devices_.end(),
                           [address](const auto& device) { return device->address() == address; });
    if (it == devices_.end()) return false;
    devices_.erase(it);
    return true;
}

void SimLine::addFault(int address, const QByteArray& code, const SimFault& fault) {
    faults_.push_back(FaultEntry{address, code, fault});
}

void SimLine::clearFaults() { faults_.clear(); }

void SimLine::receiveDatagram(const QByteArray& bytes, const Peer& from) {
    // With echo on, the request bytes go back to the sender ahead of any answer.
    if (echo_) transmit(bytes, from, nullptr);
    // Each datagram is parsed from its own copy with whole set, so nothing carries over to the
    // next datagram.
    QByteArray part = bytes;
    parse(part, from, true);
}

void SimLine::receiveStream(const QByteArray& bytes) {
    if (echo_) transmit(bytes, Peer{}, nullptr);
    // Stream bytes build up in pending_ so a request split across reads is joined; an incomplete
    // one waits there for more bytes or dropStalePart().
    pending_.append(bytes);
    parse(pending_, Peer{}, false);
}

void SimLine::dropStalePart() {
    if (pending_.isEmpty()) return;
    // A part that never completed is recorded as noise rather than lost.
    logNoise(pending_, Peer{});
    pending_.clear();
}

void SimLine::parse(QByteArray& pending, const Peer& from, bool whole) {
    QByteArray noise;
    auto flushNoise = [&] {
        if (!noise.isEmpty()) logNoise(noise, from);
        noise.clear();
    };
    // Each pass consumes from the front a complete frame, a claimed unframed request or one noise
    // byte, and stops when the front may still grow.
    while (!pending.isEmpty()) {
        DecodedFrame frame;
        const FrameScan scan = ScanFrame(pending, frame);
        if (scan == FrameScan::Complete) {
            flushNoise();
            const QByteArray wire = pending.left(frame.size);
            pending.remove(0, frame.size);
            takeFrame(wire, from);
            continue;
        }
        // A leading '@' is held as a possible frame even if an unframed device could take the
        // bytes.
        if (scan == FrameScan::NeedMore) break;
        SimDevice* claimant = nullptr;
        const int claimed = claimUnframed(pending, &claimant);
        if (claimed > 0) {
            flushNoise();
            const QByteArray wire = pending.left(claimed);
            pending.remove(0, claimed);
            takeUnframed(claimant, wire, from);
            continue;
        }
        // Some device may claim these bytes once more arrive, so nothing is discarded yet.
        if (claimed == 0) break;
        // A byte nobody wants joins the current noise run; a run is recorded as one request when
        // something valid follows or parsing ends.
        noise.append(pending[0]);
        pending.remove(0, 1);
    }
    if (whole) {
        // A datagram cannot be continued, so an incomplete frame or unfinished claim at its end
        // becomes noise.
        noise.append(pending);
        pending.clear();
    }
    flushNoise();
}

int SimLine::claimUnframed(QByteArrayView pending, SimDevice** claimant) const {
    bool couldBe = false;
    // Devices are asked in the order they were added; one that answers 0 does not stop a later one
    // from taking the bytes.
    for (const auto& device : devices_) {
        const int claimed = device->claimUnframed(pending);
        if (claimed > 0) {
            *claimant = device.get();
            return claimed;
        }
        if (claimed == 0) couldBe = true;
    }
    return couldBe ? 0 : -1;
}

SimRequest SimLine::newRequest(const QByteArray& wire, const Peer& from) const {
    SimRequest request;
    request.line = name_;
    request.wire = wire;
    // body starts as the raw bytes; takeFrame() replaces it with the frame's body.
    request.body = wire;
    request.peerAddress = from.address;
    request.peerPort = from.port;
    request.atMs = now();
    return request;
}

void SimLine::takeFrame(const QByteArray& wire, const Peer& from) {
    DecodedFrame frame;
    // wire holds exactly one complete frame, so the scan result is not checked.
    ScanFrame(wire, frame);
    SimRequest request = newRequest(wire, from);
    request.framed = true;
    request.destination = frame.destination;
    request.source = frame.source;
    request.body = frame.body;
    request.checksumOk = frame.checksumOk;
    SimDevice* target = nullptr;
    for (const auto& device : devices_)
        if (device->acceptsDestination(frame.destination)) {
            target = device.get();
            break;
        }
    // A device ignores a frame whose checksum does not match, as a real one would.
    if (!target || !frame.checksumOk) {
        // The code is still worked out so the record shows what was asked, but handle() is not
        // called, so turns and scripts do not advance.
        if (target) request.code = target->codeOf(request);
        record(request);
        return;
    }
    respond(target, request);
}

void SimLine::takeUnframed(SimDevice* device, const QByteArray& wire, const Peer& from) {
    SimRequest request = newRequest(wire, from);
    respond(device, request);
}

void SimLine::logNoise(const QByteArray& bytes, const Peer& from) {
    SimRequest request = newRequest(bytes, from);
    record(request);
}

void SimLine::record(const SimRequest& request) {
    requests_.append(request);
    emit requestArrived(request);
}

void SimLine::respond(SimDevice* device, SimRequest& request) {
    const int answering = device->address();
    request.address = answering;
    request.code = device->codeOf(request);
    const SimAnswer answer = device->handle(request);
    // Faults are taken only for requests a device handles, so frames nobody answers never use up
    // one-shot faults.
    const QList<SimFault> faults = takeFaults(answering, request.code);
    // The device answers before the request is recorded: a recorder writing to a busy disk
    // must not hold back what the device says.
    sendAnswer(answer, faults, answering, request);
    record(request);
}

void SimLine::sendAnswer(const SimAnswer& answer, const QList<SimFault>& faults, int answering,
                         const SimRequest& request) {
    const Peer to{request.peerAddress, request.peerPort};
    // A silent answer sends nothing, and faults taken for it, one-shot ones included, are used up
    // without effect.
    if (answer.form == SimAnswer::Form::Silent) return;
    // Raw answers go out without a frame, so the source-byte faults do not apply; the byte and
    // timing faults still do.
    if (answer.form == SimAnswer::Form::Raw) {
        deliver(answer.bytes, faults, to);
        return;
    }
    int source = answering;
    for (const SimFault& fault : faults) {
        const bool wrongSource = fault.kind == SimFault::Kind::WrongSource ||
                                 (fault.kind == SimFault::Kind::WrongSender && !canSendFromElsewhere());
        // The last matching source fault wins; -1 means the next address, 255 wrapping to 0. A
        // WrongSender on a line that cannot send from elsewhere acts the same way.
        if (wrongSource) source = fault.sourceAddress >= 0 ? fault.sourceAddress : (answering + 1) & 0xFF;
    }
    // The answer goes back to the request's source byte; a request without one (negative) is
    // answered to 0.
    const int destination = request.source >= 0 ? request.source : 0;
    deliver(EncodeFrame(static_cast<std::uint8_t>(destination), static_cast<std::uint8_t>(source),
                        answer.bytes),
            faults, to);
}

QList<SimFault> SimLine::takeFaults(int address, const QByteArray& code) {
    QList<SimFault> matching;
    for (auto it = faults_.begin(); it != faults_.end();) {
        const bool matches =
            (it->address < 0 || it->address == address) && (it->code.isEmpty() || it->code == code);
        if (!matches) {
            ++it;
            continue;
        }
        matching.append(it->fault);
        // One-shot entries are erased as they are taken; persistent ones stay for later requests.
        it = it->fault.once ? faults_.erase(it) : it + 1;
    }
    return matching;
}

namespace {
// Offsets where each piece begins, starting at 0 and strictly increasing. By default the answer is
// cut in thirds: size 10 gives 0, 3, 6, and size 2 gives 0, 1 because a repeated offset is
// skipped.
QList<int> PieceStarts(const SimFault& split, int size) {
    QList<int> starts{0};
    if (split.splitAt.isEmpty()) {
        for (int i = 1; i < 3; ++i)
            if (size * i / 3 > starts.back()) starts.append(size * i / 3);
        return starts;
    }
    QList<int> at = split.splitAt;
    std::sort(at.begin(), at.end());
    for (int offset : at)
        if (offset > starts.back() && offset < size) starts.append(offset);
    return starts;
}
}  // namespace

void SimLine::deliver(QByteArray bytes, const QList<SimFault>& faults, const Peer& to) {
    using Kind = SimFault::Kind;
    // Byte changes run in a fixed order whatever the fault order: checksum bump, then cut, then
    // garbage, so Replace garbage discards the other two.
    for (const SimFault& fault : faults)
        if (fault.kind == Kind::BadChecksum && !bytes.isEmpty())
            bytes[bytes.size() - 1] = static_cast<char>(static_cast<quint8>(bytes.back()) + 1);
    for (const SimFault& fault : faults)
        if (fault.kind == Kind::Short) bytes.chop(std::clamp<qsizetype>(fault.cutBytes, 0, bytes.size()));
    for (const SimFault& fault : faults) {
        if (fault.kind != Kind::Garbage) continue;
        switch (fault.placement) {
        case SimFault::Placement::Replace: bytes = fault.garbage; break;
        case SimFault::Placement::Before: bytes.prepend(fault.garbage); break;
        case SimFault::Placement::After: bytes.append(fault.garbage); break;
        }
    }

    int delay = 0;
    const SimFault* split = nullptr;
    const SimFault* sender = nullptr;
    for (const SimFault& fault : faults) {
        // Silence anywhere in the list suppresses the answer, whatever else matched.
        if (fault.kind == Kind::Silence) return;
        // Late delays add up; only the first Split and the first usable WrongSender count.
        if (fault.kind == Kind::Late) delay += std::max(0, fault.delayMs);
        if (fault.kind == Kind::Split && !split) split = &fault;
        if (fault.kind == Kind::WrongSender && !sender && canSendFromElsewhere()) sender = &fault;
    }
    // An answer cut to nothing sends nothing.
    if (bytes.isEmpty()) return;

    QList<int> starts = split ? PieceStarts(*split, static_cast<int>(bytes.size())) : QList<int>{0};
    const int gap = split ? std::max(0, split->delayMs) : 0;
    // The sender fault is copied because delayed jobs outlive the faults list.
    const std::optional<SimFault> senderCopy = sender ? std::optional<SimFault>(*sender) : std::nullopt;
    for (int i = 0; i < starts.size(); ++i) {
        const int end = i + 1 < starts.size() ? starts[i + 1] : static_cast<int>(bytes.size());
        const QByteArray piece = bytes.mid(starts[i], end - starts[i]);
        // Piece i goes out after the summed Late delay plus i gaps: Late 100 with a Split gap of
        // 20 sends at 100, 120 and 140 ms.
        const int at = delay + i * gap;
        // A zero delay is sent at once, not queued, so an answer without timing faults goes out
        // before respond() records the request.
        if (at == 0) {
            transmit(piece, to, senderCopy ? &*senderCopy : nullptr);
            continue;
        }
        after(at, [this, piece, to, senderCopy] { transmit(piece, to, senderCopy ? &*senderCopy : nullptr); });
    }
}

}  // namespace sim
