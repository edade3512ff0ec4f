#pragma once
// Simulated flow and pressure transducer of the stack (model "gelma"), unframed ASCII
// lines: a query ("?IP", "?Rev", "?ScalO", "?ScalU", "?ScalVS", "?ScalMF", "?ScalSG") with
// CR LF, answered by the query's name, a blank, its value and CR ("IP 123,4" CR). With
// decimalComma (the default) numbers carry a comma, else a point. The code of a request for
// scripted answers is the query ("?IP"). An unknown query gets "?" CR.
#include "sim/SimDevice.h"

namespace sim {

class GelmaTransducer : public SimDevice {
public:
    explicit GelmaTransducer(int address) : SimDevice(address) { addSettings(); }

    double pressure = 100;      // Pa, "?IP"
    QByteArray revision = "GELMA-2.07";
    double scaleO = 500, scaleU = -20, scaleVS = 1.5, scaleMF = 2.25, scaleSG = 30;
    bool decimalComma = true;

    int claimUnframed(QByteArrayView pending) const override;

private:
    void addSettings();

protected:
    QByteArray unframedCode(const SimRequest& request) const override;
    SimAnswer answer(const SimRequest& request) override;

private:
    QByteArray Number(double value) const;
};

}  // namespace sim
