/*
 * Builds the flow-transducer readout form and fills its boxes from transducerreadout::Read. The
 * constructor lays the controls out in a grid: a version box, a large bold value box, a "Scale"
 * group of five boxes, and then the read and close buttons. Read runs the readout through
 * ServiceForm's RunCommand. Its callback writes each reported text into the line edit that BoxOf
 * picks for that transducerreadout::Box. Every box shows "?" until a read fills it.
 */
#include "devices/ui/frm_VENTRIK.h"

#include "devices/FlowTransducerReadout.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

QLabel* Label(QWidget* parent, const QString& name, const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(name);
    return label;
}

// Boxes start as "?" and right-aligned, for numbers; the version box overrides the alignment.
QLineEdit* Box(QWidget* parent, const QString& name) {
    auto* box = new QLineEdit(QStringLiteral("?"), parent);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignRight);
    return box;
}

}  // namespace

frm_VENTRIK::frm_VENTRIK(Station& station, QWidget* parent)
    : ServiceForm(station, QStringLiteral("frm_VENTRIK"), QStringLiteral("VENTRIK"), parent) {
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label(this, QStringLiteral("Label1(5)"), "GELMA Ver.:"), 0, 0);
    text1_[5] = Box(this, QStringLiteral("Text1(5)"));
    // The version and value boxes are read-only; the five scale boxes stay editable.
    text1_[5]->setReadOnly(true);
    text1_[5]->setAlignment(Qt::AlignLeft);
    grid->addWidget(text1_[5], 0, 1);

    grid->addWidget(Label(this, QStringLiteral("Label2"), "Value [m3/h]"), 1, 0);
    text2_ = Box(this, QStringLiteral("Text2"));
    text2_->setReadOnly(true);
    QFont large = text2_->font();
    large.setBold(true);
    // The value's font is 1.6 times the inherited size, for example 9 pt becomes 14.4 pt.
    large.setPointSizeF(large.pointSizeF() * 1.6);
    text2_->setFont(large);
    grid->addWidget(text2_, 1, 1);

    auto* frame = new QGroupBox(QStringLiteral("Scale"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* scale = new QGridLayout(frame);
    const char* labels[5] = {"Top [Pa] (-120.00 - 120.00)", "Botton [Pa] (-120.00 - 120.00)",
                             "Vol.flow (max scale) [m3/h]", "Mass flow (max. Scale) [kq/s]",
                             "Flow rate (max. Scale) [m/s]"};
    for (int i = 0; i < 5; ++i) {
        scale->addWidget(Label(frame, QStringLiteral("Label1(%1)").arg(i), labels[i]), i, 0);
        text1_[size_t(i)] = Box(frame, QStringLiteral("Text1(%1)").arg(i));
        scale->addWidget(text1_[size_t(i)], i, 1);
    }
    grid->addWidget(frame, 2, 0, 1, 2);

    auto* read = new QPushButton(QString::fromUtf8("&Načti"), this);
    read->setObjectName(QStringLiteral("Command2"));
    auto* close = new QPushButton(QString::fromUtf8("&Zavřít"), this);
    close->setObjectName(QStringLiteral("Command1"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(read);
    buttons->addWidget(close);
    grid->addLayout(buttons, 3, 0, 1, 2);
    // Row 4 is empty and takes the spare height, which keeps the controls at the top when the form
    // is taller than they need.
    grid->setRowStretch(4, 1);
    connect(read, &QPushButton::clicked, this, &frm_VENTRIK::Read);
    connect(close, &QPushButton::clicked, this, &frm_VENTRIK::CloseWindow);

    // Only the text1_ boxes get the filter, so the value box Text2 is neither raised nor selected
    // when it takes the focus.
    for (QLineEdit* box : text1_) box->installEventFilter(this);
}

QLineEdit* frm_VENTRIK::BoxOf(int box) const {
    using transducerreadout::Box;
    // Each Box value maps to one line edit; an int outside the listed cases falls through to the
    // value box.
    switch (Box(box)) {
    case Box::Version: return text1_[5];
    case Box::Value: return text2_;
    case Box::ScaleO: return text1_[0];
    case Box::ScaleU: return text1_[1];
    case Box::ScaleVS: return text1_[2];
    case Box::ScaleMF: return text1_[3];
    case Box::ScaleSG: return text1_[4];
    }
    return text2_;
}

void frm_VENTRIK::Read() {
    // RunCommand wraps the read; each call of the callback writes the given text straight into the
    // box that BoxOf picks.
    RunCommand([this] {
        return transducerreadout::Read(station_, [this](transducerreadout::Box box, const QString& text) {
            BoxOf(int(box))->setText(text);
        });
    });
}

// A box taking the focus comes to the front with its whole text selected.
bool frm_VENTRIK::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        if (auto* box = qobject_cast<QLineEdit*>(watched)) {
            box->raise();
            // After the click that gave the focus has placed the cursor.
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
        }
    return ServiceForm::eventFilter(watched, event);
}
