/*
 * Runs one service command per click, guarded by a running flag, and reports its result; a close
 * asked for while the command runs is held until it returns, then closes the MDI frame or else the
 * widget itself.
 */
#include "devices/ui/ServiceForm.h"

#include "shell/ui/FormTracking.h"

#include <QCloseEvent>
#include <QMdiSubWindow>

ServiceForm::ServiceForm(Station& station, const QString& name, const QString& caption, QWidget* parent)
    : QWidget(parent), station_(station) {
    setObjectName(name);
    setWindowTitle(caption);
    TrackForm(station_, this);
}

void ServiceForm::RunCommand(const std::function<ServiceResult()>& command) {
    // A second click while the first command waits would only be refused by the line.
    if (running_) return;
    running_ = true;
    const ServiceResult result = command();
    running_ = false;
    ReportServiceResult(station_, result);
    if (closeWhenDone_) CloseWindow();
}

void ServiceForm::CloseWindow() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

// While a command runs the close is refused and remembered, and RunCommand closes once it is over.
void ServiceForm::closeEvent(QCloseEvent* event) {
    if (running_) {
        closeWhenDone_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
