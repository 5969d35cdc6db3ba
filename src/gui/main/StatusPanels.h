#pragma once
#include <QString>

// The main window's status bar as its panels use it. The status panels are
// numbered 1 to 4: the drive state, the playing track or the job's elapsed
// time, the playing time or the job's state, the progress of the track being
// extracted. Two of their texts are also the window's state: panel 1 reads
// PlayingStatus while the disc plays, panel 3 reads RippingStatus while a job
// runs.
class StatusPanels {
public:
    static inline const QString PlayingStatus = QStringLiteral("Playing...");
    static inline const QString RippingStatus = QStringLiteral("Ripping...");

    virtual ~StatusPanels() = default;
    virtual QString StatusPanelText(int panel) const = 0;
    virtual void SetStatusPanelText(int panel, const QString& text) = 0;
};
