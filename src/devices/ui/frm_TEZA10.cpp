/*
 * Shows six sampler buttons in two rows of three; each button's index is taken as a
 * samplerservice::Button. Every button except Cancel runs through ServiceForm's RunCommand.
 */
#include "devices/ui/frm_TEZA10.h"

#include "devices/SamplerService.h"

#include <QGridLayout>
#include <QPushButton>

frm_TEZA10::frm_TEZA10(Station& station, QWidget* parent)
    : ServiceForm(station, QStringLiteral("frm_TEZA10"), QStringLiteral("TEZA-10"), parent) {
    auto* grid = new QGridLayout(this);
    const char* captions[6] = {"Načti A", "Nastav A", "START", "STOP", "DATA", "Storno"};
    for (int i = 0; i < 6; ++i) {
        command1_[size_t(i)] = new QPushButton(QString::fromUtf8(captions[i]), this);
        command1_[size_t(i)]->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        // Row i / 3 and column i % 3, e.g. index 4, "DATA", lands in row 1, column 1.
        grid->addWidget(command1_[size_t(i)], i / 3, i % 3);
        connect(command1_[size_t(i)], &QPushButton::clicked, this, [this, i] { Click(i); });
    }
}

void frm_TEZA10::Click(int index) {
    // The index is cast straight to the enum, so the order of the captions is the order of
    // samplerservice::Button.
    const auto button = samplerservice::Button(index);
    if (button == samplerservice::Button::Cancel) {
        // Leaving needs no device: whatever the look-up finds, the window closes.
        if (!CommandRunning()) samplerservice::Run(station_, button);
        CloseWindow();
        return;
    }
    RunCommand([this, button] { return samplerservice::Run(station_, button); });
}
