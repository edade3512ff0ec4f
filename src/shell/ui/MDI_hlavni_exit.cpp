#include "shell/ui/MDI_hlavni.h"
#include "shell/Station.h"
#include <QCloseEvent>
#include <QCoreApplication>

// The exit roads: the menu, the close box and the unload.

// An exit road already under way (waiting for its "OFF" copy) ends the program itself: a
// second one, from a repeated signal or another click, would only start its wait anew.
bool MDI_hlavni::EndUnderWay() const { return station_.RunState == Station::ProgramEnding; }

void MDI_hlavni::ExitByMenu() {
    if (ended_ || EndUnderWay()) return;
    if (RunExitRoad(station_, ExitRoad::Menu, *this)) EndProgram();
}

void MDI_hlavni::Unload(bool ask) {
    if (ended_ || EndUnderWay()) return;
    if (RunExitRoad(station_, ExitRoad::Unload, *this, ask)) EndProgram();
}

void MDI_hlavni::closeEvent(QCloseEvent* event) {
    if (ended_) {
        event->accept();
        return;
    }
    if (EndUnderWay()) {
        event->ignore();
        return;
    }
    if (RunExitRoad(station_, ExitRoad::CloseBox, *this)) {
        event->accept();
        EndProgram();
    } else {
        event->ignore();
    }
}

void MDI_hlavni::EndProgram() {
    ended_ = true;
    longTimer1_.SetEnabled(false);
    if (endProgram_)
        endProgram_();
    else
        QCoreApplication::exit(0);
}
