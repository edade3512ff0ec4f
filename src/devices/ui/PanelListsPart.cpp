/*
 * Builds the controls the two panel forms share, in pixel places taken from twips, naming each
 * "Name(index)", and offers static helpers to prepare the form and to fill and read a list. The
 * four per-panel sets sit at the same places, so ShowIndex keeps only one set visible.
 */
#include "devices/ui/PanelListsPart.h"
#include "shell/ui/MyButton.h"
#include "shell/ui/ProgramPictures.h"
#include "shell/ui/Twips.h"
#include <QIcon>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>

using twips::Rect;

namespace {

// Names a widget such as "List1(3)" and returns it, so creating and naming fit in one expression.
template <class T>
T* Named(T* widget, const QString& name, int index) {
    widget->setObjectName(QStringLiteral("%1(%2)").arg(name).arg(index));
    return widget;
}

// Black list with green 12-point text, used for the list of all probes and for each panel's chosen
// probes.
QListWidget* ProbeList(QWidget* form, int index) {
    auto* list = Named(new QListWidget(form), QStringLiteral("List1"), index);
    QPalette p = list->palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, Qt::green);
    list->setPalette(p);
    QFont font = list->font();
    font.setPointSize(12);
    list->setFont(font);
    return list;
}

}  // namespace

PanelListsPart::PanelListsPart(QWidget* form, int top) {
    // Each y is added to top, so the whole part moves with the form's top; Label1 index 2 gets no
    // label and stays null.
    const auto label = [&](int index, const QString& text, int left, int y, int width) {
        Label1[size_t(index)] = Named(new QLabel(text, form), QStringLiteral("Label1"), index);
        Label1[size_t(index)]->setGeometry(Rect(left, top + y, width, 285));
    };
    label(3, QStringLiteral("Název panelu"), 240, 240, 1815);
    label(0, QStringLiteral("Adresa :"), 240, 600, 1815);
    label(1, QStringLiteral("Port :"), 4920, 240, 480);
    label(4, QStringLiteral("Seznam sond"), 240, 1080, 2415);
    label(5, QStringLiteral("Vybrané sondy"), 5280, 1080, 2415);
    // One set per panel index, all at the same places; indices 0 of Text1, Text2 and Combo1 stay
    // null.
    for (int n = 1; n <= 4; ++n) {
        Text1[size_t(n)] = Named(new QLineEdit(form), QStringLiteral("Text1"), n);
        Text1[size_t(n)]->setGeometry(Rect(2160, top + 240, 2535, 315));
        Text2[size_t(n)] = Named(new QLineEdit(form), QStringLiteral("Text2"), n);
        Text2[size_t(n)]->setGeometry(Rect(2160, top + 600, 1215, 315));
        Combo1[size_t(n)] = Named(new QComboBox(form), QStringLiteral("Combo1"), n);
        Combo1[size_t(n)]->setEditable(true);
        Combo1[size_t(n)]->setGeometry(Rect(5400, top + 220, 3495, 345));
        List1[size_t(n)] = ProbeList(form, n);
        List1[size_t(n)]->setGeometry(Rect(5280, top + 1440, 3615, 3735));
    }
    List1[0] = ProbeList(form, 0);
    List1[0]->setGeometry(Rect(240, top + 1440, 3735, 3735));
    List1[0]->setToolTip(QStringLiteral("seznam všech sond"));
    // Add all, add one, remove one, clear: arrows towards the list they fill or empty. The
    // caption stays readable behind the picture.
    struct PictureButton {
        int index;
        const char* caption;
        Qt::ArrowType direction;
        int heads;
    };
    // Buttons go top to bottom in this array's order, not by index: rows 1680, 2400, 3120 and 3840
    // twips hold indices 3, 0, 1 and 2.
    const std::array<PictureButton, 4> buttons = {{{3, ">>", Qt::RightArrow, 2},
                                                   {0, ">", Qt::RightArrow, 1},
                                                   {1, "<", Qt::LeftArrow, 1},
                                                   {2, "<<", Qt::LeftArrow, 2}}};
    int row = 1680;
    for (const PictureButton& b : buttons) {
        MyButton* button = Named(new MyButton(form), QStringLiteral("MyButton1"), b.index);
        button->setText(QString::fromLatin1(b.caption));
        button->setIcon(QIcon(ArrowPicture(b.direction, b.heads, 24)));
        button->setIconSize(QSize(24, 24));
        button->PicturePos = 4;  // the picture alone
        button->setGeometry(Rect(4200, top + row, 855, 495));
        MyButton1[size_t(b.index)] = button;
        row += 720;
    }
}

void PanelListsPart::PrepareForm(QWidget* form, const QString& name, const QString& title,
                                 int widthTwips, int heightTwips) {
    form->setObjectName(name);
    form->setWindowTitle(title);
    // Fixed in pixels, so the form cannot be resized around the part's fixed places.
    form->setFixedSize(twips::Px(widthTwips), twips::Px(heightTwips));
    form->setAutoFillBackground(true);
    QPalette white = form->palette();
    white.setColor(QPalette::Window, Qt::white);
    form->setPalette(white);
    // Centres on the primary screen's available area; with no screen the form keeps its place.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        form->move(screen->availableGeometry().center() - form->rect().center());
}

// An n outside 1..4 hides all four sets.
void PanelListsPart::ShowIndex(int n) {
    for (int i = 1; i <= 4; ++i) {
        const bool shown = i == n;
        Text1[size_t(i)]->setVisible(shown);
        Text2[size_t(i)]->setVisible(shown);
        Combo1[size_t(i)]->setVisible(shown);
        List1[size_t(i)]->setVisible(shown);
    }
}

// A select outside 0..count-1, the default -1 included, is ignored.
void PanelListsPart::Fill(QListWidget* list, const QStringList& entries, int select) {
    list->clear();
    list->addItems(entries);
    if (select >= 0 && select < list->count()) list->setCurrentRow(select);
}

// Item texts in list order, the same order Fill takes.
QStringList PanelListsPart::Entries(const QListWidget* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) entries << list->item(i)->text();
    return entries;
}
