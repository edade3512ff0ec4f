#include "shell/ui/CaptionHeight.h"
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace {
// The capitals of the station's texts whose marks stand highest.
const QString MarkedCapitals = QStringLiteral("ČĎĚŇŘŠŤŽÁÉÍÓÚÝŮ");
}  // namespace

int CaptionHeight(const QFont& font) {
    const QFontMetrics metrics(font);
    const int marksTop = -metrics.tightBoundingRect(MarkedCapitals).top();
    const int aboveAscent = std::max(0, marksTop - metrics.ascent());
    // Centred text leaves as much room below as above.
    return metrics.height() + 2 * aboveAscent;
}

int RowHeight(const QTableView& grid) { return CaptionHeight(grid.font()) + (grid.showGrid() ? 1 : 0); }

// The style's margins above and below a header's captions hold the marks that reach above
// the ascent as far as the margins go; marks that reach further take the caption's height.
int HeaderHeight(const QHeaderView& header) {
    return std::max(header.sizeHint().height(), CaptionHeight(header.font()));
}
