#pragma once
#include <QObject>
#include <array>

// The write-status window's content while one GM probe is written: five rows (limits 1 to 3,
// normal and alarm record period), each unmarked (both marks showing, the window's initial
// look), failed (the cross) or written (the check mark). The window exists while the model
// is open.
class ProbeWriteStatus : public QObject {
    Q_OBJECT
public:
    enum class Mark { Unmarked, Failed, Written };
    static constexpr int RowCount = 5;

    bool IsOpen() const { return open_; }
    Mark MarkOf(int row) const { return row >= 0 && row < RowCount ? marks_[size_t(row)] : Mark::Unmarked; }

    void Open();
    void SetMark(int row, bool written);
    void Close();

signals:
    void opened();
    void markChanged(int row);
    void closed();

private:
    std::array<Mark, RowCount> marks_{};
    bool open_ = false;
};
