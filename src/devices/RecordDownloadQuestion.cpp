/*
 * One record-download question: its text from address and count, and a countdown that ends it with
 * No at zero. Yes, No and Close all pass through End, so only the first ending counts and ended is
 * emitted once.
 */
#include "devices/RecordDownloadQuestion.h"

RecordDownloadQuestion::RecordDownloadQuestion(int address, int recordCount)
    : address_(address), recordCount_(recordCount) {}

QString RecordDownloadQuestion::Caption() { return QStringLiteral("Uložení záznamů z panelu HUR16"); }

QString RecordDownloadQuestion::Text() const {
    return QStringLiteral("Počet záznamů v HUR16 (Adresa=%1) je : %2\r\nChcete je načíst ?")
        .arg(address_)
        .arg(recordCount_);
}

QString RecordDownloadQuestion::CountdownText() const { return QString::number(remaining_); }

void RecordDownloadQuestion::Tick() {
    // After the end, or at zero, a tick changes nothing and emits nothing.
    if (ended_ || remaining_ <= 0) return;
    --remaining_;
    emit countdownChanged();
    if (remaining_ == 0) End(false);
}

void RecordDownloadQuestion::AnswerYes() { End(true); }
void RecordDownloadQuestion::AnswerNo() { End(false); }
// Before End runs, answer_ is still false, so closing always ends with No.
void RecordDownloadQuestion::Close() { End(answer_); }

void RecordDownloadQuestion::End(bool answer) {
    if (ended_) return;
    answer_ = answer;
    ended_ = true;
    emit ended();
}
