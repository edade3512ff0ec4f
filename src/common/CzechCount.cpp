/*
 * Chooses the noun form from the count alone: 1 takes `one`, 2 to 4 take `few`, and every other
 * count, zero and negatives included, takes `many`.
 */
#include "common/CzechCount.h"

namespace czech {

QString NounFor(qint64 count, const NounForms& forms) {
    if (count == 1) return QString::fromUtf8(forms.one);
    if (count >= 2 && count <= 4) return QString::fromUtf8(forms.few);
    return QString::fromUtf8(forms.many);
}

QString Counted(qint64 count, const NounForms& forms) {
    return QString::number(count) + QLatin1Char(' ') + NounFor(count, forms);
}

}  // namespace czech
