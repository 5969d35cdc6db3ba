// The Help menu's commands, the web links and the About window.
#include "core/help/MakerSite.h"
#include "core/settings/Installation.h"
#include "gui/main/frmAbout.h"
#include "gui/main/frmMain.h"
#include "support/DiscTestSupport.h"
#include "support/FakeCdEngine.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessageBoxes.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QUrl>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using MakerSite::Page;

// Takes the place of the desktop's "open" for the schemes the program
// opens, and records each address in the order it was asked to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls() {
        for (const QString& scheme : schemes())
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~OpenedUrls() override {
        for (const QString& scheme : schemes())
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }

private:
    static QStringList schemes() { return {"file", "http", "https", "mailto"}; }
};

// Moves the mouse over a point of a widget, through its window as the
// window system would.
void moveMouse(QWidget* widget, QPoint point) {
    QWidget* window = widget->window();
    QTest::mouseMove(window->windowHandle(), widget->mapTo(window, point));
}

class HelpAndLinks : public ::testing::Test {
protected:
    void install(const std::vector<Installation::MachineValue>& values = {}) {
        ASSERT_TRUE(Installation::WriteMachineStore(QDir(folders.installDir()).filePath("machine.sqlite"),
                                                    folders.installDir(), "/usr/bin", values));
    }
    void writeManual() {
        ASSERT_TRUE(QDir(folders.installDir()).mkpath("help"));
        QFile page(QDir(folders.installDir()).filePath("help/index.html"));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<!DOCTYPE html><title>Sonvale Help</title>");
    }
    QUrl installed(const QString& page) const {
        return QUrl::fromLocalFile(QDir(folders.installDir()).filePath("help/" + page));
    }
    frmAbout* openAbout() {
        window.mnuHelpAbout->trigger();
        auto* about = window.findChild<frmAbout*>();
        if (about && QTest::qWaitForWindowExposed(about))
            return about;
        return nullptr;
    }

    TestSupport::TempDataFolders folders;
    OpenedUrls opened;
    FakeCdEngine engine;
    RecordingMessageBoxes messages;
    frmMain window{engine, messages};
};

TEST_F(HelpAndLinks, TheHelpCommandOpensTheInstalledManual) {
    install();
    writeManual();
    window.mnuhelp2->trigger();
    EXPECT_EQ(opened.urls, QList<QUrl>{installed("index.html")});
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(HelpAndLinks, AManualThatIsNotThereIsReportedAndNothingOpens) {
    struct Case {
        const char* name;
        bool installed;  // the store names the installation folder
        QString expectedPath;
    };
    const Case cases[] = {
        {"directory missing", false, "/help/index.html"},
        {"manual missing", true, QDir(folders.installDir()).filePath("help/index.html")},
    };
    for (const Case& c : cases) {
        if (c.installed)
            install();
        messages.shown.clear();
        window.mnuhelp2->trigger();
        EXPECT_TRUE(opened.urls.isEmpty()) << c.name;
        ASSERT_EQ(messages.shown.size(), 1) << c.name;
        EXPECT_EQ(messages.shown[0].icon, RecordingMessageBoxes::Icon::Warning) << c.name;
        EXPECT_TRUE(messages.shown[0].text.contains(c.expectedPath)) << messages.shown[0].text.toStdString();
    }
}

TEST_F(HelpAndLinks, EachLinkOpensOnePageInTheOrderOfTheClicks) {
    install();
    for (QAction* link : {window.mnuupdate, window.mnuhome, window.mnumoreskin, window.mnucontact, window.mnuupdate})
        link->trigger();
    EXPECT_EQ(opened.urls, (QList<QUrl>{installed("news.htm"), installed("index.html"), installed("skins.htm"),
                                        installed("contact.htm"), installed("news.htm")}));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(HelpAndLinks, TheLinksFollowTheConfiguredSite) {
    install({{"MakerSite", "https://sonvale.example.org"}});
    for (QAction* link : {window.mnuhome, window.mnucontact, window.mnumoreskin})
        link->trigger();
    EXPECT_EQ(opened.urls, (QList<QUrl>{QUrl("https://sonvale.example.org"),
                                        QUrl("https://sonvale.example.org/contact.htm"),
                                        QUrl("https://sonvale.example.org/skins.htm")}));
}

TEST_F(HelpAndLinks, TheAboutWindowShowsItsTextsAndLinks) {
    install({{"InfoAddress", "hello@example.org"}});
    window.show();
    frmAbout* about = openAbout();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About..."));
    EXPECT_FALSE(about->isModal());
    EXPECT_EQ(about->parentWidget(), &window);
    EXPECT_FALSE(about->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(about->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(about->minimumSize(), about->maximumSize()) << "a fixed border";

    EXPECT_EQ(about->lbAppTitle->text(), QStringLiteral("Sonvale and Vudazo"));
    EXPECT_TRUE(about->lbAppTitle->font().bold());
    EXPECT_DOUBLE_EQ(about->lbAppTitle->font().pointSizeF(), 9.75);
    EXPECT_EQ(about->lbAppVersion->text(), QStringLiteral("Version: 3.5.9"));
    EXPECT_FALSE(about->lbCopyright->text().isEmpty());
    EXPECT_EQ(about->Label9->text(), QStringLiteral("hello@example.org"));
    EXPECT_EQ(about->lbAInfo->text(), MakerSite::Address());
    for (QLabel* link : {about->Label9, about->lbAInfo}) {
        EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
        EXPECT_FALSE(link->font().bold());
        EXPECT_TRUE(about->Frame1->isAncestorOf(link));
    }
    EXPECT_LT(about->imgLogo->geometry().right(), about->Frame1->geometry().left()) << "the picture on the left";
    EXPECT_FALSE(about->imgLogo->pixmap().isNull());

    window.mnuHelpAbout->trigger();
    EXPECT_EQ(window.findChildren<frmAbout*>().size(), 1) << "About again shows the same window";
}

TEST_F(HelpAndLinks, TheMouseOverALinkMakesItBoldAndOverTheFrameMakesBothNormal) {
    install();
    window.show();
    frmAbout* about = openAbout();
    ASSERT_NE(about, nullptr);
    const QPoint frameOnly(3, 3);
    ASSERT_EQ(about->Frame1->childAt(frameOnly), nullptr);
    auto bold = [&] { return std::pair(about->Label9->font().bold(), about->lbAInfo->font().bold()); };

    moveMouse(about->Label9, about->Label9->rect().center());
    EXPECT_EQ(bold(), std::pair(true, false));
    moveMouse(about->Frame1, frameOnly);
    EXPECT_EQ(bold(), std::pair(false, false)) << "e-mail label, then the frame";

    moveMouse(about->lbAInfo, about->lbAInfo->rect().center());
    EXPECT_EQ(bold(), std::pair(false, true));
    moveMouse(about->Label9, about->Label9->rect().center());
    EXPECT_EQ(bold(), std::pair(true, true)) << "only the frame makes a label normal";
    moveMouse(about->Frame1, frameOnly);
    EXPECT_EQ(bold(), std::pair(false, false));
}

TEST_F(HelpAndLinks, TheAboutLinksOpenTheHomePageAndAMailToSupport) {
    install({{"InfoAddress", "hello@example.org"}, {"SupportAddress", "help@example.org"}});
    window.show();
    frmAbout* about = openAbout();
    ASSERT_NE(about, nullptr);
    QTest::mouseClick(about->lbAInfo, Qt::LeftButton);
    QTest::mouseClick(about->Label9, Qt::LeftButton);
    QTest::mouseClick(about->lbAppTitle, Qt::LeftButton);
    ASSERT_EQ(opened.urls.size(), 2);
    EXPECT_EQ(opened.urls[0], installed("index.html"));
    EXPECT_EQ(opened.urls[1].toString(), QStringLiteral("mailto: help@example.org"));
}

TEST_F(HelpAndLinks, ClosingTheAboutWindowUnloadsIt) {
    install();
    window.show();
    QPointer<frmAbout> about = openAbout();
    ASSERT_TRUE(about);
    moveMouse(about->Label9, about->Label9->rect().center());
    ASSERT_TRUE(about->Label9->font().bold());
    about->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(about.isNull());

    frmAbout* again = openAbout();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->Label9->font().bold());
}

}  // namespace

#include "HelpTest.moc"
