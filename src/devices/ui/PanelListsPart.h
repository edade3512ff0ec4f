#pragma once
#include <QStringList>
#include <array>

class MyButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QString;
class QWidget;

// The part frm_panel and frm_panelS share: name, address and port boxes, the probe list,
// the chosen probes and the four picture buttons between them, placed by the forms' twips.
// Per-panel controls have the indices 1..4 (0 of the lists is the list of all probes).
struct PanelListsPart {
    PanelListsPart(QWidget* form, int top);

    std::array<QLabel*, 6> Label1{};
    std::array<QLineEdit*, 5> Text1{};
    std::array<QLineEdit*, 5> Text2{};
    std::array<QComboBox*, 5> Combo1{};
    std::array<QListWidget*, 5> List1{};
    std::array<MyButton*, 4> MyButton1{};

    // A fixed white tool window of the given form size, centred on the screen.
    static void PrepareForm(QWidget* form, const QString& name, const QString& title, int widthTwips,
                            int heightTwips);
    // Shows the boxes and list of index n, hides those of the other indices.
    void ShowIndex(int n);
    static void Fill(QListWidget* list, const QStringList& entries, int select = -1);
    static QStringList Entries(const QListWidget* list);
};
