/*
 * Builds the refusal sentence for a text that code page 1250 cannot hold. Each function asks
 * cp1250::Unencodable for what would be lost and returns an empty string when nothing would be, so
 * an empty result means the text may be stored. Otherwise Refusal joins the subject, the lost
 * characters, the file's name and the advice into one message.
 */
#include "common/UnstorableText.h"
#include "common/Cp1250.h"

namespace unstorabletext {

namespace {

QString Refusal(const QString& subject, const QString& lost, const QString& file,
                const QString& instead) {
    // The subject already ends in a space, so the lost characters follow it directly and the comma
    // comes right after them.
    return subject + lost + QStringLiteral(", které soubor ") + file +
           QStringLiteral(" nemůže uložit. ") + instead;
}

}  // namespace

QString FolderRefusal(const QString& folder, const QString& file) {
    const QString lost = cp1250::Unencodable(folder);
    if (lost.isEmpty()) return {};
    return Refusal(QStringLiteral("Adresář ") + folder + QStringLiteral(" má v názvu znaky "), lost,
                   file, QStringLiteral("Zvolte jiný adresář."));
}

QString TextRefusal(const QString& text, const QString& file) {
    const QString lost = cp1250::Unencodable(text);
    if (lost.isEmpty()) return {};
    return Refusal(QStringLiteral("Text ") + text + QStringLiteral(" obsahuje znaky "), lost, file,
                   QStringLiteral("Zadejte jiný text."));
}

}  // namespace unstorabletext
