#pragma once
#include "devices/ServiceCommand.h"

#include <QWidget>
#include <functional>

class QCloseEvent;
class Station;

// The common ground of the small device service windows: a click runs one command of the
// logic and reports why it sent nothing. A request waits for its answer with events
// running, so the window may be asked to close meanwhile: it closes when the command ends,
// never under it.
class ServiceForm : public QWidget {
    Q_OBJECT
public:
    ServiceForm(Station& station, const QString& name, const QString& caption, QWidget* parent = nullptr);

    bool CommandRunning() const { return running_; }
    // In the MDI area the frame closes with the window.
    void CloseWindow();

protected:
    void RunCommand(const std::function<ServiceResult()>& command);
    void closeEvent(QCloseEvent* event) override;

    Station& station_;

private:
    bool running_ = false;
    bool closeWhenDone_ = false;
};
