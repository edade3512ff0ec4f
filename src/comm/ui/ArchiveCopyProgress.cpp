#include "comm/ui/ArchiveCopyProgress.h"
#include <QCloseEvent>

namespace {
// Stays until the copy ends: neither its close box nor Escape takes it away meanwhile.
class UnclosableProgressDialog final : public QProgressDialog {
public:
    using QProgressDialog::QProgressDialog;

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
    void reject() override {}
};
}  // namespace

ArchiveCopyProgress::~ArchiveCopyProgress() { End(); }

void ArchiveCopyProgress::Begin(const QString& title, const QString& text, int total) {
    End();
    auto* dialog = new UnclosableProgressDialog(parent_);
    dialog->setObjectName(QStringLiteral("ArchiveCopyProgress"));
    dialog->setWindowTitle(title);
    dialog->setCancelButton(nullptr);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    dialog->setRange(0, total);
    dialog->setLabelText(text);
    dialog->setMinimumWidth(480);
    dialog_ = dialog;
    dialog->setValue(0);
    dialog->show();
}

void ArchiveCopyProgress::Step(const QString& text, int done) {
    if (!dialog_) return;
    dialog_->setLabelText(text);
    dialog_->setValue(done);
}

void ArchiveCopyProgress::End() {
    if (!dialog_) return;
    dialog_->hide();
    dialog_->deleteLater();
    dialog_ = nullptr;
}
