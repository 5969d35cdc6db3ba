#pragma once
#include <QString>
#include <QUrl>

// The maker's web site, its e-mail addresses and the program's manual.
//
// The site and the addresses are configuration values of the installation
// key ("MakerSite", "InfoAddress", "SupportAddress"). Where no real site
// exists the site is the installed manual's folder, which holds a page for
// each address the program opens (the home page, news, contact, skins).
namespace MakerSite {

enum class Page { Home, News, Contact, Skins };

// "MakerSite"; when missing or empty, the file URL of the manual's folder.
QString Address();
// The page on the site. Home is the bare site address, except on a site
// that is a local folder, where it is the folder's "index.html".
QUrl PageUrl(Page page);

// The address the About window shows, and the one its mail link writes to.
QString InfoAddress();
QString SupportAddress();
// "mailto: " followed by the support address.
QUrl SupportMail();

// The installed manual: "help/index.html" in the installation folder
// ("directory"); with "directory" missing, "/help/index.html".
QString HelpFile();

}  // namespace MakerSite
