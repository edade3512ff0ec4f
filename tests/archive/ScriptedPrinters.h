#pragma once
#include "archive/ui/PrinterChoice.h"
#include <QPrinter>
#include <QString>

// The print dialog answered by a test: a station with or without a printer, the operator
// printing or cancelling. The printer it hands over writes a PDF file.
class ScriptedPrinters final : public PrinterChoice {
public:
    explicit ScriptedPrinters(QString output) : output(std::move(output)) {}

    bool hasPrinter = true;
    bool print = true;   // the operator's answer in the dialog
    QString output;      // the file the printer writes
    int dialogs = 0;     // how often the dialog was shown

    bool HasPrinter() const override { return hasPrinter; }
    bool Choose(QPrinter& printer, QWidget*) override {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(output);
        return print;
    }
};
