#include "comm/ui/ArchiveCopyProgress.h"
#include "shell/ui/MiddleElidedLabel.h"
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace {

// The dialog's width: room for a folder of ordinary length, and never more than the screen
// has (with room left for a window frame), whatever the folder's length: the count of files
// copied, below the folder, is then always seen.
constexpr int PreferredWidth = 640;
constexpr int LeastWidth = 320;
constexpr int FrameRoom = 32;

int DialogWidth(const QWidget* parent) {
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen) return PreferredWidth;
    return std::clamp(screen->availableGeometry().width() - FrameRoom, LeastWidth, PreferredWidth);
}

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
    const int width = DialogWidth(parent_);
    auto* label = new MiddleElidedLabel(dialog);
    label->SetMostWidth(width);
    dialog->setLabel(label);
    dialog->setFixedWidth(width);
    dialog->setLabelText(text);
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
