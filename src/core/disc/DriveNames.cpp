#include "core/disc/DriveNames.h"

#include "core/disc/ZARivizoX.h"

QStringList DriveNames(ZARivizoX& engine) {
    QStringList names;
    for (int drive = 0; drive < engine.DriveCount(); ++drive)
        names << engine.DriveInfoA(drive) + QStringLiteral(": ") + engine.DriveInfoB(drive) + QStringLiteral(" ") +
                     engine.DriveInfoC(drive);
    return names;
}
