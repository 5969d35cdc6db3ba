#include "core/codecs/CodecModule.h"

#include "core/convert/AudioFileError.h"

#include <dlfcn.h>
#include <string>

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
