#include "core/startup/ComponentCheck.h"

#include "core/codecs/CodecModule.h"
#include "core/files/AppPaths.h"

#include <QFile>
#include <alsa/asoundlib.h>
#include <cdio/cdio.h>
#include <lame/lame.h>
#include <vorbis/vorbisenc.h>
#include <functional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Disc images are always readable when libcdio is; drives need its Linux driver.
bool cdAccessUsable() { return cdio_have_driver(DRIVER_BINCUE) && cdio_have_driver(DRIVER_LINUX); }

bool mp3EncoderUsable() {
    lame_global_flags* lame = lame_init();
    if (!lame)
        return false;
    lame_close(lame);
    return true;
}

bool vorbisEncoderUsable() {
    vorbis_info info;
    vorbis_info_init(&info);
    const bool usable = vorbis_encode_init_vbr(&info, 2, 44100, 0.4f) == 0;
    vorbis_info_clear(&info);
    return usable;
}

// The WMA encoder and the audio file component live in the codec module,
// which is loaded when first used: here it is only looked for, so that the
// start does not pay for loading FFmpeg.
bool wmaEncoderUsable() { return codecModuleFound(); }

bool audioFileCodecsUsable() { return codecModuleFound(); }

// The CDDB client is the program's own; what it needs from the system is a
// network socket.
bool cddbUsable() {
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    ::close(probe);
    return true;
}

bool mixerUsable() {
    snd_mixer_t* mixer = nullptr;
    if (snd_mixer_open(&mixer, 0) != 0)
        return false;
    snd_mixer_close(mixer);
    return true;
}

bool skinEngineUsable() {
    QFile skin(AppPaths::findDataFile(QStringLiteral("skins/default.skn")));
    return skin.open(QIODevice::ReadOnly);
}

struct Check {
    const char* component;
    std::function<bool()> usable;
};

}  // namespace

std::vector<ComponentStatus> CheckComponents() {
    const Check checks[] = {
        {"audio files", audioFileCodecsUsable},
        {"skin engine", skinEngineUsable},
        {"CDDB", cddbUsable},
        {"CD access", cdAccessUsable},
        {"MP3 encoder", mp3EncoderUsable},
        {"WMA encoder", wmaEncoderUsable},
        {"Ogg Vorbis encoder", vorbisEncoderUsable},
        {"mixer", mixerUsable},
    };
    std::vector<ComponentStatus> statuses;
    for (const Check& check : checks)
        statuses.push_back({QString::fromLatin1(check.component), check.usable()});
    return statuses;
}
