#pragma once
#include "common/Progress.h"
#include <QPointer>
#include <QProgressDialog>

class QWidget;

// The archive copy of "NET" on the screen: a progress dialog over the shared-folder window,
// counting the files copied, as wide as the screen allows and no wider (a long folder is
// shortened in the middle). It has no cancel button: a copy handed to the share cannot be
// taken back safely, and the copy ends by itself when the share stops answering.
class ArchiveCopyProgress final : public Progress {
public:
    explicit ArchiveCopyProgress(QWidget* parent) : parent_(parent) {}
    ~ArchiveCopyProgress() override;

    void Begin(const QString& title, const QString& text, int total) override;
    void Step(const QString& text, int done) override;
    void End() override;

    // The dialog while the copy runs, else null.
    QProgressDialog* Dialog() const { return dialog_; }

private:
    QWidget* parent_;
    QPointer<QProgressDialog> dialog_;
};
