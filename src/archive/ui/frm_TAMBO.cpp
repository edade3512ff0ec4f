/*
 * One "ZAZNAMY" button runs GenerateTestArchives. KeepGoing reports false once this window has
 * been destroyed.
 */
#include "archive/ui/frm_TAMBO.h"
#include "archive/TestArchiveGenerator.h"
#include "shell/Station.h"
#include "shell/ui/FormTracking.h"
#include <QPointer>
#include <QPushButton>

frm_TAMBO::frm_TAMBO(Station& station, QWidget* parent) : QWidget(parent), station_(station) {
    setObjectName(QStringLiteral("frm_TAMBO"));
    setWindowTitle(QStringLiteral("TAMBO"));
    setAttribute(Qt::WA_DeleteOnClose);
    TrackForm(station, this);
    Command1 = new QPushButton(QStringLiteral("ZAZNAMY"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    // Twips divided by 15 give pixels, for example 1200 / 15 = 80.
    Command1->setGeometry(1200 / 15, 840 / 15, 1695 / 15, 495 / 15);
    connect(Command1, &QPushButton::clicked, this, [this] {
        QPointer<frm_TAMBO> self(this);
        TestArchiveHooks hooks;
        hooks.KeepGoing = [self] { return !self.isNull(); };
        GenerateTestArchives(station_, hooks);
    });
}
