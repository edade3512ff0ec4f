#pragma once

class QPrinter;
class QWidget;

// Where the archive chart is printed: whether the station has a printer at all, and the
// operator's choice in the print dialog. The program asks the system and the operator;
// tests answer without a modal window.
class PrinterChoice {
public:
    virtual ~PrinterChoice() = default;
    // False on a station without any printer set up.
    virtual bool HasPrinter() const = 0;
    // The print dialog for printer, modal over parent; true when the operator prints.
    virtual bool Choose(QPrinter& printer, QWidget* parent) = 0;
};
