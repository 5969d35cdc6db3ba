#include "core/help/MakerSite.h"

#include "core/settings/Registry.h"

namespace MakerSite {

namespace {

QString installationText(const QString& name) {
    return SettingsStore::ReadText(HKEY_LOCAL_MACHINE, InstallationKey, name).value_or(QString());
}

QString configured(const QString& name, const QString& fallback) {
    const QString value = installationText(name).trimmed();
    return value.isEmpty() ? fallback : value;
}

QString helpFolder() { return installationText(QStringLiteral("directory")) + QStringLiteral("/help"); }

QString pageName(Page page) {
    switch (page) {
    case Page::Home:
        return QStringLiteral("index.html");
    case Page::News:
        return QStringLiteral("news.htm");
    case Page::Contact:
        return QStringLiteral("contact.htm");
    case Page::Skins:
        return QStringLiteral("skins.htm");
    }
    return QString();
}

}  // namespace

QString Address() {
    return configured(QStringLiteral("MakerSite"), QUrl::fromLocalFile(helpFolder()).toString());
}

QUrl PageUrl(Page page) {
    QString site = Address();
    const QUrl siteUrl(site);
    if (page == Page::Home && !siteUrl.isLocalFile())
        return siteUrl;
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return QUrl(site + QLatin1Char('/') + pageName(page));
}

QString InfoAddress() { return configured(QStringLiteral("InfoAddress"), QStringLiteral("info@sonvale.invalid")); }

QString SupportAddress() {
    return configured(QStringLiteral("SupportAddress"), QStringLiteral("support@sonvale.invalid"));
}

QUrl SupportMail() { return QUrl(QStringLiteral("mailto: ") + SupportAddress()); }

QString HelpFile() { return helpFolder() + QStringLiteral("/index.html"); }

}  // namespace MakerSite
