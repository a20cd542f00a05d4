/*
 * Looks up fonts, vector icons and pictures for the editor's controls. Whether Stylesheet.h can be
 * found at compile time decides between the embedded resources and built-in substitutes. Both
 * drawable() and image() go through findResource(), which reports a miss as null, so a missing
 * resource gives an empty result rather than a failure.
 */
#include "EmbeddedArt.h"

#if __has_include("Stylesheet.h")
 #include "Stylesheet.h"
 #define EMBERWICK_HAS_BINARY_DATA 1
#else
 #define EMBERWICK_HAS_BINARY_DATA 0
#endif

#include <cstring>

namespace
{
// Plain white stand-ins for the small icons, used when the build carries no embedded data.
struct FallbackIcon
{
    const char* name;
    const char* svg;
};

const FallbackIcon fallbackIcons[] = {
    { "arrow_left_icon_svg",
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="10"><path d="M8 0 L0 5 L8 10 Z" fill="#ffffff"/></svg>)" },
    { "arrow_right_icon_svg",
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="10"><path d="M0 0 L8 5 L0 10 Z" fill="#ffffff"/></svg>)" },
    { "arrow_down_icon_svg",
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="8"><path d="M0 0 L10 0 L5 8 Z" fill="#ffffff"/></svg>)" },
    { "reset_icon_svg",
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="9" height="11"><path d="M4.5 2 A3.5 3.5 0 1 1 1 5.5 L2 5.5 A2.5 2.5 0 1 0 4.5 3 L4.5 4.5 L2 2.5 L4.5 0.5 Z" fill="#ffffff"/></svg>)" },
};

const char* findResource (const char* name, int& size)
{
#if EMBERWICK_HAS_BINARY_DATA
    if (const auto* data = BinaryData::getNamedResource (name, size))
        return data;
#endif
    // Reached without embedded data, but also when the embedded data has no resource of this name.
    for (const auto& icon : fallbackIcons)
        if (std::strcmp (icon.name, name) == 0)
        {
            // strlen leaves out the terminating null, so the size covers the SVG text alone.
            size = (int) std::strlen (icon.svg);
            return icon.svg;
        }

    size = 0;
    return nullptr;
}
} // namespace

namespace EmbeddedArt
{
juce::Font abeeZee (float pointHeight)
{
#if EMBERWICK_HAS_BINARY_DATA
    return Stylesheet::ABeeZeeRegular.withPointHeight (pointHeight);
#else
    return juce::Font().withPointHeight (pointHeight);
#endif
}

juce::Font runic (float height)
{
#if EMBERWICK_HAS_BINARY_DATA
    return Stylesheet::RunicRegular.withHeight (height);
#else
    return juce::Font (height, juce::Font::bold);
#endif
}

std::unique_ptr<juce::Drawable> drawable (const char* resourceName)
{
    int size = 0;
    if (const auto* data = findResource (resourceName, size))
        return juce::Drawable::createFromImageData (data, (size_t) size);
    return {};
}

juce::Image image (const char* resourceName)
{
    int size = 0;
    // The cache identifies a picture by the address of its data, so the bytes must stay in place
    // unchanged, as static arrays do.
    if (const auto* data = findResource (resourceName, size))
        return juce::ImageCache::getFromMemory (data, size);
    return {};
}
} // namespace EmbeddedArt
