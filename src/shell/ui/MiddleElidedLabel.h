#pragma once
#include <QLabel>

// A label of plain text lines that never asks for more width than it is given: each line too
// long for the label is shortened in the middle ("/mnt/sdileni/…/DATABASE"), so that its
// start and its end stay in sight. A window that shows a folder of any length, e.g. a
// progress dialog that sizes itself to its label, stays on the screen, and the short lines
// beside the long one (a count) are shown whole.
class MiddleElidedLabel final : public QLabel {
public:
    explicit MiddleElidedLabel(QWidget* parent = nullptr) : QLabel(parent) {}

    // The most width the label asks for (its size hint); no limit when not set.
    void SetMostWidth(int pixels);
    // The text as it is drawn at the label's width now.
    QString ShownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int mostWidth_ = QWIDGETSIZE_MAX;
};
