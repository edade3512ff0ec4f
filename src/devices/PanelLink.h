#pragma once
#include <QByteArray>
#include <QString>

class Station;
struct PanelRecord;

// Points the next transaction at a panel's link: link and port from its connection text
// ("127.0.0.2:10001", "RS485:3"); a text without ":" gives no link and port 0, which no
// transaction can reach. The folder argument is slot 1's configuration text.
void SelectPanelLink(Station& station, const PanelRecord& panel);

// A panel request to DeviceState::PanelAddress over the selected link: Answer goes in as the
// parameter and comes back as the transaction left it.
void PanelRequest(Station& station, const char* command, QByteArray& answer,
                  const QString& statusText);
