#pragma once
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>

// What logic shows in the main window: the status-bar panels and the warning banner.
// The main window renders it; logic never touches the widgets.
class StatusModel : public QObject {
    Q_OBJECT
public:
    static constexpr int PanelCount = 7;  // panels 1 to 7

    explicit StatusModel(QObject* parent = nullptr);

    // Shows the text in the warning banner for the given seconds (at most 65.535); a later
    // call replaces the text and its time counts from that call.
    void ShowWarning(const QString& text, double seconds);
    void HideWarning();
    bool WarningVisible() const { return warningVisible_; }
    QString WarningText() const { return warningText_; }
    int WarningIntervalMs() const { return warningTimer_.interval(); }

    void SetPanelText(int panel, const QString& text);
    void SetPanelVisible(int panel, bool visible);
    QString PanelText(int panel) const;
    bool PanelVisible(int panel) const;

    // The most recent texts shown in the banner, for logs and tests.
    static constexpr qsizetype HistoryLength = 200;
    const QStringList& WarningHistory() const { return history_; }

signals:
    void warningChanged();
    void panelChanged(int panel);

private:
    QTimer warningTimer_;
    bool warningVisible_ = false;
    QString warningText_;
    QStringList history_;
    std::array<QString, PanelCount + 1> panelText_{};
    std::array<bool, PanelCount + 1> panelVisible_{};
};
