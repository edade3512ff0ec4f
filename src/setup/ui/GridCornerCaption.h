#pragma once
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QTableView;

// The corner cell of a grid whose row 0 and column 0 are its headers: it shows the model's
// cell (0, 0), drawn as a header section, and follows it when it changes. The view's own
// corner draws no text at all.
class GridCornerCaption : public QObject {
    Q_OBJECT
public:
    explicit GridCornerCaption(QTableView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The view's corner cell: the only button the view itself holds.
    static QAbstractButton* CornerOf(const QTableView* view);
    QString Text() const;

    QPointer<QTableView> view_;
    QPointer<QAbstractButton> corner_;
};
