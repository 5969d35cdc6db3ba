// The maker's site, its pages and addresses, and the manual's file, as the
// installation's store configures them.
#include "core/help/MakerSite.h"
#include "core/settings/Installation.h"
#include "support/DiscTestSupport.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using MakerSite::Page;

class MakerSiteTest : public ::testing::Test {
protected:
    void install(const QString& directory, const std::vector<Installation::MachineValue>& values = {}) {
        ASSERT_TRUE(Installation::WriteMachineStore(QDir(folders.installDir()).filePath("machine.sqlite"),
                                                    directory, "/usr/bin", values));
    }
    TestSupport::TempDataFolders folders;
};

TEST_F(MakerSiteTest, WithoutASiteThePagesAreTheInstalledManualsPages) {
    install("/opt/sonvale/share/sonvale");
    EXPECT_EQ(MakerSite::Address(), QStringLiteral("file:///opt/sonvale/share/sonvale/help"));
    const std::pair<Page, const char*> pages[] = {
        {Page::Home, "file:///opt/sonvale/share/sonvale/help/index.html"},
        {Page::News, "file:///opt/sonvale/share/sonvale/help/news.htm"},
        {Page::Contact, "file:///opt/sonvale/share/sonvale/help/contact.htm"},
        {Page::Skins, "file:///opt/sonvale/share/sonvale/help/skins.htm"},
    };
    for (const auto& [page, url] : pages)
        EXPECT_EQ(MakerSite::PageUrl(page), QUrl(QString::fromLatin1(url)));
}

TEST_F(MakerSiteTest, AConfiguredSiteGivesItsBareAddressAsHomeAndItsPages) {
    for (const char* site : {"https://sonvale.example.org", "https://sonvale.example.org/"}) {
        install("/usr/share/sonvale", {{"MakerSite", QString::fromLatin1(site)}});
        EXPECT_EQ(MakerSite::Address(), QString::fromLatin1(site));
        EXPECT_EQ(MakerSite::PageUrl(Page::Home), QUrl(QString::fromLatin1(site)));
        EXPECT_EQ(MakerSite::PageUrl(Page::News), QUrl("https://sonvale.example.org/news.htm")) << site;
        EXPECT_EQ(MakerSite::PageUrl(Page::Contact), QUrl("https://sonvale.example.org/contact.htm")) << site;
        EXPECT_EQ(MakerSite::PageUrl(Page::Skins), QUrl("https://sonvale.example.org/skins.htm")) << site;
    }
}

TEST_F(MakerSiteTest, TheAddressesHaveDefaultsAndCanBeConfigured) {
    install("/usr/share/sonvale", {{"MakerSite", ""}});
    EXPECT_EQ(MakerSite::Address(), QStringLiteral("file:///usr/share/sonvale/help")) << "empty counts as missing";
    EXPECT_EQ(MakerSite::InfoAddress(), QStringLiteral("info@sonvale.invalid"));
    EXPECT_EQ(MakerSite::SupportAddress(), QStringLiteral("support@sonvale.invalid"));
    EXPECT_EQ(MakerSite::SupportMail().toString(), QStringLiteral("mailto: support@sonvale.invalid"));

    install("/usr/share/sonvale", {{"InfoAddress", "hello@example.org"}, {"SupportAddress", "help@example.org"}});
    EXPECT_EQ(MakerSite::InfoAddress(), QStringLiteral("hello@example.org"));
    EXPECT_EQ(MakerSite::SupportMail().toString(), QStringLiteral("mailto: help@example.org"));
}

TEST_F(MakerSiteTest, TheManualLiesInTheInstallationFolder) {
    install("/usr/share/sonvale");
    EXPECT_EQ(MakerSite::HelpFile(), QStringLiteral("/usr/share/sonvale/help/index.html"));
}

TEST_F(MakerSiteTest, WithoutAnInstallationFolderTheManualIsLookedForAtTheRoot) {
    EXPECT_EQ(MakerSite::HelpFile(), QStringLiteral("/help/index.html"));
    EXPECT_EQ(MakerSite::PageUrl(Page::News), QUrl("file:///help/news.htm"));
}

}  // namespace
