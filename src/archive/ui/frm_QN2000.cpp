/*
 * Shows the data logger's .DAT files and one line per probe slot. "&Transport" runs the QN2000
 * import and feeds its per-file and per-record hooks into the progress bar. Because the import
 * lets events run in between, the window can be destroyed mid-run. Every hook therefore checks a
 * guarded pointer, and KeepGoing reports false once the window is gone. "&Konec" closes the
 * enclosing MDI frame when there is one, otherwise the form itself.
 */
#include "archive/ui/frm_QN2000.h"
#include "archive/QN2000Import.h"
#include "shell/Station.h"
#include "shell/ui/FormTracking.h"
#include "shell/ui/Twips.h"
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

using twips::Rect;

frm_QN2000::frm_QN2000(Station& station, QWidget* parent) : QWidget(parent), station_(station) {
    setObjectName(QStringLiteral("frm_QN2000"));
    setWindowTitle(QStringLiteral("QN2000"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    TrackForm(station, this);

    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(12);
    Label1[0] = new QLabel(QStringLiteral("Archiv :"), this);
    Label1[0]->setGeometry(Rect(360, 120, 2535, 255));
    Label1[1] = new QLabel(QStringLiteral("Sondy"), this);
    Label1[1]->setGeometry(Rect(3000, 120, 1095, 375));
    for (int i = 0; i < 2; ++i) {
        Label1[std::size_t(i)]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        Label1[std::size_t(i)]->setFont(font);
    }
    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));
    File1->setGeometry(Rect(360, 480, 2295, 4905));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(Rect(3000, 480, 4695, 4905));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(Rect(360, 5520, 7335, 255));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);
    const char* captions[] = {"&Transport", "&Konec"};
    const int lefts[] = {4560, 6240};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        b->setGeometry(Rect(lefts[i], 5880, 1455, 375));
        // The buttons' own pointer, the same for both: a hand over what starts or ends the run.
        b->setCursor(Qt::PointingHandCursor);
        Command1[std::size_t(i)] = b;
    }
    connect(Command1[0], &QPushButton::clicked, this, &frm_QN2000::Transport);
    connect(Command1[1], &QPushButton::clicked, this, [this] {
        if (QWidget* frame = parentWidget(); frame && frame->inherits("QMdiSubWindow")) frame->close();
        else close();
    });
    // Clicking a file only updates the caption; the import does not read File1's selection.
    connect(File1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        Label1[0]->setText(QStringLiteral("Archiv : ") + item->text());
    });
    FillLists();
}

void frm_QN2000::FillLists() {
    const QString folder = QN2000DataFolder(station_.folder.Root());
    // An empty data-folder path leaves File1 empty, but the slot list below is still filled.
    if (!folder.isEmpty()) {
        QDir dir(folder, QStringLiteral("*.DAT"), QDir::Name | QDir::IgnoreCase, QDir::Files);
        // These filters match the three listed spellings of the extension; the result is sorted by
        // name, ignoring case.
        dir.setNameFilters({QStringLiteral("*.DAT"), QStringLiteral("*.dat"), QStringLiteral("*.Dat")});
        File1->addItems(dir.entryList());
    }
    for (int slot = 1; slot <= station_.probes.ProbeSlotCount; ++slot) List1->addItem(QN2000ListLine(station_, slot));
}

void frm_QN2000::Transport() {
    QPointer<frm_QN2000> self(this);
    QN2000ImportHooks hooks;
    // Each file restarts the bar, with the file's record count as its maximum.
    hooks.FileStarted = [self](int records) {
        if (!self) return;
        self->ProgressBar1->setMaximum(records);
        self->ProgressBar1->setValue(0);
    };
    hooks.RecordDone = [self](int record) {
        if (self) self->ProgressBar1->setValue(record);
    };
    hooks.KeepGoing = [self] { return !self.isNull(); };
    // Bound before the run because `this` may be deleted during it; the report is then still
    // delivered through this reference.
    Station& station = station_;
    // The run lets events in between its records: no second click may start another.
    Command1[0]->setEnabled(false);
    const QN2000ImportReport report = ImportQN2000Data(station, hooks);
    // The button is re-enabled only if the window survived the import.
    if (self) self->Command1[0]->setEnabled(true);
    // A run refused because another is already going shows no message.
    if (report.AlreadyRunning) return;
    station.prompt.Tell(Prompt::Icon::None, Prompt::ProgramTitle(), report.Message());
}
