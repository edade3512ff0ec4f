/*
 * Builds the QN_OJ1 service form in a grid; Command1 runs moduleinputtest::Run with the station
 * and the box's text through ServiceForm's RunCommand.
 */
#include "devices/ui/frm_QNOJ1.h"

#include "devices/ModuleInputTest.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frm_QNOJ1::frm_QNOJ1(Station& station, QWidget* parent)
    : ServiceForm(station, QStringLiteral("frm_QNOJ1"), QStringLiteral("QN_OJ1"), parent) {
    auto* grid = new QGridLayout(this);
    auto* label = new QLabel(QStringLiteral("Parametr :"), this);
    label->setObjectName(QStringLiteral("Label1"));
    text1_ = new QLineEdit(QStringLiteral("1"), this);
    text1_->setObjectName(QStringLiteral("Text1"));
    // The parameter box holds one character and starts as "1"; it is passed on as typed, without a
    // check here.
    text1_->setMaxLength(1);
    text1_->setAlignment(Qt::AlignCenter);
    auto* test = new QPushButton(QStringLiteral("Test D_"), this);
    test->setObjectName(QStringLiteral("Command1"));
    grid->addWidget(label, 0, 0);
    grid->addWidget(text1_, 0, 1);
    grid->addWidget(test, 1, 0, 1, 2);
    connect(test, &QPushButton::clicked, this, [this] {
        // The box is read inside the command lambda, so the text used is what it holds when
        // RunCommand runs the test.
        RunCommand([this] { return moduleinputtest::Run(station_, text1_->text()); });
    });
}
