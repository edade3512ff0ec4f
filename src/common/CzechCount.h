#pragma once
#include <QString>

// Counts put before a noun on the screen or in a file: the noun takes the form the count
// asks for ("1 bajt", "2 bajty", "5 bajtů", "0 bajtů", "21 bajtů").
namespace czech {

// The three forms of a noun after a count, in the case the sentence needs: after 1, after 2
// to 4, and after any other count.
struct NounForms {
    const char* one;
    const char* few;
    const char* many;
};

// The form of the noun that agrees with the count.
QString NounFor(qint64 count, const NounForms& forms);
// The count, a blank and the noun that agrees with it: "3 bajty".
QString Counted(qint64 count, const NounForms& forms);

// Nouns the station counts in several texts.
inline constexpr NounForms Bytes{"bajt", "bajty", "bajtů"};             // odpověď má 2 bajty
inline constexpr NounForms BytesLocative{"bajtu", "bajtech", "bajtech"};  // data o 2 bajtech
inline constexpr NounForms OfRecords{"záznamu", "záznamů", "záznamů"};    // 3 z 1 záznamu
inline constexpr NounForms OfFiles{"souboru", "souborů", "souborů"};      // 3 z 1 souboru
inline constexpr NounForms Rows{"řádek", "řádky", "řádků"};               // 2 řádky

}  // namespace czech
