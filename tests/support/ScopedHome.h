#pragma once
// Gives the test process another home folder for the helper's lifetime,
// without a config folder of its own, so the user's folders (the music
// folder ~/Music) lie in that home. Restores both afterwards.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace TestSupport {

class ScopedHome {
public:
    explicit ScopedHome(const QString& home)
        : savedHome_(qgetenv("HOME")), savedConfig_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("HOME", home.toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
    }
    ~ScopedHome() {
        qputenv("HOME", savedHome_);
        if (savedConfig_.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedConfig_);
    }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    QByteArray savedHome_;
    QByteArray savedConfig_;
};

}  // namespace TestSupport
