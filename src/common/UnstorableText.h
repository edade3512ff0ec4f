#pragma once
#include <QString>

// The station's files are in code page 1250: a character it has no byte for would be
// stored as "?", and what was typed would be lost without a word (a folder so stored names
// a folder that is not there from the next start). Such a text is refused before anything
// is stored, in these words.
namespace unstorabletext {

// "Adresář <folder> má v názvu znaky <characters>, které soubor <file> nemůže uložit.
// Zvolte jiný adresář."; "" when file can hold the folder's name.
QString FolderRefusal(const QString& folder, const QString& file);

// The same for a text that is no folder: "Text <text> obsahuje znaky ..."; "" when file can
// hold it.
QString TextRefusal(const QString& text, const QString& file);

}  // namespace unstorabletext
