/*
 * Builds the four-panel configuration dialog on PanelSettings: a tab strip, one set of
 * PanelListsPart controls, a checkbox per panel and a column of eleven command buttons. The
 * constructor loads the settings and fills each tab's controls. It wires every edit to write
 * straight into settings_[n]; only Ok's Save persists the values and closes the dialog. Tabs are
 * numbered 1 to 4 throughout, Check1[0] is unused, and the current tab is the strip's index plus
 * one. List1[0] shows the probe list to pick from, and List1[n] shows tab n's probes.
 */
#include "devices/ui/frm_panel.h"
#include "shell/Station.h"
#include "shell/ui/MyButton.h"
#include "shell/ui/Twips.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>

using twips::Px;
using twips::Rect;

namespace {
// The tab strip takes the form's top; the controls of a tab sit below it.
constexpr int TabStripTwips = 240;
}  // namespace

frm_panel::frm_panel(Station& station, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint), part(this, TabStripTwips), settings_(station) {
    PanelListsPart::PrepareForm(this, QStringLiteral("frm_panel"), QStringLiteral("QN-HU32 konfigurace"), 11295, 6165);

    // The strip is 8 pixels taller than the 240-twip band the part leaves free, and it is lowered
    // so the part's controls overlapping that edge stay on top.
    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    for (int n = 1; n <= 4; ++n) TabStrip1->addTab(QStringLiteral("Panel č.%1").arg(n));
    TabStrip1->setGeometry(0, 0, Px(8955), Px(TabStripTwips) + 8);
    TabStrip1->lower();

    for (int n = 1; n <= 4; ++n) {
        // All four checkboxes share one place; ShowTab makes only the current tab's checkbox
        // visible.
        Check1[size_t(n)] = new QCheckBox(QStringLiteral("zasílání stavu do UB8"), this);
        Check1[size_t(n)]->setObjectName(QStringLiteral("Check1(%1)").arg(n));
        Check1[size_t(n)]->setGeometry(Rect(120, 5640, 3015, 285));
    }

    // From the top: (4), (5), (6), (7), (8), (9), (10), (3), (2), (0), (1).
    const std::array<std::pair<int, const char*>, 11> commands = {{
        {4, "Kód  panelu"}, {5, "Počet záznamů"}, {6, "Čtií záznamy"}, {7, "Vymaž záznamy"},
        {8, "Čti čas"}, {9, "Nastav čas"}, {10, "Mód MASTER"}, {3, "Nastav HUR16 CFG"},
        {2, "Čti HUR16 cfg"}, {0, "&Ok"}, {1, "&Zavřít"},
    }};
    // The buttons step 510 twips from 360, so the eleventh, Zavřít, starts at 360 + 10·510 = 5460.
    int top = 360;
    for (const auto& [index, caption] : commands) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QStringLiteral("Command1(%1)").arg(index));
        // With autoDefault off, a focused button doesn't become the dialog's default, so Enter
        // doesn't press whichever command was last focused.
        b->setAutoDefault(false);
        b->setGeometry(Rect(9000, top, 2160, 435));
        Command1[size_t(index)] = b;
        top += 510;
    }

    // Load must run first, because every control below is filled from settings_.
    settings_.Load();
    PanelListsPart::Fill(part.List1[0], settings_.ProbeList());
    for (int n = 1; n <= 4; ++n) {
        const PanelSettings::Tab& t = settings_[n];
        part.Combo1[size_t(n)]->addItems(settings_.PortItems());
        part.Combo1[size_t(n)]->setCurrentText(t.Port);
        part.Text1[size_t(n)]->setText(t.Name);
        part.Text2[size_t(n)]->setText(t.Address);
        Check1[size_t(n)]->setChecked(t.StatusToUB8);
        // The handlers are connected after the values are set, so filling the controls doesn't
        // write back into settings_.
        ShowLists(n);
        connect(part.Text1[size_t(n)], &QLineEdit::textChanged, this, [this, n](const QString& s) { settings_[n].Name = s; });
        connect(part.Text2[size_t(n)], &QLineEdit::textChanged, this, [this, n](const QString& s) { settings_[n].Address = s; });
        connect(part.Combo1[size_t(n)], &QComboBox::currentTextChanged, this, [this, n](const QString& s) { settings_[n].Port = s; });
        connect(Check1[size_t(n)], &QCheckBox::toggled, this, [this, n](bool on) { settings_[n].StatusToUB8 = on; });
    }
    // ShowTab(1) matches the strip's first tab; the strip's index i becomes tab i + 1.
    ShowTab(1);
    connect(TabStrip1, &QTabBar::currentChanged, this, [this](int index) { ShowTab(index + 1); });

    // MyButton1[3] adds every probe, [0] adds the probe selected in List1[0], [1] removes the
    // selected probe of the tab's list, and [2] clears that list; each one then redraws the tab's
    // list.
    connect(part.MyButton1[3], &MyButton::clicked, this, [this] { settings_.AddAll(Tab()); ShowLists(Tab()); });
    connect(part.MyButton1[0], &MyButton::clicked, this, [this] {
        settings_.AddOne(Tab(), part.List1[0]->currentRow());
        ShowLists(Tab());
        part.List1[0]->setFocus();
    });
    connect(part.MyButton1[1], &MyButton::clicked, this, [this] {
        const int n = Tab();
        // With no row selected in the tab's list nothing is removed; the row RemoveOne returns is
        // passed to ShowLists as the row to select.
        if (part.List1[size_t(n)]->currentRow() < 0) return;
        ShowLists(n, settings_.RemoveOne(n, part.List1[size_t(n)]->currentRow()));
        part.List1[size_t(n)]->setFocus();
    });
    connect(part.MyButton1[2], &MyButton::clicked, this, [this] { settings_.Clear(Tab()); ShowLists(Tab()); });

    connect(Command1[0], &QPushButton::clicked, this, &frm_panel::OnOk);
    connect(Command1[1], &QPushButton::clicked, this, &QDialog::reject);
    // Nine button indexes map to PanelSettings members that take a tab number; Run calls the
    // member for the current tab.
    const std::array<std::pair<int, void (PanelSettings::*)(int)>, 9> actions = {{
        {2, &PanelSettings::ReadConfiguration}, {3, &PanelSettings::WriteConfiguration},
        {4, &PanelSettings::DeviceCode}, {5, &PanelSettings::RecordCount},
        {6, &PanelSettings::ReadRecords}, {7, &PanelSettings::ClearRecords},
        {8, &PanelSettings::ReadClock}, {9, &PanelSettings::SetClock}, {10, &PanelSettings::MasterMode},
    }};
    for (const auto& [index, command] : actions)
        connect(Command1[size_t(index)], &QPushButton::clicked, this, [this, command = command] { Run(command); });
}

int frm_panel::Tab() const { return TabStrip1->currentIndex() + 1; }

void frm_panel::ShowTab(int n) {
    part.ShowIndex(n);
    for (int i = 1; i <= 4; ++i) Check1[size_t(i)]->setVisible(i == n);
}

void frm_panel::ShowLists(int n, int select) { PanelListsPart::Fill(part.List1[size_t(n)], settings_[n].Probes, select); }

void frm_panel::Run(void (PanelSettings::*command)(int)) { (settings_.*command)(Tab()); }

void frm_panel::OnOk() {
    // The dialog is accepted only when Save reports success; otherwise it stays open with the
    // edits.
    if (settings_.Save()) accept();
}
