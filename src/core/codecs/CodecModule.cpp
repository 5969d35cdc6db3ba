#include "core/codecs/CodecModule.h"

#include "core/convert/AudioFileError.h"

#include <QFileInfo>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <vector>

namespace {

using Entry = const CodecModule* (*)();

// dlopen() called from here looks in the program's own run path, which the
// build points at the module's folder (see src/core/CMakeLists.txt).
const CodecModule* loadModule(std::string& error) {
    void* library = dlopen(kCodecModuleFile, RTLD_NOW | RTLD_LOCAL);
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

bool codecModuleFound() {
    // The folders dlopen() searches for a call from the program.
    void* program = dlopen(nullptr, RTLD_LAZY);
    Dl_serinfo size;
    if (!program || dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0)
        return false;
    std::vector<char> buffer(size.dls_size);
    auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
    *info = size;
    if (dlinfo(program, RTLD_DI_SERINFOSIZE, info) != 0 || dlinfo(program, RTLD_DI_SERINFO, info) != 0)
        return false;
    for (unsigned i = 0; i < info->dls_cnt; ++i)
        if (QFileInfo::exists(QString::fromLocal8Bit(info->dls_serpath[i].dls_name) + '/' + kCodecModuleFile))
            return true;
    return false;
}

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
