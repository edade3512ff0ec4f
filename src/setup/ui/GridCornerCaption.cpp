/*
 * Draws the model's cell (0, 0) into a QTableView's corner button through an event filter. The
 * constructor finds the corner, installs the filter and repaints the corner on header, data and
 * model-reset changes. Without a corner, or without a model when it is constructed, nothing is
 * connected.
 */
#include "setup/ui/GridCornerCaption.h"
#include <QAbstractButton>
#include <QEvent>
#include <QHeaderView>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <QTableView>

GridCornerCaption::GridCornerCaption(QTableView* view) : QObject(view), view_(view), corner_(CornerOf(view)) {
    if (!corner_) return;
    corner_->installEventFilter(this);
    const auto repaint = [this] {
        if (corner_) corner_->update();
    };
    QAbstractItemModel* model = view->model();
    if (!model) return;
    connect(model, &QAbstractItemModel::headerDataChanged, this, repaint);
    connect(model, &QAbstractItemModel::dataChanged, this, repaint);
    connect(model, &QAbstractItemModel::modelReset, this, repaint);
}

QAbstractButton* GridCornerCaption::CornerOf(const QTableView* view) {
    return view->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
}

QString GridCornerCaption::Text() const {
    const QAbstractItemModel* model = view_ ? view_->model() : nullptr;
    // An empty model gives an empty caption, not an invalid index.
    if (!model || model->rowCount() == 0 || model->columnCount() == 0) return {};
    return model->index(0, 0).data(Qt::DisplayRole).toString();
}

bool GridCornerCaption::eventFilter(QObject* watched, QEvent* event) {
    // Other objects and events go to the default handling.
    if (watched != corner_ || event->type() != QEvent::Paint) return QObject::eventFilter(watched, event);
    QStyleOptionHeader option;
    option.initFrom(corner_);
    option.rect = corner_->rect();
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.text = Text();
    option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.state |= QStyle::State_Raised;
    // Focus is cleared so that the corner never draws a focus frame.
    option.state &= ~QStyle::State_HasFocus;
    QStylePainter painter(corner_);
    // The horizontal header's font keeps the corner text matching the column captions.
    painter.setFont(view_ ? view_->horizontalHeader()->font() : corner_->font());
    option.fontMetrics = painter.fontMetrics();
    painter.drawControl(QStyle::CE_Header, option);
    // Returning true stops the button's own painting from drawing over the caption.
    return true;
}
