#include "app/ui/WindowCommands.h"
#include "shell/ui/MDI_hlavni.h"
#include "shell/ui/frm_Browser.h"

void RegisterBrowserWindow(MDI_hlavni& window) {
    window.SetCommand(QStringLiteral("frm_Browser"), [&window] {
        auto* browser = new frm_Browser(&window);
        browser->show();
    });
}
