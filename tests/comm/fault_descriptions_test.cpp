// A transaction that fails says why in the answers pane, where the operator reads it: in the
// station's own Czech, with the values of the answer kept.
#include "FamilyHarness.h"

using namespace familytest;

namespace {

// One failure scenario; its name is the trace printed when an expectation fails.
struct FaultCase {
    const char* name;
    QByteArray code;
    QByteArray answerBody;                      // empty: the device is not asked at all
    std::function<void(FamilyStation&)> setUp;  // may be empty
    const char* description;                    // what follows "Error: " in the pane
};

}  // namespace

// Each case must end the transaction as Failed and leave its Czech reason in the monitor's answers
// pane.
TEST(FaultDescriptions, AnswersPaneSaysWhyInCzech) {
    const FaultCase cases[] = {
        {"radon calibration of 32768", "RLRP", Bytes({'L', 1, 2, 3, 128, 0, 2, 5, 30, 14, 11, 12, 26, 7}),
         {}, "kalibrace = 32768 se nevejde do 16 bitů"},
        {"radon activity of 2^31", "RN",
         Bytes({'N', 0, 1, 0, 2, 0, 4, 2, 0, 128, 0, 0, 0, 3, 0, 0, 21, 45}), {},
         "aktivita je 2^31 nebo víc"},
        {"radon parameters cut short", "RLRP", Bytes({'L', 20, 60, 120, 3, 232, 2, 5, 30, 14, 11, 12, 26}),
         {}, "odpověď je krátká: 13 bajtů dat, potřeba 14"},
        {"radon parameters of one byte", "RLRP", Bytes({'L'}), {}, "odpověď je krátká: 1 bajt dat, potřeba 14"},
        {"radon parameters of three bytes", "RLRP", Bytes({'L', 20, 60}), {},
         "odpověď je krátká: 3 bajty dat, potřeba 14"},
        {"TRV4T count of 2^31", "N", Bytes({'N', 0, 60, 128, 0, 0, 0, 0, 7}), {},
         "počet impulzů je 2^31 nebo víc"},
        {"panel record count of 32768", "z_HUR16", Bytes({'z', 128, 0}), {},
         "počet záznamů 32768 se nevejde do 16 bitů"},
        {"panel record number byte of 256", "Z_HUR16", {},
         [](FamilyStation& s) { s.comm().FrameValues[1] = 256; }, "bajt čísla záznamu 256 není 0..255"},
        {"module request parameter of 256", "D_VASK", {},
         [](FamilyStation& s) { s.comm().FrameValues[1] = 256; }, "parametr 1 požadavku = 256 není 0..255"},
        {"station's own port out of range", "C", {},
         [](FamilyStation& s) { s.comm().LocalPort = 70000; }, "neplatný místní UDP port 70000"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh station per case, so a change made by setUp, such as LocalPort 70000, cannot
        // carry into the next case.
        FamilyStation s;
        // The body is registered as the reply under its own first byte, e.g. 'L' for the radon
        // parameter rows; the byte counts in the descriptions include that letter, so {'L'}
        // reports 1 bajt and the thirteen-byte row reports 13.
        if (!c.answerBody.isEmpty()) s.Answer(c.answerBody.left(1), c.answerBody);
        if (c.setUp) c.setUp(s);
        const Result r = s.Run(c.code, "stale");
        EXPECT_EQ(r.end, TransactionEnd::Failed);
        // The expected line starts with a blank and ends in CR LF, e.g. " Error: neplatný místní
        // UDP port 70000\r\n".
        const QString expected = QStringLiteral(" Error: ") + QString::fromUtf8(c.description) + "\r\n";
        EXPECT_TRUE(s.comm().monitor.Answers().contains(expected))
            << s.comm().monitor.Answers().toStdString();
    }
}
