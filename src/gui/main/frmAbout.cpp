#include "gui/main/frmAbout.h"

#include "core/settings/UserStore.h"
#include "core/Version.h"
#include "core/help/MakerSite.h"
#include "core/settings/Installation.h"
#include "gui/controls/MessageBoxes.h"
#include "core/startup/StartupRules.h"
#include "gui/main/HelpCommands.h"
#include "gui/main/frmMain.h"
#include "gui/main/frmresolution.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int kPictureSize = 64;

void setBold(QLabel* label, bool bold) {
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
}

}  // namespace

frmAbout::frmAbout(ZARivizoX& engine, MessageBoxes& messages, QWidget* parent)
    : QDialog(parent), engine_(engine), messages_(messages), instance_(StartupRules::MainCaption) {
    setWindowTitle(QStringLiteral("About..."));
    connect(&quitRequests_, &QuitRequests::requested, this, &frmAbout::on_quitRequests_requested);
    // A fixed dialog border: a close button only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    setFont(font);
    buildWindow();
}

void frmAbout::buildWindow() {
    imgLogo = new QLabel(this);
    imgLogo->setPixmap(QPixmap(QStringLiteral(":/about/org.sonvale.Sonvale.png"))
                           .scaled(kPictureSize, kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    imgLogo->setAlignment(Qt::AlignTop);

    Frame1 = new QFrame(this);
    Frame1->setFrameShape(QFrame::StyledPanel);
    Frame1->setMouseTracking(true);
    Frame1->installEventFilter(this);

    lbAppTitle = new QLabel(QStringLiteral("Sonvale and Vudazo"), Frame1);
    QFont titleFont = font();
    titleFont.setPointSizeF(9.75);
    titleFont.setBold(true);
    lbAppTitle->setFont(titleFont);
    lbAppVersion = new QLabel(QStringLiteral("Version: " SONVALE_VERSION), Frame1);
    lbCopyright = new QLabel(QStringLiteral("Copyright \u00a9 2026 Ambrel. All rights reserved."), Frame1);
    Label9 = addLink(MakerSite::InfoAddress());
    lbAInfo = addLink(MakerSite::Address());

    auto* texts = new QVBoxLayout(Frame1);
    for (QLabel* label : {lbAppTitle, lbAppVersion, lbCopyright, Label9, lbAInfo})
        texts->addWidget(label);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(imgLogo, 0, Qt::AlignTop);
    layout->addWidget(Frame1, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// A link: blue text in the frame that reports the mouse moving over it and
// clicks on it to this window.
QLabel* frmAbout::addLink(const QString& text) {
    auto* link = new QLabel(text, Frame1);
    QPalette palette = link->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    link->setPalette(palette);
    link->setCursor(Qt::PointingHandCursor);
    link->setMouseTracking(true);
    link->installEventFilter(this);
    return link;
}

// The links take their own mouse moves, so the frame sees only the moves
// outside them.
bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    const bool isLink = watched == Label9 || watched == lbAInfo;
    if (event->type() == QEvent::MouseMove) {
        if (watched == Label9)
            on_Label9_mouseMoved();
        else if (watched == lbAInfo)
            on_lbAInfo_mouseMoved();
        else if (watched == Frame1)
            on_Frame1_mouseMoved();
        return isLink;
    }
    if (isLink && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        auto* link = static_cast<QLabel*>(watched);
        if (mouse->button() == Qt::LeftButton && link->rect().contains(mouse->position().toPoint())) {
            if (link == Label9)
                on_Label9_clicked();
            else
                on_lbAInfo_clicked();
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmAbout::on_Label9_clicked() { QDesktopServices::openUrl(MakerSite::SupportMail()); }
void frmAbout::on_lbAInfo_clicked() { openMakerPage(MakerSite::Page::Home); }
void frmAbout::on_Label9_mouseMoved() { setBold(Label9, true); }
void frmAbout::on_lbAInfo_mouseMoved() { setBold(lbAInfo, true); }

void frmAbout::on_Frame1_mouseMoved() {
    setBold(Label9, false);
    setBold(lbAInfo, false);
}

frmAbout::~frmAbout() = default;

// In device pixels: a screen scaled by 2 shows its 1280 pixels as 640 of
// Qt's scaled ones.
QSize frmAbout::MeasureScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize() : QSize();
}

frmAbout::StartupResult frmAbout::Form_Load(QSize screen) {
    if (!settingsUsable())
        return StartupResult::SettingsUnusable;
    components_ = CheckComponents();

    if (!StartupRules::ScreenWideEnough(screen.width())) {
        messages_.information(nullptr, QStringLiteral("Error"),
                              StartupRules::ResolutionMessage(screen.width(), screen.height()));
        resolution_ = std::make_unique<frmresolution>(messages_);
        resolution_->show();
        hide();
        return StartupResult::ResolutionOffered;
    }
    if (!StartupRules::SkinSettingsPresent()) {
        messages_.warning(nullptr, QStringLiteral("Error"), StartupRules::SkinMissingMessage);
        return StartupResult::SkinMissing;
    }
    if (!mainWindowMayOpen())
        return StartupResult::AlreadyRunning;

    hide();
    main_ = std::make_unique<frmMain>(engine_, messages_);
    main_->show();
    return StartupResult::MainWindowShown;
}

// The settings store is made ready before anything reads it. A damaged store
// is set aside and the user told once; a store that cannot be written or is
// held by another program ends the program with the reason.
bool frmAbout::settingsUsable() {
    const UserStoreCheck check = PrepareUserStore(settingsLockWait_);
    const QString message = UserStoreMessage(check);
    switch (check.outcome) {
    case UserStoreCheck::Outcome::Ready: return true;
    case UserStoreCheck::Outcome::DamagedSetAside:
        messages_.information(nullptr, StartupRules::AppTitle, message);
        return true;
    case UserStoreCheck::Outcome::FolderNotWritable:
    case UserStoreCheck::Outcome::InUse: break;
    }
    messages_.warning(nullptr, QStringLiteral("Error"), message);
    return false;
}

// A request to end the program (the session ends, Ctrl+C, the terminal
// closed) closes its windows as the user would: the main window first,
// which cancels a running job, writes the title cache and closes the
// windows opened from its menus (the File Converter's run stops as Cancel
// stops it), then whatever is still open: a message, a dialog, the
// resolution window.
void frmAbout::on_quitRequests_requested() {
    if (main_)
        main_->close();
    QApplication::closeAllWindows();
}

// One copy per user: a second one says so and ends, leaving the first alone.
bool frmAbout::mainWindowMayOpen() {
    if (instance_.acquire())
        return true;
    messages_.information(nullptr, StartupRules::AppTitle, StartupRules::AlreadyRunningMessage);
    return false;
}
