#include "shell/ui/MDI_hlavni.h"
#include "common/StationError.h"
#include "common/SystemErrorText.h"
#include "shell/Station.h"
#include <stdexcept>

// The commands other subsystems register: each opens a window or runs a step, and a failure
// is reported the way its caller reports failures.

void MDI_hlavni::SetCommand(const QString& name, std::function<void()> command) {
    commands_[name] = std::move(command);
}

bool MDI_hlavni::HasCommand(const QString& name) const {
    const auto it = commands_.find(name);
    return it != commands_.end() && it.value();
}

QString MDI_hlavni::UnregisteredCommandText(const QString& name) {
    return QStringLiteral("Okno %1 není v programu k dispozici.").arg(name);
}

bool MDI_hlavni::Run(const QString& name, OnError onError) {
    auto it = commands_.find(name);
    if (it == commands_.end() || !it.value()) {
        // A menu item or button whose window nobody registered would otherwise do nothing at
        // all: the operator must learn that the window is missing, and so must a test.
        const QString text = UnregisteredCommandText(name);
        qWarning("zolt: %s", qPrintable(text));
        if (onError == OnError::Propagate) throw StationError(text);
        // A toolbar skips the failures of its steps, not a window that is not there.
        ReportCommandFailure(text, onError == OnError::Ignore ? OnError::Banner : onError);
        return false;
    }
    if (onError == OnError::Propagate) {
        it.value()();
        return true;
    }
    // A failure must not leave the event loop: Qt ends the program on an exception thrown
    // out of an event handler.
    QString failure;
    try {
        it.value()();
        GiveShownWindowTheKeyboard(name);
        return true;
    } catch (const std::exception& e) {
        failure = systemerror::OfException(e);
    } catch (...) {
    }
    if (failure.isEmpty()) failure = QStringLiteral("Chyba: %1").arg(name);
    ReportCommandFailure(failure, onError);
    return true;
}

void MDI_hlavni::ReportCommandFailure(const QString& text, OnError onError) {
    switch (onError) {
    case OnError::Banner:
        station_.status.ShowWarning(text, 3);
        break;
    case OnError::MessageBox:
        CloseSplash();
        station_.prompt.Tell(Prompt::Icon::Critical, Prompt::WarningTitle(), text);
        break;
    case OnError::Ignore:
    case OnError::Propagate:
        break;
    }
}
