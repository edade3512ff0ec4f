#include "comm/CommMonitor.h"

void CommMonitor::AppendRequest(const QString& text) {
    requests_ += text;
    emit requestAppended(text);
}

void CommMonitor::AppendAnswer(const QString& text) {
    answers_ += text;
    emit answerAppended(text);
}

void CommMonitor::Log(const QString& text) {
    if (logHistory_.size() >= LogHistoryLimit) logHistory_.removeFirst();
    logHistory_ << text;
    emit logLine(text);
}

void CommMonitor::ClearPanes() {
    requests_.clear();
    answers_.clear();
    emit panesCleared();
}
