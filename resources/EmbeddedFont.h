#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <mutex>

namespace ondrix
{
// A typeface over an embedded font file that parses the file on first use.
//
// The fonts made from embedded files are constants built while the program or plug-in is
// loaded, and JUCE's font machinery cannot be used that early (its own statics may not be
// built yet). This typeface only records the family and style the file carries, and creates
// the real typeface from the bytes the first time a glyph or a metric is asked for.
class EmbeddedTypeface final : public juce::Typeface
{
public:
    EmbeddedTypeface (const char* fileData, int fileSize, const char* family, const char* style)
        : juce::Typeface (family, style), data (fileData), size (fileSize)
    {
    }

    float getAscent() const override { return face().getAscent(); }
    float getDescent() const override { return face().getDescent(); }
    float getHeightToPointsFactor() const override { return face().getHeightToPointsFactor(); }
    float getStringWidth (const juce::String& text) override { return face().getStringWidth (text); }

    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
    {
        face().getGlyphPositions (text, glyphs, xOffsets);
    }

    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override
    {
        return face().getOutlineForGlyph (glyphNumber, path);
    }

    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight) override
    {
        return face().getEdgeTableForGlyph (glyphNumber, transform, fontHeight);
    }

    bool isHinted() const override { return face().isHinted(); }

    ~EmbeddedTypeface() override
    {
        Releaser* pending = nullptr;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            std::swap (pending, releaser);
            if (pending != nullptr)
                pending->owner = nullptr;
        }
        delete pending;
    }

private:
    // Drops the parsed face when JUCE shuts down, so that nothing of JUCE's font machinery is
    // still held when its own statics go; a later use parses the file again.
    struct Releaser final : juce::DeletedAtShutdown
    {
        explicit Releaser (const EmbeddedTypeface* t) : owner (t) {}
        ~Releaser() override
        {
            if (owner != nullptr)
                owner->releaseParsed();
        }
        const EmbeddedTypeface* owner;
    };

    juce::Typeface& face() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (parsed == nullptr)
        {
            parsed = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
            releaser = new Releaser (this);
        }
        return *parsed;
    }

    void releaseParsed() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        parsed = nullptr;
        releaser = nullptr;
    }

    const char* data;
    int size;
    mutable std::mutex mutex;
    mutable juce::Typeface::Ptr parsed;
    mutable Releaser* releaser = nullptr;
};

// A font made from an embedded font file, carrying the family and style of that file.
inline juce::Font makeEmbeddedFont (const char* data, int size, const char* family, const char* style)
{
    return juce::Font (juce::Typeface::Ptr (new EmbeddedTypeface (data, size, family, style)));
}
} // namespace ondrix
