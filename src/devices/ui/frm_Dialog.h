#pragma once
#include "devices/RecordDownloadAsker.h"
#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;
class RecordDownloadQuestion;

// The record question: "&Ano", "&Ne" (the default) and a countdown that answers No by
// itself. Renders a RecordDownloadQuestion and forwards the buttons, the close box and the
// one-second timer to it.
class frm_Dialog : public QDialog {
    Q_OBJECT
public:
    explicit frm_Dialog(RecordDownloadQuestion& question, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;  // Esc: as "&Ne"

private:
    RecordDownloadQuestion& question_;
};

// Asks the record question in frm_Dialog, modally, centred on the screen.
class DialogRecordDownloadAsker final : public RecordDownloadAsker {
public:
    void Ask(RecordDownloadQuestion& question) override;
};
