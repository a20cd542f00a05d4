#pragma once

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

private:
    juce::Typeface& face() const
    {
        std::call_once (created, [this] { parsed = juce::Typeface::createSystemTypefaceFor (data, (size_t) size); });
        return *parsed;
    }

    const char* data;
    int size;
    mutable std::once_flag created;
    mutable juce::Typeface::Ptr parsed;
};

// A font made from an embedded font file, carrying the family and style of that file.
inline juce::Font makeEmbeddedFont (const char* data, int size, const char* family, const char* style)
{
    return juce::Font (juce::Typeface::Ptr (new EmbeddedTypeface (data, size, family, style)));
}
} // namespace ondrix
