// Feeds arbitrary text to the skin file reader: it reads a skin or says why
// not, and a skin it reads keeps its shape and stays in range when its hue
// turns.
#include "core/skin/SkinFile.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool inRange(const SkinColor& color) {
    const auto channel = [](int value) { return value >= 0 && value <= 255; };
    return channel(color.red) && channel(color.green) && channel(color.blue);
}

int colourCount(SkinData skin) {
    int count = 0;
    skin.ForEachColor([&count](SkinColor& color) {
        if (!inRange(color))
            std::abort();
        ++count;
    });
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const SkinReadResult result = SkinFile::Parse(text, QStringLiteral("/skins"));
    if (!result.skin) {
        if (result.error.isEmpty())
            std::abort();
        return 0;
    }
    const SkinData& skin = *result.skin;
    if (skin.name.isEmpty() || !(skin.WithHue(0) == skin))
        std::abort();
    const SkinData turned = skin.WithHue(static_cast<int>(size * 37 % 720) - 360);
    if (colourCount(turned) != colourCount(skin) || turned.controls.size() != skin.controls.size())
        std::abort();
    return 0;
}
