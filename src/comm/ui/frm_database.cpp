#include "comm/ui/frm_database.h"
#include "comm/ui/ArchiveCopyProgress.h"
#include "cycle/OnceNoCycleRuns.h"
#include "shell/Station.h"
#include "shell/ui/FixedDialog.h"
#include "shell/ui/Twips.h"
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frm_database::frm_database(Station& station, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), station_(station) {
    setObjectName(QStringLiteral("frm_database"));
    setWindowTitle(QStringLiteral("VASK SERVER"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Cesta pro QNZOLT_K"), this), 0, 0, 1, 2);
    check1_ = new QCheckBox(this);
    check1_->setObjectName(QStringLiteral("Check1"));
    grid->addWidget(check1_, 1, 0);
    text1_ = new QLineEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->installEventFilter(this);
    grid->addWidget(text1_, 1, 1, 1, 2);
    const char* captions[2] = {"&Zavřít", "NET"};
    for (int i = 0; i < 2; ++i) {
        auto* button = new QPushButton(QString::fromUtf8(captions[i]), this);
        button->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        command1_[size_t(i)] = button;
    }
    grid->addWidget(command1_[1], 2, 1);
    grid->addWidget(command1_[0], 2, 2);
    waitText_ = new QLabel(QStringLiteral("Čeká se na dokončení cyklu měření, čekejte prosím."), this);
    waitText_->setObjectName(QStringLiteral("WaitText"));
    waitText_->hide();
    grid->addWidget(waitText_, 3, 0, 1, 3);
    command1_[0]->setDefault(true);
    grid->setColumnStretch(1, 1);
    setFixedSize(WidthTwips / twips::PerPixel, HeightTwips / twips::PerPixel);

    const sharesetup::ShareForm form = sharesetup::Load(station_);
    text1_->setText(form.folder);
    check1_->setChecked(form.publish);
    connect(command1_[0], &QPushButton::clicked, this, &QDialog::reject);
    connect(command1_[1], &QPushButton::clicked, this, &frm_database::Net);
}

void frm_database::Open(Station& station, QWidget* parent) {
    auto* dialog = new frm_database(station, parent);
    dialog->move(0, 0);
    ShowModalWithoutOwnLoop(*dialog);
}

bool frm_database::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text1_ && event->type() == QEvent::MouseButtonDblClick) {
        if (copying_) return true;
        if (const auto folder = sharesetup::ChooseFolder(station_)) text1_->setText(*folder);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frm_database::reject() {
    if (!copying_) QDialog::reject();
}

void frm_database::Net() {
    if (copying_) return;
    copying_ = true;
    // What the window holds now is what "NET" takes, however long it waits: the operator
    // pressed it for this folder and switch, and cannot change them while it waits.
    const sharesetup::ShareForm form{text1_->text(), check1_->isChecked()};
    SetEditable(false);
    // Pressed while a cycle waits for a device or the share: run inside that wait, the copy
    // would hold the cycle, and every cycle after it, until the whole archive is in the share.
    // The window says why nothing happens yet.
    if (station_.cycle.CycleRunning) waitText_->show();
    RunOnceNoCycleRuns(station_.cycle, this, [this, form] { NetNow(form); });
}

void frm_database::NetNow(sharesetup::ShareForm form) {
    waitText_->hide();
    ArchiveCopyProgress progress(this);
    sharesetup::Net(station_, form, &progress);
    text1_->setText(form.folder);
    SetEditable(true);
    copying_ = false;
    accept();  // stored or not, the dialog closes
}

void frm_database::SetEditable(bool editable) {
    text1_->setEnabled(editable);
    check1_->setEnabled(editable);
    for (QPushButton* button : command1_) button->setEnabled(editable);
}
