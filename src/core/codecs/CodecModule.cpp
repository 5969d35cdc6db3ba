#include "core/codecs/CodecModule.h"

#include "core/convert/AudioFileError.h"

#include <QFileInfo>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <vector>

namespace {

using Entry = const CodecModule* (*)();

// The module's file in the folders dlopen() searches for a call from the
// program: its run path, which the build points at the module's folder (see
// src/core/CMakeLists.txt), then the system's. "" when it is in none. The
// module is then opened by this full path, which holds even where a
// sanitizer's dlopen() stands between the program and the loader.
std::string modulePath() {
    void* program = dlopen(nullptr, RTLD_LAZY);
    Dl_serinfo size;
    if (!program || dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0)
        return {};
    std::vector<char> buffer(size.dls_size);
    auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
    *info = size;
    if (dlinfo(program, RTLD_DI_SERINFOSIZE, info) != 0 || dlinfo(program, RTLD_DI_SERINFO, info) != 0)
        return {};
    for (unsigned i = 0; i < info->dls_cnt; ++i) {
        const std::string path = std::string(info->dls_serpath[i].dls_name) + '/' + kCodecModuleFile;
        if (QFileInfo::exists(QString::fromLocal8Bit(path.c_str())))
            return path;
    }
    return {};
}

const CodecModule* loadModule(std::string& error) {
    const std::string path = modulePath();
    if (path.empty()) {
        error = std::string(kCodecModuleFile) + " is in none of the program's library folders";
        return nullptr;
    }
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        error = dlerror();
        return nullptr;
    }
    // The module stays loaded to the end: its objects may live that long.
    const auto entry = reinterpret_cast<Entry>(dlsym(library, kCodecModuleEntry));
    if (!entry) {
        error = dlerror();
        return nullptr;
    }
    return entry();
}

}  // namespace

bool codecModuleFound() { return !modulePath().empty(); }

const CodecModule& codecModule() {
    static std::string error;
    static const CodecModule* const module = loadModule(error);
    if (!module)
        throw CodecModuleMissing("the codec module cannot be loaded: " + error);
    return *module;
}

const CodecModule& codecModuleFor(int code) {
    try {
        return codecModule();
    } catch (const CodecModuleMissing& missing) {
        throw AudioFileFailure{code, QString::fromStdString(missing.what())};
    }
}
