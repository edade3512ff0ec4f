#pragma once
#include "devices/ProbeSearch.h"

#include <QString>
#include <array>
#include <optional>

class Station;
struct SpectroReplies;

// The requests of the spectrometric probe's set-up window, without the window: which probe
// it serves, the three requests in the probe's own family (KOB2 or KOB3), and the boxes'
// texts turned into the parameters the write carries.
namespace spectroservice {

// Text1(0)..Text1(6)
enum Box { VN = 0, D1, D2, D3, KF, Background, Address, BoxCount };
using Boxes = std::array<QString, BoxCount>;

// Every box starts with "0".
Boxes ZeroBoxes();

// The box's name as the messages show it: "VN", "D1", ..., "POZADÍ", "ADRESA".
QString BoxName(int box);

// The probes the window serves: types holding "KOB2" or "KOB3".
ProbeTypeRule ProbeRule();

// The probe answers in the KOB2 family when its type holds "KOB2", else in the KOB3 one.
bool IsKob2(const ServiceTarget& target);

enum class Request { ReadParameters, WriteParameters, ReadCounts };

// One request to the probe the caller's own search found. True when the probe answered it
// (a parameter read or write answered, or a count answer decoded into the counts).
bool Send(Station& station, const ServiceTarget& target, Request request);

// Takes the boxes into the parameters as "Zapsat" does: the leading number of each, halves
// to even. Every value the probe's write carries is checked first; one that does not fit
// refuses the whole write (the message names the box) and leaves the parameters unchanged.
std::optional<QString> TakeBoxes(const Boxes& boxes, bool kob2, SpectroReplies& replies);

// The parameters as the boxes show them; ADRESA only when withAddress.
void ShowParameters(const SpectroReplies& replies, Boxes& boxes, bool withAddress);

}  // namespace spectroservice
