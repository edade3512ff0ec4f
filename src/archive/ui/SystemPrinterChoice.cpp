/*
 * Answers PrinterChoice from Qt's list of system printers and a modal QPrintDialog, which writes
 * the operator's choice into the given printer.
 */
#include "archive/ui/SystemPrinterChoice.h"
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

bool SystemPrinterChoice::HasPrinter() const { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

bool SystemPrinterChoice::Choose(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    return dialog.exec() == QDialog::Accepted;
}
