#include "shell/ui/CaptionHeight.h"
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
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

int HeaderHeight(const QHeaderView& header) {
    const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    return CaptionHeight(header.font()) + 2 * margin;
}
