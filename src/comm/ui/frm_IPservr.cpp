/*
 * A modal dialog edits the station's own address and UDP port. Four three-character boxes and a
 * port box are filled from station_.comm. Ok disables its button and hands the work to OkNow
 * through RunOnceNoCycleRuns. OkNow passes the box texts to stationaddressform::Apply, shows any
 * problem Apply names, and closes the dialog only when Apply stored the values. Each box selects
 * its whole text when it gains focus, so typing replaces it.
 */
#include "comm/ui/frm_IPservr.h"
#include "comm/StationAddressForm.h"
#include "comm/TransactionState.h"
#include "cycle/OnceNoCycleRuns.h"
#include "shell/Station.h"
#include "shell/ui/FixedDialog.h"
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

frm_IPservr::frm_IPservr(Station& station, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), station_(station) {
    setObjectName(QStringLiteral("frm_IPservr"));
    setWindowTitle(QStringLiteral("IP adresa PC"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    auto* address = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto* box = new QLineEdit(QStringLiteral("000"), this);
        box->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        box->setMaxLength(3);
        box->setFrame(false);
        box->setAlignment(Qt::AlignCenter);
        // The width of four zeros plus 6 pixels leaves room for three digits with some margin.
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 6);
        box->installEventFilter(this);
        text1_[size_t(i)] = box;
        // A dot goes before every box but the first, which gives the three dots between the four
        // parts.
        if (i > 0) address->addWidget(new QLabel(QStringLiteral("."), this));
        address->addWidget(box);
    }
    column->addLayout(address);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(new QLabel(QStringLiteral("Port :"), this));
    text2_ = new QLineEdit(QStringLiteral("10000"), this);
    text2_->setObjectName(QStringLiteral("Text2"));
    text2_->installEventFilter(this);
    portRow->addWidget(text2_);
    column->addLayout(portRow);
    command1_ = new QPushButton(QStringLiteral("&Ok"), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->setDefault(true);
    column->addWidget(command1_);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    const stationaddressform::AddressBoxes boxes =
        stationaddressform::SplitAddress(station_.comm.LocalAddress);
    for (int i = 0; i < 4; ++i) text1_[size_t(i)]->setText(boxes[size_t(i)]);
    text2_->setText(QString::number(station_.comm.LocalPort));
    connect(command1_, &QPushButton::clicked, this, &frm_IPservr::Ok);
}

void frm_IPservr::Open(Station& station, QWidget* parent, std::function<void()> closed) {
    auto* dialog = new frm_IPservr(station, parent);
    // The lambda ignores the result code, so `closed` runs after accept and reject alike. With the
    // dialog as context, the connection goes when the dialog does.
    if (closed) connect(dialog, &QDialog::finished, dialog, [closed = std::move(closed)] { closed(); });
    ShowModalWithoutOwnLoop(*dialog);
}

bool frm_IPservr::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            // After the click that gave the focus has placed the cursor.
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

void frm_IPservr::Ok() {
    command1_->setEnabled(false);
    // Pressed while a cycle waits for a device: the new address closes the UDP socket that
    // the cycle's transaction may be waiting on.
    RunOnceNoCycleRuns(station_.cycle, this, [this] { OkNow(); });
}

void frm_IPservr::OkNow() {
    // The button is enabled again before Apply runs, so a refused value can be mended and Ok
    // pressed anew.
    command1_->setEnabled(true);
    stationaddressform::AddressBoxes boxes;
    for (int i = 0; i < 4; ++i) boxes[size_t(i)] = text1_[size_t(i)]->text();
    const auto result = stationaddressform::Apply(station_, boxes, text2_->text());
    // The problem is shown whether or not the values were stored.
    if (!result.problem.isEmpty()) station_.prompt.Tell(Prompt::Icon::Exclamation, QStringLiteral("Varování"), result.problem);
    if (result.stored) accept();  // else the box at fault is to be mended
}
