#include "cycle/RequestByType.h"
#include "comm/AerosolMonitorCommands.h"
#include "comm/ProbeTransaction.h"
#include "common/Numbers.h"
#include "cycle/CycleState.h"
#include "cycle/FamilyReplies.h"
#include "cycle/RecordReadout.h"
#include "cycle/SlotRoute.h"
#include "cycle/ValueConversion.h"
#include "shell/Station.h"

namespace {

const char* const MeasuredTypes[] = {
    "TRV4T",   "KORVIN",  "TRV3D2",  "TRV3D",  "ZI16",   "VASK",    "QN_ELB2",
    "QN_ELB1", "XE14",    "QN_ELB8", "HUR16",  "KOB2_A", "KOB2_K1", "KOB2_K2",
    "KOB2_K3", "DAX2",    "BLY_02",  "GELMA",  "TEZA_10", "KOB3",   "KOB3_K1",
    "KOB3_K2", "QN_OJ1",  "OV_1",    "QN_OMRA"};

// Types asked with one code whose reading the decoder leaves in RecordValue.
struct PlainRequest {
    const char* type;
    const char* code;
    const char* statusText;  // UTF-8
};
const PlainRequest PlainRequests[] = {
    {"QN_OMRA", "OMRA", "Data z ZN123"},
    {"OV_1", "OV_1", "Hodnota proudu ze sondy OV1"},
    {"DAX2", "D_DAX2", "Data ze sondy DAX2"},
    {"KOB2_A", "KOB2_A", "Aktivita ze sondy KOB2"},
    {"KOB2_K1", "KOB2_K1", "Četnost kanálu č.1 ze sondy KOB2"},
    {"KOB2_K2", "KOB2_K2", "Četnost kanálu č.2 ze sondy KOB2"},
    {"KOB2_K3", "KOB2_K3", "Četnost kanálu č.3 ze sondy KOB2"},
    {"KOB3", "KOB3_K1", "Četnost K1-K2 ze sondy KOB3"},
    {"KOB3_K1", "KOB3_K1", "Četnost kanálu č.1 ze sondy KOB3"},
    {"KOB3_K2", "KOB3_K2", "Četnost kanálu č.2 ze sondy KOB3"},
    {"XE14", "D_XE14", "Data ze sondy XE14"},
    {"QN_ELB1", "D3", "Data ze sondy QN_ELB1"},
    {"TRV4T", "N", "Data ze sondy TRV4T"},
    {"ZI16", "N_ZI16", "Data ze sondy TRV3 z ZI16"},
    {"KORVIN", "RN", "Data ze sondy FY1_BREN"},
};

const char* const AerosolKeywords[] = {"BETA_A", "ALFA_A", "BETA_S", "ALFA_S", "PRUTOK", "TEPLOTA"};

// One probe's turn: the request variables, the calls and what they left.
class SlotRequest {
public:
    SlotRequest(Station& station, int slot, const SlotRoute& route)
        : st_(station), slot_(slot), probe_(station.probes[slot]), route_(route) {}

    ProbeReading Run(int firstCycle);

private:
    // One transaction with the standard arguments; answer defaults to AnswerBuffer.
    TransactionEnd Send(const char* code, const QString& statusText, const QString& folder,
                        QByteArray* answer = nullptr) {
        QByteArray command(code);
        QString fileFolder = folder;
        QByteArray& target = answer ? *answer : st_.comm.AnswerBuffer;
        sent_ = true;
        return ProbeTransaction(st_, command, target, probe_.Address, statusText,
                                route_.port, route_.link, fileFolder);
    }
    void Send(const char* code, const char* statusText) {
        Send(code, QString::fromUtf8(statusText), route_.folder);
    }

    QString MonitorKey() const { return SharedDeviceKey(route_, probe_.Address); }

    void Aerosol(ProbeReading& reading);
    void InputModule(ProbeReading& reading);
    void DataModule(ProbeReading& reading);

    Station& st_;
    const int slot_;
    const ProbeRecord& probe_;
    const SlotRoute& route_;
    bool sent_ = false;
    bool answered_ = false;  // the reading came from an exchange made earlier in this cycle
};

ProbeReading SlotRequest::Run(int firstCycle) {
    ProbeReading reading;
    ArchiveState& record = st_.archive;
    CycleState& cycle = st_.cycle;
    const QString& type = probe_.Type;

    // Nothing of the probe served before this one may pass for this probe's reading.
    record.RecordValue = 0;
    record.RecordMeasuringTime = static_cast<qint32>(cycle.MeasuringSeconds());
    record.RecordT = 0;
    record.RecordH = 0;
    st_.comm.RemoteStatus.clear();
    st_.comm.RemoteStamp = QDateTime();
    st_.comm.RemoteWithoutReading = false;
    familyreplies::TakeGmStatus(st_);

    bool keepClimate = false;  // the request itself sets temperature and humidity
    const PlainRequest* plain = nullptr;
    for (const PlainRequest& p : PlainRequests)
        if (type == QLatin1String(p.type)) plain = &p;

    if (plain) {
        Send(plain->code, plain->statusText);
        if (type == QLatin1String("KORVIN")) {
            keepClimate = true;
            // Over a file link the serving station's value is the reading, not the radon
            // reply of whatever probe last answered RN here.
            if (!route_.fileLink)
                record.RecordValue = static_cast<float>(familyreplies::RadonActivity(st_));
        } else if (type == QLatin1String("TRV4T")) {
            reading.gmStatus = familyreplies::TakeGmStatus(st_);
        } else if (type == QLatin1String("KOB3")) {
            const auto counts = familyreplies::Spectro(st_);
            reading.spectroK1 = counts.k1;
            reading.spectroK2 = counts.k2;
        }
    } else if (type == QLatin1String("TEZA_10")) {
        Send("DA_TEZA", QString::fromUtf8("Aktualni průtok TEZA-10"), probe_.Configuration);
        if (!route_.fileLink) record.RecordValue = static_cast<float>(familyreplies::SamplerFlow(st_));
    } else if (type == QLatin1String("GELMA")) {
        QByteArray query("?IP");
        const TransactionEnd end =
            Send("GELMA", QString::fromUtf8("Aktualni průtok VENTRIK"), probe_.Configuration, &query);
        // The transaction leaves its result code in the query text, while AnswerBuffer keeps
        // the partial or garbled line it got: that line is no reading, and StackFlow still
        // holds the last good one.
        if (end == TransactionEnd::Failed) st_.comm.AnswerBuffer = query;
        else if (!route_.fileLink) record.RecordValue = static_cast<float>(familyreplies::StackFlow(st_));
    } else if (type == QLatin1String("BLY_02")) {
        keepClimate = true;
        Aerosol(reading);
    } else if (type == QLatin1String("QN_ELB8")) {
        InputModule(reading);
    } else if (type == QLatin1String("HUR16")) {
        keepClimate = true;
        if (cycle.MidnightFlag) {
            Send("Hn_HUR16", "Nastavení reálného času do modulu HUR16");
            cycle.MidnightFlag = false;
        }
        Send("C", "Kód zařízení HUR16");
        if (firstCycle == 1) ReadPanelRecords(st_, slot_, route_);
    } else if (type == QLatin1String("QN_ELB2")) {
        const QString input = probe_.Configuration.mid(15, 2);
        if (input == QLatin1String("01")) Send("D1", "Data z kanálu č.1 interface QN_ELB2");
        else if (input == QLatin1String("02")) Send("D2", "Data z kanálu č.2 interface QN_ELB2");
    } else if (type == QLatin1String("TRV3D") || type == QLatin1String("TRV3D2")) {
        if (IsDoseUnit(probe_.Unit)) Send("D_TRV3D", "Data ze sondy TRV3D");
        else if (probe_.Unit.contains(QLatin1String("imp"))) Send("N_TRV3D", "Data ze sondy TRV3D");
    } else if (type == QLatin1String("QN_OJ1")) {
        if (IsDoseUnit(probe_.Unit)) Send("D_QN_OJ1", "Data ze sondy QN_OJ1");
    } else if (type == QLatin1String("VASK")) {
        DataModule(reading);
    }

    if (!keepClimate) {
        record.RecordT = 0;
        record.RecordH = 0;
    }
    // No decoder turns an XE14's own answer into a number: the probe answered, but with no
    // reading. Served by another station it has one: the value that station published.
    if (type == QLatin1String("XE14") && !route_.fileLink) sent_ = false;
    reading.requestSent = sent_ || answered_;
    // No request went out (a configuration that selects none): there is no reading at all.
    reading.answer = reading.requestSent ? st_.comm.AnswerBuffer : QByteArray();
    reading.value = record.RecordValue;
    reading.measuringTime = record.RecordMeasuringTime;
    reading.temperature = record.RecordT;
    reading.humidity = record.RecordH;
    if (route_.fileLink && !st_.comm.RemoteStatus.isEmpty())
        reading.remoteStatus = QChar::fromLatin1(st_.comm.RemoteStatus.at(0));
    if (route_.fileLink && st_.comm.RemoteStamp.isValid()) reading.readingTime = st_.comm.RemoteStamp;
    reading.withoutReading = route_.fileLink && st_.comm.RemoteWithoutReading;
    return reading;
}

// One D_BLY02 exchange per monitor and cycle serves all its channel slots: the first of its
// slots served in the cycle asks, the others take the channel from the same answer.
void SlotRequest::Aerosol(ProbeReading& reading) {
    CycleState& cycle = st_.cycle;
    ArchiveState& record = st_.archive;
    const int named = AerosolChannelOf(probe_.Name);
    if (named >= 0) cycle.AerosolChannel = static_cast<std::uint8_t>(named);
    if (route_.fileLink) {
        Send("D_BLY02", "Data ze sondy BLY02 ALFA/BETA");
        return;
    }
    AerosolMonitorMemory& monitor = cycle.AerosolMonitors[MonitorKey()];
    if (monitor.AnsweredCycle != cycle.CycleNumber) {
        familyreplies::ClearAerosol(st_);
        Send("D_BLY02", "Data ze sondy BLY02 ALFA/BETA");
        const familyreplies::AerosolAnswer answer = familyreplies::Aerosol(st_);
        monitor.Counts = answer.counts;
        monitor.Flow = answer.flow;
        monitor.Temperature = answer.temperature;
        monitor.MeasuringTime = answer.measuringTime;
        monitor.Measuring = st_.comm.Replies<AerosolReplies>().AerosolMeasuring;
        const QByteArray& got = st_.comm.AnswerBuffer;
        const bool failed = got.isEmpty() || got.contains("ERR");
        // A fault empties the answer; kept empty it would read as "no error" and let the
        // other channels pass with the counters zeroed above.
        monitor.ErrorText = !failed        ? QString()
                            : got.isEmpty() ? QString::fromLatin1(AnswerResultCodes::NoAnswer)
                                            : QString::fromLatin1(got);
        monitor.AnsweredCycle = cycle.CycleNumber;
    } else {
        answered_ = true;
        st_.comm.AnswerBuffer = monitor.ErrorText.isEmpty() ? probe_.Type.toLatin1()
                                                            : monitor.ErrorText.toLatin1();
    }
    const int c = cycle.AerosolChannel;
    const double values[6] = {monitor.Counts[0], monitor.Counts[1], monitor.Counts[2],
                              monitor.Counts[3], monitor.Flow,      monitor.Temperature};
    record.RecordValue = static_cast<float>(values[c < 6 ? c : 0]);
    record.RecordT = static_cast<float>(monitor.Temperature);
    record.RecordH = 0;
    reading.aerosolMeasuringTime = monitor.MeasuringTime;
    reading.aerosolFlow = monitor.Flow;
}

// One D8 exchange per module and cycle; each channel slot takes its input "K01".."K08".
void SlotRequest::InputModule(ProbeReading&) {
    if (route_.fileLink) {
        Send("D8", "Data z modulu QN_ELB8");
        return;
    }
    CycleState& cycle = st_.cycle;
    InputModuleMemory& module = cycle.InputModules[MonitorKey()];
    if (module.AnsweredCycle != cycle.CycleNumber) {
        Send("D8", "Data z modulu QN_ELB8");
        module.Answer = st_.comm.AnswerBuffer;
        module.Values = familyreplies::InputChannels(st_);
        if (module.Answer.isEmpty() || module.Answer.contains("ERR")) module.Values.fill(-1);
        module.AnsweredCycle = cycle.CycleNumber;
    } else {
        answered_ = true;
        st_.comm.AnswerBuffer = module.Answer;
    }
    const QString& config = probe_.Configuration;
    const bool selects = config.size() == 3 && config.startsWith(QLatin1String("K0")) &&
                         config.at(2) >= QLatin1Char('1') && config.at(2) <= QLatin1Char('8');
    if (!selects) {
        // A configuration that names no input gives this slot no reading.
        sent_ = answered_ = false;
        return;
    }
    st_.archive.RecordValue = static_cast<float>(module.Values[config.at(2).digitValue()]);
}

void SlotRequest::DataModule(ProbeReading& reading) {
    const int channel = static_cast<int>(
        numbers::RoundHalfEven(numbers::LeadingNumber(QStringView(probe_.Configuration).mid(7, 2))));
    auto& frame = st_.comm.FrameValues;
    if (!route_.fileLink) {
        Send("S_VASK", "Dotaz na stav modulu VASK");
        // A module that does not answer costs one time-out per cycle, not three.
        const QByteArray& status = st_.comm.AnswerBuffer;
        if (status.isEmpty() || status == "ERR2" || status == "ERR3" || status == "ERR4" ||
            status == "ERR5")
            return;
        // The flags of this answer name the failed channels; take them before the record
        // read-out's exchanges.
        const QString flags = familyreplies::ModuleState3(st_);
        if (st_.comm.ReceiveResult != "ERR2") ReadModuleRecords(st_, slot_, route_, channel);
        if (channel >= 1 && channel <= flags.size() && flags.at(channel - 1) == QLatin1Char('1'))
            reading.statusOverride = QChar(probestatus::Failure);
    }
    frame[1] = channel;
    frame[2] = 0;
    frame[3] = 1;
    Send("D_VASK", QStringLiteral("Data ze sondy č.: %1, připojené k VASK").arg(slot_), route_.folder);
}

}  // namespace

bool IsMeasuredType(const QString& type) {
    for (const char* code : MeasuredTypes)
        if (type == QLatin1String(code)) return true;
    return false;
}

int AerosolChannelOf(const QString& name) {
    for (int c = 0; c < 6; ++c)
        if (name.contains(QLatin1String(AerosolKeywords[c]))) return c;
    return -1;
}

ProbeReading RequestByType(Station& station, int slot, const SlotRoute& route, int firstCycle) {
    station.comm.RequestLink = route.link;
    station.comm.RequestPort = route.port;
    station.comm.RequestFolder = route.folder;
    return SlotRequest(station, slot, route).Run(firstCycle);
}
