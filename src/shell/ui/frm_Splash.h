#pragma once
#include <QImage>
#include <QWidget>

class QLabel;
class QTimer;

// The start-up picture: title, version and maker on the program's background, centred and
// on top. It closes itself 5 s after it appeared (F_Timer1), at the first events processed
// after that time, also while the start-up still runs. Controls are named for the
// tests that find them: lblProductName, lblVersion, lblComment, lblCompany, F_Timer1.
class frm_Splash : public QWidget {
    Q_OBJECT
public:
    explicit frm_Splash(QWidget* parent = nullptr);

    static constexpr int ShowMs = 5000;
    QTimer* F_Timer1() const { return timer_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* timer_ = nullptr;
    QImage background_;  // drawn once per size
};
