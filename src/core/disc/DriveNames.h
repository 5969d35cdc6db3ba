#pragma once
#include <QStringList>

class ZARivizoX;

// The engine's drives as the drive list names them, in the engine's order:
// "A: vendor model" (DriveInfoA ": " DriveInfoB " " DriveInfoC).
QStringList DriveNames(ZARivizoX& engine);
