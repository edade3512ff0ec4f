#pragma once

class Station;

// Asks every active network probe of the types that carry a device code ("TRV4T", "TRV3D",
// "KORVIN", "VASK") for its identification ("C") and keeps the answer in its
// ProbeRecord::DeviceCode: the device's text, "?" when the answer holds "ERR" or "ASC" (no
// answer, a result code), or empty after a fault in the transaction. Probes of other types,
// inactive probes and probes whose connection has no ":" or a port below 1 are not asked and
// keep their code, and so does every probe while another transaction is in progress (its
// request would be refused). Runs at start-up and from the setup window, with the cycle paused.
void QueryDeviceCodes(Station& station);
