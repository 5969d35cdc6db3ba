#pragma once
#include "core/help/MakerSite.h"

class MessageBoxes;
class QWidget;

// The Help menu's commands and the web links, opened with the desktop's
// "open" (QDesktopServices): the browser, the mail program or the help
// viewer runs on its own, given the address as one argument, and nothing
// waits for it.

// Opens one page of the maker's site. A page that cannot be opened is not
// reported.
void openMakerPage(MakerSite::Page page);

// Opens the installed manual in the desktop's viewer. A manual that is not
// there, or a viewer that cannot be started, is reported in a message box
// naming the file; the program goes on.
void openHelpFile(QWidget* owner, MessageBoxes& messages);
