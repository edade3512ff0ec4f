/*
 * Keeps the two pane texts with their line counts and trims a pane in one batch once it passes
 * PaneLineLimit. It emits the signals that the monitor window and the log writer follow.
 */
#include "comm/CommMonitor.h"

void CommMonitor::AppendRequest(const QString& text) {
    const bool trimmed = Append(panes_[RequestsPane], text);
    emit requestAppended(text);
    if (trimmed) emit paneTrimmed(RequestsPane);
}

void CommMonitor::AppendAnswer(const QString& text) {
    const bool trimmed = Append(panes_[AnswersPane], text);
    emit answerAppended(text);
    if (trimmed) emit paneTrimmed(AnswersPane);
}

bool CommMonitor::Append(PaneText& pane, const QString& text) {
    pane.text += text;
    pane.lines += text.count(u'\n');
    if (pane.lines <= PaneLineLimit) return false;
    // Whole lines go, so the pane still begins at the start of a line.
    qsizetype cut = 0;
    // Each step moves cut past one more line end: with 6001 lines, 1001 are dropped and cut lands
    // just after the 1001st "\n".
    for (qsizetype drop = pane.lines - PaneLinesKept; drop > 0; --drop)
        cut = pane.text.indexOf(u'\n', cut) + 1;
    pane.text.remove(0, cut);
    pane.lines = PaneLinesKept;
    return true;
}

void CommMonitor::Log(const QString& text) {
    if (logHistory_.size() >= LogHistoryLimit) logHistory_.removeFirst();
    logHistory_ << text;
    emit logLine(text);
}

void CommMonitor::ClearPanes() {
    for (PaneText& pane : panes_) pane = {};
    emit panesCleared();
}
