#pragma once
#include "archive/ui/PrinterChoice.h"

// The printers the system knows (CUPS) and Qt's print dialog (objectName "PrintDialog").
class SystemPrinterChoice final : public PrinterChoice {
public:
    bool HasPrinter() const override;
    bool Choose(QPrinter& printer, QWidget* parent) override;
};
