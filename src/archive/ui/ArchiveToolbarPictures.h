#pragma once
#include <QIcon>
#include <QString>

// The pictures of the archive chart's toolbar buttons ("UP", "DOWN", "LOG", "CLIP", "PIC",
// "PRINT"), drawn here at 16 x 16 pixels; a null icon for any other key.
QIcon ArchiveToolbarPicture(const QString& key);
