/*
 * Builds the data-panel dialog on DataPanelSettings, with the same PanelListsPart controls as the
 * four-panel dialog but no tab strip and only index 1 in use. The constructor loads the settings,
 * fills the controls, and wires each edit to write straight into settings_. Ok saves and closes
 * only when Save succeeds, while Zavřít rejects without calling Save. List1[0] shows the probes to
 * pick from, and List1[1] shows the probes chosen.
 */
#include "devices/ui/frm_panelS.h"
#include "shell/ui/MyButton.h"
#include "shell/ui/Twips.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using twips::Px;
using twips::Rect;

frm_panelS::frm_panelS(Station& station, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint), part(this, 0), settings_(station) {
    PanelListsPart::PrepareForm(this, QStringLiteral("frm_panelS"), QStringLiteral("Panel  VASK"), 9390, 5535);
    // Both lists sit side by side at 1440 twips from the top, below the checkbox that ends at
    // 1005.
    part.List1[1]->setGeometry(Rect(5280, 1440, 3855, 3375));
    part.List1[0]->setGeometry(Rect(240, 1440, 3735, 3375));

    Check1 = new QCheckBox(QStringLiteral("Zasílání dat do sítě"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(Rect(4920, 720, 2775, 285));
    const std::array<std::pair<int, const char*>, 2> commands = {{{0, "&Ok"}, {1, "&Zavřít"}}};
    // Ok is placed at 5280 and Zavřít 2160 further right at 7440, both 1695 wide on one row at
    // 4935.
    int left = 5280;
    for (const auto& [index, caption] : commands) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QStringLiteral("Command1(%1)").arg(index));
        b->setAutoDefault(false);
        b->setGeometry(Rect(left, 4935, 1695, 435));
        Command1[size_t(index)] = b;
        left += 2160;
    }

    // Load runs before any control is filled, and the values are set before the handlers are
    // connected, so filling the controls doesn't write back.
    settings_.Load();
    PanelListsPart::Fill(part.List1[0], settings_.ProbeList());
    part.Combo1[1]->addItems(settings_.PortItems());
    part.Combo1[1]->setCurrentText(settings_.Port);
    part.Text1[1]->setText(settings_.Name);
    part.Text2[1]->setText(settings_.Address);
    Check1->setChecked(settings_.SendEnabled);
    ShowList();
    // ShowIndex(1) shows index 1's controls, the only set in use.
    part.ShowIndex(1);
    connect(part.Text1[1], &QLineEdit::textChanged, this, [this](const QString& s) { settings_.Name = s; });
    connect(part.Text2[1], &QLineEdit::textChanged, this, [this](const QString& s) { settings_.Address = s; });
    connect(part.Combo1[1], &QComboBox::currentTextChanged, this, [this](const QString& s) { settings_.Port = s; });
    connect(Check1, &QCheckBox::toggled, this, [this](bool on) { settings_.SendEnabled = on; });

    connect(part.MyButton1[3], &MyButton::clicked, this, [this] { settings_.AddAll(); ShowList(); });
    connect(part.MyButton1[0], &MyButton::clicked, this, [this] {
        settings_.AddOne(part.List1[0]->currentRow());
        ShowList();
        part.List1[0]->setFocus();
    });
    connect(part.MyButton1[1], &MyButton::clicked, this, [this] {
        // With no row selected nothing is removed; the row RemoveOne returns is selected after the
        // redraw.
        if (part.List1[1]->currentRow() < 0) return;
        ShowList(settings_.RemoveOne(part.List1[1]->currentRow()));
        part.List1[1]->setFocus();
    });
    connect(part.MyButton1[2], &MyButton::clicked, this, [this] { settings_.Clear(); ShowList(); });
    connect(Command1[0], &QPushButton::clicked, this, [this] {
        if (settings_.Save()) accept();
    });
    connect(Command1[1], &QPushButton::clicked, this, &QDialog::reject);
}

void frm_panelS::ShowList(int select) { PanelListsPart::Fill(part.List1[1], settings_.Probes, select); }
