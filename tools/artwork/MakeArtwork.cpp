// Draws the plug-in's pictures with JUCE's software renderer and writes them as PNG files,
// together with the four reverb position pictures (SVG), into the resource folder.
//
// Usage: make_artwork <resource folder> <font folder> [preview.png]
// The font folder is the one scripts/fetch-fonts.sh fills; the logos take their lettering
// from the plug-in's own display faces.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace
{
using juce::Colour;
using juce::ColourGradient;
using juce::Graphics;
using juce::Image;
using juce::Path;
using juce::Point;
using juce::Rectangle;

// Palette: warm charcoal and smoked steel, with ember-orange and red accents.
const Colour panelTop { 0xff24201c };
const Colour panelBottom { 0xff131110 };
const Colour bandLight { 0xff65605a };
const Colour bandDark { 0xff2e2b28 };
const Colour grooveDark { 0xff070606 };
const Colour grooveLight { 0x2effe8d0 };
const Colour ember { 0xffd9692e };
const Colour lettering { 0xffcfcac4 };

// The editor is laid out in an 830 x 429 design space; the background picture is 1660 x 842.
constexpr float designWidth = 830.0f;
constexpr float designHeight = 429.0f;

// Reports one line on stdout whether or not the write worked, and returns the outcome so that main
// can add it up. The old file goes first because a FileOutputStream on an existing file starts at
// its end, which would leave the new PNG behind the old bytes.
bool writePng (const Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    const bool ok = out.openedOk() && png.writeImageToStream (image, out);
    std::printf ("%s %s (%d x %d)\n", ok ? "wrote" : "FAILED", file.getFileName().toRawUTF8(), image.getWidth(), image.getHeight());
    return ok;
}

// Software images keep the drawing in JUCE's own renderer, independent of the platform's graphics.
// The picture starts fully transparent, which addGrain relies on to tell untouched pixels from
// painted ones.
Image newImage (int w, int h) { return Image (Image::ARGB, w, h, true, juce::SoftwareImageType()); }

// Adds a little per-pixel grain (and, when brushed, horizontal streaks) to a region.
void addGrain (Image& image, Rectangle<int> area, float amount, bool brushed, juce::Random& random)
{
    Image::BitmapData data (image, Image::BitmapData::readWrite);
    // Callers may pass an area that runs past the picture: the background's lower part starts at
    // row 208 with a height of 842 and is cut to end at row 842.
    area = area.getIntersection (image.getBounds());
    std::vector<float> streak ((size_t) area.getWidth());
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        if (brushed)
        {
            // A horizontally smeared noise row: the grain of brushed steel.
            float v = 0.0f;
            for (auto& s : streak)
            {
                // Each value keeps 93% of its left neighbour and adds noise of up to 0.275 either
                // way, so brightness drifts slowly along a row. Every row starts again from 0, so
                // neighbouring rows stay unrelated and the result reads as streaks.
                v = v * 0.93f + (random.nextFloat() - 0.5f) * 0.55f;
                s = v;
            }
        }
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            auto c = data.getPixelColour (x, y);
            if (c.getAlpha() == 0)
                continue;
            // The shift is a fraction of full brightness: an amount of 0.016 gives at most 0.008,
            // about 2 of 255 levels, before the streak is added.
            float n = (random.nextFloat() - 0.5f) * amount;
            if (brushed)
                n += streak[(size_t) (x - area.getX())] * amount * 1.6f;
            // One shift serves all three channels, so the grain is grey and not coloured. Clamping
            // comes before the narrowing cast: 254 + 4 ends at 255, where an unclamped cast would
            // wrap to 2.
            const auto shift = [n] (juce::uint8 ch) { return (juce::uint8) juce::jlimit (0, 255, (int) std::lround (ch + n * 255.0f)); };
            data.setPixelColour (x, y, Colour (shift (c.getRed()), shift (c.getGreen()), shift (c.getBlue()), c.getAlpha()));
        }
    }
}

// An engraved line: a dark cut with a faint light lip below or to the right.
void drawGroove (Graphics& g, Point<float> from, Point<float> to)
{
    const bool vertical = std::abs (to.x - from.x) < std::abs (to.y - from.y);
    const Point<float> lip = vertical ? Point<float> (0.9f, 0.0f) : Point<float> (0.0f, 0.9f);
    Path cut;
    cut.startNewSubPath (from);
    cut.lineTo (to);
    // The lip goes down first and the cut covers part of it. The lip reaches from 0.4 to 1.4
    // beside the centre line and the cut hides up to 0.65, so 0.75 of light remains on one side.
    g.setColour (grooveLight);
    g.strokePath (cut, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  juce::AffineTransform::translation (lip));
    g.setColour (grooveDark.withAlpha (0.85f));
    g.strokePath (cut, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// A recess cut into the panel: dark floor, shadow along the upper edge, light along the lower.
void drawRecess (Graphics& g, const Path& shape, float depth)
{
    const auto b = shape.getBounds();
    g.setGradientFill (ColourGradient (Colour (0xff0a0908), b.getX(), b.getY(), Colour (0xff1a1714), b.getX(), b.getBottom(), false));
    g.fillPath (shape);
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (shape);
    // The shadow is cast by everything around the shape: a larger rectangle with the shape punched
    // out by even-odd filling. With the clip set to the shape, only what falls inwards shows, and
    // the downward offset makes it deepest at the top. A depth of 1.5 gives a blur of 4 and,
    // truncated, an offset of 1. The margin of 40 keeps the rectangle's own outer edges too far
    // away to matter.
    juce::DropShadow (Colour (0xff000000).withAlpha (0.9f), (int) (depth * 3.0f), { 0, (int) depth })
        .drawForPath (g, [&] {
            Path outside;
            outside.addRectangle (b.expanded (40.0f));
            outside.setUsingNonZeroWinding (false);
            outside.addPath (shape);
            return outside;
        }());
    g.setColour (Colour (0x22ffffff));
    g.strokePath (shape, juce::PathStrokeType (1.0f), juce::AffineTransform::translation (0.0f, 0.6f));
}

// The raised steel strip down the middle of a meter bay that carries the gain fader. The fader
// draws its track as a dark line (0xFF111111) from y 175 to 320 on the strip's centre; on the
// strip, with a light lip beside it, that line reads as a groove cut into it.
void drawFaderStrip (Graphics& g, float centreX)
{
    const Rectangle<float> strip (centreX - 3.5f, 168.0f, 7.0f, 159.0f);
    juce::DropShadow (Colour (0xcc000000), 3, { 0, 1 }).drawForRectangle (g, strip.toNearestInt());
    g.setGradientFill (ColourGradient (bandLight, centreX, strip.getY(), Colour (0xff4a4642), centreX, strip.getBottom(), false));
    g.fillRoundedRectangle (strip, 2.5f);
    g.setColour (Colour (0x30ffffff));
    g.drawRoundedRectangle (strip.reduced (0.3f), 2.5f, 0.6f);

    Path lip;
    lip.startNewSubPath (centreX + 1.0f, 175.0f);
    lip.lineTo (centreX + 1.0f, 320.0f);
    g.setColour (grooveLight.withMultipliedAlpha (2.0f));
    g.strokePath (lip, juce::PathStrokeType (0.6f));
}

void drawScrew (Graphics& g, Point<float> c, float r, float angle, juce::Random& random)
{
    juce::DropShadow (Colour (0xaa000000), 4, { 1, 2 }).drawForPath (g, [&] {
        Path p;
        p.addEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
        return p;
    }());
    g.setGradientFill (ColourGradient (Colour (0xff8d8780), c.x - r, c.y - r, Colour (0xff2c2926), c.x + r, c.y + r, false));
    g.fillEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
    g.setColour (Colour (0x66000000));
    g.drawEllipse (c.x - r, c.y - r, 2 * r, 2 * r, 0.6f);
    Path slot;
    // The slot is built around the origin, then turned, then moved to the screw's centre; moving
    // it first would swing it around the picture's corner. At radius 4.2 it is 6.3 long and about
    // 1.2 wide.
    slot.addRoundedRectangle (-r * 0.75f, -r * 0.14f, r * 1.5f, r * 0.28f, r * 0.1f);
    slot.applyTransform (juce::AffineTransform::rotation (angle + random.nextFloat() * 0.2f).translated (c));
    g.setColour (Colour (0xff15130f));
    g.fillPath (slot);
}

// Paints the picture back to front, so each layer relies on those beneath it being finished, and
// then roughens the pixels. Measurements are in design units until the Graphics is gone; addGrain
// works in real pixels.
Image drawBackground (juce::Random& random)
{
    const int w = 1660, h = 842;
    auto image = newImage (w, h);
    {
        Graphics g (image);
        // The scale is 2 across but 842 / 429, about 1.963, down, so circles come out slightly
        // flat here; stretching the picture over the 830 x 429 area evens them out again.
        g.addTransform (juce::AffineTransform::scale (w / designWidth, h / designHeight));

        g.setGradientFill (ColourGradient (panelTop, 0, 0, panelBottom, 0, designHeight, false));
        g.fillRect (0.0f, 0.0f, designWidth, designHeight);

        // Lower panel: dark steel with a faint ember warmth in the middle.
        const Rectangle<float> lower (0.0f, 104.0f, designWidth, designHeight - 104.0f);
        g.setGradientFill (ColourGradient (Colour (0xff2a2622), 0, lower.getY(), Colour (0xff171412), 0, lower.getBottom(), false));
        g.fillRect (lower);
        // In a radial gradient the second point only sets the radius: the warmth fades from 7% at
        // (415, 300) to nothing 360 units away.
        ColourGradient warmth (ember.withAlpha (0.07f), 415.0f, 300.0f, ember.withAlpha (0.0f), 415.0f + 360.0f, 300.0f, true);
        g.setGradientFill (warmth);
        g.fillRect (lower);

        // Scratches in the steel.
        for (int i = 0; i < 900; ++i)
        {
            const float x = random.nextFloat() * designWidth;
            const float y = lower.getY() + random.nextFloat() * lower.getHeight();
            const float len = 2.0f + random.nextFloat() * random.nextFloat() * 40.0f;
            // About four in five scratches stay within 0.125 radians, some 7 degrees, of level;
            // the rest may lean by up to 1.5 radians, nearly upright.
            const float a = (random.nextFloat() - 0.5f) * (random.nextFloat() < 0.8f ? 0.25f : 3.0f);
            g.setColour ((random.nextBool() ? Colour (0xffffffff) : Colour (0xff000000)).withAlpha (0.02f + random.nextFloat() * 0.05f));
            g.drawLine (x, y, x + len * std::cos (a), y + len * std::sin (a), 0.3f + random.nextFloat() * 0.3f);
        }

        // Top band: a grey gradient plate with a copper edge.
        const Rectangle<float> band (0.0f, 0.0f, designWidth, 104.0f);
        ColourGradient bandFill (bandLight, 0, 0, bandDark, 0, band.getBottom(), false);
        bandFill.addColour (0.45, Colour (0xff4a4642));
        g.setGradientFill (bandFill);
        g.fillRect (band);
        ColourGradient sheen (Colour (0x18ffffff), designWidth * 0.5f, -40.0f, Colour (0x00ffffff), designWidth * 0.5f, 110.0f, true);
        g.setGradientFill (sheen);
        g.fillRect (band);
        g.setColour (Colour (0x40ffffff));
        g.drawHorizontalLine (0, 0.0f, designWidth);
        // The shadow belongs to the plate's last 8 units and falls onto the lower panel, which is
        // why that panel has to be painted already. The dark line and the copper line come after
        // it, or it would dim them.
        juce::DropShadow (Colour (0xcc000000), 12, { 0, 3 }).drawForRectangle (g, Rectangle<int> (0, 96, (int) designWidth, 8));
        g.setColour (Colour (0xff0d0b0a));
        g.fillRect (0.0f, 103.0f, designWidth, 1.5f);
        g.setColour (ember.darker (0.6f).withAlpha (0.8f));
        g.fillRect (0.0f, 104.5f, designWidth, 0.6f);

        // The slot that holds the preset bar.
        Path slot;
        slot.addRoundedRectangle (211.0f, 41.0f, 404.0f, 42.0f, 12.0f);
        drawRecess (g, slot, 2.0f);

        // The round recess around the power switch.
        Path well;
        well.addEllipse (50.0f - 13.0f, 132.0f - 13.0f, 26.0f, 26.0f);
        drawRecess (g, well, 1.5f);
        g.setColour (ember.withAlpha (0.35f));
        g.drawEllipse (50.0f - 14.5f, 132.0f - 14.5f, 29.0f, 29.0f, 0.6f);

        // Meter bays for the input and output columns, with engraved scale ticks.
        for (float x : { 61.0f, 729.0f })
        {
            Path bay;
            bay.addRoundedRectangle (x, 153.0f, 42.0f, 184.0f, 6.0f);
            drawRecess (g, bay, 1.5f);
            for (int i = 0; i <= 8; ++i)
            {
                // Nine ticks run from y 164 to 320 in steps of 19.5, the even ones longer. They
                // end 5 units off the bay on either side: for x 61 with its width of 42, at 56 and
                // 108.
                const float y = 164.0f + i * 19.5f;
                const float len = (i % 2 == 0) ? 4.0f : 2.5f;
                g.setColour (Colour (0x40ffffff));
                g.drawLine (x - 5.0f - len, y, x - 5.0f, y, 0.6f);
                g.drawLine (x + 47.0f, y, x + 47.0f + len, y, 0.6f);
            }
            drawFaderStrip (g, x + 21.0f);
        }

        // Section grooves: a pair of verticals with a horizontal between them, left and right.
        for (float left : { 118.0f, 590.0f })
        {
            const float right = left + 122.0f;
            drawGroove (g, { left, 140.0f }, { left, 346.0f });
            drawGroove (g, { right, 140.0f }, { right, 346.0f });
            drawGroove (g, { left + 8.0f, 246.0f }, { right - 8.0f, 246.0f });
        }

        // A soft frame around the whole lower panel.
        g.setColour (Colour (0x50000000));
        g.drawRoundedRectangle (5.5f, 109.5f, designWidth - 11.0f, designHeight - 115.0f, 8.0f, 1.0f);
        g.setColour (Colour (0x14ffffff));
        g.drawRoundedRectangle (6.5f, 110.5f, designWidth - 13.0f, designHeight - 117.0f, 8.0f, 0.6f);

        for (auto c : { Point<float> (14.0f, 14.0f), Point<float> (816.0f, 14.0f), Point<float> (14.0f, 90.0f),
                        Point<float> (816.0f, 90.0f), Point<float> (16.0f, 413.0f) })
            drawScrew (g, c, 4.2f, random.nextFloat() * 3.0f, random);

        // The corner triangle under the resize handle.
        Path corner;
        corner.addTriangle (designWidth - 15.0f, designHeight, designWidth, designHeight - 15.0f, designWidth, designHeight);
        g.setGradientFill (ColourGradient (Colour (0xff4b4540), designWidth - 10, designHeight - 10, Colour (0xff24201d), designWidth, designHeight, false));
        g.fillPath (corner);
        g.setColour (Colour (0x40ffffff));
        g.drawLine (designWidth - 15.0f, designHeight, designWidth, designHeight - 15.0f, 0.6f);

        // Vignette.
        ColourGradient vignette (Colour (0x00000000), designWidth * 0.5f, designHeight * 0.55f, Colour (0x66000000), 0.0f, 0.0f, true);
        g.setGradientFill (vignette);
        g.fillRect (0.0f, 0.0f, designWidth, designHeight);
    }
    // Grain needs the Graphics closed, hence the block above. The plate gets plain grain in rows 0
    // to 203 and the steel brushed grain from row 208 down; rows 204 to 207, which hold the copper
    // line, stay smooth.
    addGrain (image, { 0, 0, w, (int) (104 * h / designHeight) }, 0.012f, false, random);
    addGrain (image, { 0, (int) (106 * h / designHeight), w, h }, 0.016f, true, random);
    return image;
}

// A round push button, 31 x 31; lit, it glows red in the middle.
Image drawButton (bool lit)
{
    auto image = newImage (31, 31);
    Graphics g (image);
    const Point<float> c (15.5f, 15.0f);
    Path outer;
    outer.addEllipse (c.x - 13.0f, c.y - 13.0f, 26.0f, 26.0f);
    juce::DropShadow (Colour (0xcc000000), 3, { 0, 1 }).drawForPath (g, outer);
    g.setGradientFill (ColourGradient (Colour (0xff57524d), c.x, c.y - 13, Colour (0xff151311), c.x, c.y + 13, false));
    g.fillPath (outer);
    g.setGradientFill (ColourGradient (Colour (0xff121110), c.x, c.y - 9.5f, Colour (0xff2f2b28), c.x, c.y + 9.5f, false));
    g.fillEllipse (c.x - 9.5f, c.y - 9.5f, 19.0f, 19.0f);

    if (lit)
    {
        // The glow is opaque red out to about 4 px, half clear at 8 and gone at 12. That is wider
        // than the dark dish of 9.5, so the light spills onto the rim, and the rim's own line is
        // drawn after it.
        ColourGradient glow (Colour (0xffff6a4a), c.x, c.y - 1, Colour (0x00c01010), c.x + 12.0f, c.y, true);
        glow.addColour (0.35, Colour (0xffe0231b));
        glow.addColour (0.7, Colour (0x88a00c0c));
        g.setGradientFill (glow);
        g.fillEllipse (c.x - 12.0f, c.y - 12.0f, 24.0f, 24.0f);
        g.setColour (Colour (0xccffd2b8));
        g.fillEllipse (c.x - 2.2f, c.y - 3.2f, 4.4f, 3.2f);
    }
    else
    {
        g.setGradientFill (ColourGradient (Colour (0xff3a1715), c.x, c.y - 6, Colour (0xff1d0c0b), c.x, c.y + 6, false));
        g.fillEllipse (c.x - 6.0f, c.y - 6.0f, 12.0f, 12.0f);
        g.setColour (Colour (0x30ffffff));
        g.fillEllipse (c.x - 2.5f, c.y - 4.5f, 5.0f, 2.5f);
    }
    g.setColour (Colour (0x55ffffff));
    g.drawEllipse (c.x - 12.5f, c.y - 12.5f, 25.0f, 25.0f, 0.6f);
    return image;
}

// The knob body, 88 x 88. Its centre sits 4 px up and left of the picture's centre: the
// knob draws the picture shifted down and right, so the shadow can fall that way.
Image drawKnobBase()
{
    auto image = newImage (88, 88);
    Graphics g (image);
    // The shadow is the tight part: 40 + 31 for the skirt, 5 for the offset and 9 for the blur
    // reach about 85 of 88. Around the true middle, 44, they would reach 89 and be cut off. Code
    // that puts a pointer on the knob has to turn it around (40, 40) in this picture.
    const Point<float> c (40.0f, 40.0f);
    const float skirt = 31.0f, cap = 24.5f;

    Path body;
    body.addEllipse (c.x - skirt, c.y - skirt, 2 * skirt, 2 * skirt);
    juce::DropShadow (Colour (0xee000000), 9, { 4, 5 }).drawForPath (g, body);

    g.setGradientFill (ColourGradient (Colour (0xff4a4541), c.x - skirt, c.y - skirt, Colour (0xff0f0e0d), c.x + skirt, c.y + skirt, false));
    g.fillPath (body);

    // Knurled edge.
    for (int i = 0; i < 60; ++i)
    {
        const float a = juce::MathConstants<float>::twoPi * (float) i / 60.0f;
        // Angle 0 points up and grows clockwise, as y runs downwards.
        const Point<float> d (std::sin (a), -std::cos (a));
        // This is a dot product with a direction to the upper left: a ridge facing it gets nearly
        // 1 and an alpha of about 0.15, one facing away nearly 0 and about 0.03.
        const float lit = 0.5f + 0.5f * (d.y * -0.7f + d.x * -0.7f);
        g.setColour (Colour (0xffffffff).withAlpha (0.03f + 0.12f * lit));
        g.drawLine (c.x + d.x * (cap + 1.5f), c.y + d.y * (cap + 1.5f), c.x + d.x * (skirt - 0.8f), c.y + d.y * (skirt - 0.8f), 0.9f);
        g.setColour (Colour (0x44000000));
        // The ridges are 6 degrees, 0.105 radians, apart, so a turn of 0.05 puts the dark line
        // about midway between two light ones.
        const float b = a + 0.05f;
        g.drawLine (c.x + std::sin (b) * (cap + 1.5f), c.y - std::cos (b) * (cap + 1.5f), c.x + std::sin (b) * (skirt - 0.8f), c.y - std::cos (b) * (skirt - 0.8f), 0.7f);
    }

    // The cap: turned steel, a conical sheen over a dark face, bevelled rim.
    Path capPath;
    capPath.addEllipse (c.x - cap, c.y - cap, 2 * cap, 2 * cap);
    juce::DropShadow (Colour (0xaa000000), 4, { 1, 2 }).drawForPath (g, capPath);
    g.setGradientFill (ColourGradient (Colour (0xff3c3835), c.x, c.y - cap, Colour (0xff161412), c.x, c.y + cap, false));
    g.fillPath (capPath);
    for (int i = 0; i < 90; ++i)
    {
        const float a = juce::MathConstants<float>::twoPi * (float) i / 90.0f;
        // The absolute cosine peaks twice, at 0.8 radians and directly opposite, which gives the
        // two bright fans of turned metal. The sixth power narrows them: 30 degrees off the peak
        // leaves 0.42 and 60 degrees leaves 0.016.
        const float sheen = std::pow (std::abs (std::cos (a - 0.8f)), 6.0f);
        g.setColour (Colour (0xfffff4ea).withAlpha (0.1f * sheen));
        Path wedge;
        // Each wedge spans 0.075 radians against a step of 0.0698, and the small overlap hides the
        // seams between neighbours.
        wedge.addPieSegment (c.x - cap + 1, c.y - cap + 1, 2 * cap - 2, 2 * cap - 2, a, a + 0.075f, 0.0f);
        g.fillPath (wedge);
    }
    for (float r = 3.0f; r < cap; r += 1.6f)
    {
        g.setColour (Colour (0xffffffff).withAlpha (0.018f));
        g.drawEllipse (c.x - r, c.y - r, 2 * r, 2 * r, 0.5f);
    }
    g.setGradientFill (ColourGradient (Colour (0x60ffffff), c.x, c.y - cap, Colour (0x10ffffff), c.x, c.y + cap, false));
    g.drawEllipse (c.x - cap + 0.5f, c.y - cap + 0.5f, 2 * cap - 1, 2 * cap - 1, 1.0f);
    g.setColour (Colour (0x66000000));
    g.drawEllipse (c.x - skirt + 0.4f, c.y - skirt + 0.4f, 2 * skirt - 0.8f, 2 * skirt - 0.8f, 0.8f);
    return image;
}

// The pointer stands at twelve o'clock, centred on x 40, and the picture's middle is the pivot:
// turning the whole 80 x 80 picture about (40, 40) moves the pointer around the dial, as
// drawPreview does.
Image drawKnobIndicator()
{
    auto image = newImage (80, 80);
    Graphics g (image);
    juce::DropShadow (Colour (0x99000000), 3, { 0, 1 }).drawForRectangle (g, Rectangle<int> (38, 9, 4, 15));
    g.setGradientFill (ColourGradient (Colour (0xfffaf3ea), 40, 9, Colour (0xffcfc6bb), 40, 24, false));
    g.fillRoundedRectangle (38.3f, 9.0f, 3.4f, 15.0f, 1.7f);
    return image;
}

Image drawKnobOverlay()
{
    auto image = newImage (60, 60);
    Graphics g (image);
    ColourGradient light (Colour (0x38ffffff), 22.0f, 16.0f, Colour (0x00ffffff), 22.0f + 30.0f, 16.0f, true);
    g.setGradientFill (light);
    g.fillEllipse (4.0f, 4.0f, 52.0f, 52.0f);
    return image;
}

Image drawEditBox()
{
    auto image = newImage (80, 30);
    Graphics g (image);
    const Rectangle<float> box (1.0f, 1.0f, 78.0f, 28.0f);
    g.setGradientFill (ColourGradient (Colour (0xff141312), 0, box.getY(), Colour (0xff2a2725), 0, box.getBottom(), false));
    g.fillRoundedRectangle (box, 5.0f);
    // Past its end, at y 8, this gradient stays transparent. Filling the whole box therefore
    // darkens only the top 7 px, as a shadow under the upper edge, and leaves the first gradient
    // showing below.
    g.setGradientFill (ColourGradient (Colour (0xff050404), 0, box.getY(), Colour (0x00000000), 0, box.getY() + 7.0f, false));
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (Colour (0xff6e6862));
    g.drawRoundedRectangle (box.reduced (0.5f), 4.5f, 1.0f);
    g.setColour (Colour (0x22ffffff));
    g.drawRoundedRectangle (box.reduced (1.5f), 3.5f, 0.8f);
    return image;
}

// A dialog panel: dark, rounded, lighter towards the top centre, with a thin warm rim.
Image drawPanel (int w, int h, juce::Random& random)
{
    auto image = newImage (w, h);
    {
        Graphics g (image);
        const auto box = Rectangle<float> (0.0f, 0.0f, (float) w, (float) h).reduced (2.0f);
        const float radius = 14.0f;
        g.setColour (Colour (0xff121010));
        g.fillRoundedRectangle (box, radius);
        // The light's centre lies above the panel and its radius is 1.05 times the height: at 800
        // x 600 that is (400, -60) and 630. The lower corners are farther away than that and keep
        // the darkest colour.
        ColourGradient light (Colour (0xff3b3632), w * 0.5f, -h * 0.1f, Colour (0xff141211), w * 0.5f, h * 0.95f, true);
        light.addColour (0.45, Colour (0xff221f1c));
        g.setGradientFill (light);
        g.fillRoundedRectangle (box, radius);
        g.setColour (ember.withAlpha (0.45f));
        g.drawRoundedRectangle (box.reduced (0.5f), radius, 1.0f);
        g.setColour (Colour (0x18ffffff));
        g.drawRoundedRectangle (box.reduced (2.5f), radius - 2.0f, 1.0f);
        g.setColour (Colour (0x30000000));
        g.drawHorizontalLine (48, box.getX() + 20.0f, box.getRight() - 20.0f);
        g.setColour (Colour (0x12ffffff));
        g.drawHorizontalLine (49, box.getX() + 20.0f, box.getRight() - 20.0f);
    }
    addGrain (image, image.getBounds(), 0.012f, true, random);
    return image;
}

// Turns text into an outline that fillEngraved can shade and scales it to the box with its
// proportions kept. The box therefore decides the final size and place; the font's height only
// sets the size of the outline before scaling.
Path textPath (const juce::Font& font, const juce::String& text, Rectangle<float> box)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    Path p;
    glyphs.createPath (p);
    p.applyTransform (p.getTransformToScaleToFit (box, true, juce::Justification::centred));
    return p;
}

// The gradient spans the path's own top and bottom, so each piece runs from bright to dark over
// its full height wherever it sits.
void fillEngraved (Graphics& g, const Path& p, Colour colour)
{
    juce::DropShadow (Colour (0xcc000000), 3, { 0, 1 }).drawForPath (g, p);
    g.setGradientFill (ColourGradient (colour.brighter (0.25f), 0, p.getBounds().getY(), colour.darker (0.25f), 0, p.getBounds().getBottom(), false));
    g.fillPath (p);
}

// The maker's mark: a ring with a flame-tailed Q, "QUORLANE" beneath.
Image drawCompanyLogo (const juce::Font& letters)
{
    auto image = newImage (114, 115);
    Graphics g (image);
    const Point<float> c (57.0f, 42.0f);
    Path ring;
    ring.addEllipse (c.x - 31.0f, c.y - 31.0f, 62.0f, 62.0f);
    ring.addEllipse (c.x - 27.0f, c.y - 27.0f, 54.0f, 54.0f);
    // Even-odd filling turns the two circles, with radii 31 and 27, into a ring 4 px wide; by
    // winding, the inner one would be filled as well.
    ring.setUsingNonZeroWinding (false);
    fillEngraved (g, ring, lettering);

    auto q = textPath (letters.withHeight (60.0f), "Q", { c.x - 18.0f, c.y - 21.0f, 36.0f, 42.0f });
    fillEngraved (g, q, lettering);

    auto name = textPath (letters.withHeight (40.0f), "QUORLANE", { 4.0f, 82.0f, 106.0f, 20.0f });
    fillEngraved (g, name, lettering);
    return image;
}

// The product's lettering in the spiky runic face, with an ember rising from the I.
Image drawPluginLogo (const juce::Font& letters)
{
    auto image = newImage (156, 115);
    Graphics g (image);
    auto top = textPath (letters.withHeight (80.0f), "EMBER", { 6.0f, 8.0f, 144.0f, 46.0f });
    auto bottom = textPath (letters.withHeight (80.0f), "WICK", { 22.0f, 60.0f, 112.0f, 46.0f });
    fillEngraved (g, top, lettering);
    fillEngraved (g, bottom, lettering);

    // A thin rule between the lines with a spark at its centre.
    Path rule;
    // The two triangles share their 3 px base at x 78, half of 156, and taper to points at 8 and
    // 148, in the gap between the lines, y 54 to 60.
    rule.addTriangle (8.0f, 57.0f, 78.0f, 55.5f, 78.0f, 58.5f);
    rule.addTriangle (148.0f, 57.0f, 78.0f, 55.5f, 78.0f, 58.5f);
    fillEngraved (g, rule, lettering.withAlpha (0.8f));
    Path spark;
    spark.addStar ({ 78.0f, 57.0f }, 4, 1.0f, 4.5f, juce::MathConstants<float>::pi * 0.25f);
    g.setColour (ember);
    g.fillPath (spark);
    return image;
}

// The four reverb position pictures share one drawing; picture N shows the signal in red
// running from the top down to connector N.
juce::String reverbPositionSvg (int position)
{
    // The x positions of the four connectors, left to right. The position argument picks from them
    // by its number less one, so it must lie between 1 and 4.
    const float drops[] = { 5.5f, 66.5f, 128.5f, 192.5f };
    const float centre = 98.5f, busY = 76.0f, dropEnd = 122.0f, connectorY = 127.5f;
    const auto num = [] (float v) { return juce::String (v, v == std::floor (v) ? 0 : 1); };

    juce::String s;
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"201\" height=\"136\" viewBox=\"0 0 201 136\">\n"
      << "  <defs>\n"
      << "    <radialGradient id=\"ring\" cx=\"0.4\" cy=\"0.3\" r=\"0.8\">\n"
      << "      <stop offset=\"0\" stop-color=\"#9A9A9A\"/>\n"
      << "      <stop offset=\"0.6\" stop-color=\"#5C5C5C\"/>\n"
      << "      <stop offset=\"1\" stop-color=\"#2E2E2E\"/>\n"
      << "    </radialGradient>\n"
      << "    <linearGradient id=\"hole\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">\n"
      << "      <stop offset=\"0\" stop-color=\"#0B0B0B\"/>\n"
      << "      <stop offset=\"1\" stop-color=\"#3A3A3A\"/>\n"
      << "    </linearGradient>\n"
      << "  </defs>\n"
      << "  <g fill=\"none\" stroke=\"#7F7F7F\" stroke-width=\"0.5\">\n"
      << "    <path d=\"M" << num (centre) << " 2V" << num (busY) << "\"/>\n"
      << "    <path d=\"M" << num (drops[0]) << " " << num (busY) << "H" << num (drops[3]) << "\"/>\n";
    for (float x : drops)
        s << "    <path d=\"M" << num (x) << " " << num (busY) << "V" << num (dropEnd) << "\"/>\n";
    // Short links join neighbouring connectors from rim to rim: the first runs from 5.5 + 5.5 = 11
    // to 66.5 - 5.5 = 61, so no link crosses a connector.
    for (int i = 0; i < 3; ++i)
        s << "    <path d=\"M" << num (drops[i] + 5.5f) << " " << num (connectorY) << "H" << num (drops[i + 1] - 5.5f) << "\"/>\n";
    s << "  </g>\n";

    for (float x : drops)
        s << "  <g transform=\"translate(" << num (x) << " " << num (connectorY) << ")\">\n"
          << "    <circle r=\"5.5\" cy=\"0.9\" fill=\"#000000\" opacity=\"0.2\"/>\n"
          << "    <circle r=\"5.3\" cy=\"0.5\" fill=\"#000000\" opacity=\"0.25\"/>\n"
          << "    <circle r=\"5\" fill=\"url(#ring)\"/>\n"
          << "    <circle r=\"3\" fill=\"url(#hole)\"/>\n"
          << "    <circle r=\"4.75\" fill=\"none\" stroke=\"#FFFFFF\" stroke-opacity=\"0.15\" stroke-width=\"0.5\"/>\n"
          << "  </g>\n";

    const float x = drops[position - 1];
    // SVG paints in document order, so the red route comes last to cover the grey wires. For
    // position 3 it reads M98.5 2V76H128.5V122: down to the bus, across and down to the connector.
    s << "  <g fill=\"none\" stroke=\"#EB3737\" stroke-width=\"1.5\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n"
      << "    <path d=\"M" << num (centre) << " 2V" << num (busY) << "H" << num (x) << "V" << num (dropEnd) << "\"/>\n"
      << "  </g>\n"
      << "  <circle cx=\"" << num (x) << "\" cy=\"" << num (connectorY) << "\" r=\"1.5\" fill=\"#EB3737\" opacity=\"0.5\"/>\n"
      << "</svg>\n";
    return s;
}

// A rough picture of the editor at twice its size, for looking at the art in place; the
// controls' own drawing (arcs, meters, text boxes) is not part of it.
Image drawPreview (const juce::File& art, const juce::Font& titles)
{
    // Reads the pictures back from the folder instead of drawing them anew, so it has to run after
    // they are written. The arrow and reset icons are not written by this program; an SVG that
    // cannot be loaded is left out.
    const float scale = 2.0f;
    auto image = newImage ((int) (designWidth * scale), (int) (designHeight * scale));
    Graphics g (image);
    const auto picture = [&] (const char* name) { return juce::ImageFileFormat::loadFrom (art.getChildFile (name)); };
    // The background is placed in pixels, before the scale applies, and stretched from 842 to 858
    // rows; later coordinates are design units.
    g.drawImage (picture ("bg.png"), image.getBounds().toFloat());
    g.addTransform (juce::AffineTransform::scale (scale));

    const auto place = [&] (const Image& i, Rectangle<float> r) { g.drawImage (i, r, juce::RectanglePlacement::centred); };
    place (picture ("plugin_logo.png"), { 43, 35, 77, 57 });
    place (picture ("company_logo.png"), { 721, 35, 56, 57 });
    if (auto svg = juce::Drawable::createFromSVGFile (art.getChildFile ("reverb_pos_2_icon.svg")))
        svg->drawWithin (g, { 316, 174, 198, 133 }, juce::RectanglePlacement::stretchToFit, 1.0f);

    const auto knob = picture ("knob_base.png");
    const auto pointer = picture ("knob_indicator.png");
    const Point<int> knobs[] = { { 129, 170 }, { 180, 170 }, { 153, 268 }, { 284, 130 }, { 260, 184 }, { 310, 184 },
                                 { 360, 184 }, { 420, 184 }, { 470, 184 }, { 520, 184 }, { 496, 130 }, { 328, 278 },
                                 { 390, 278 }, { 452, 278 }, { 601, 170 }, { 652, 170 }, { 626, 268 } };
    for (auto k : knobs)
    {
        // The knob is drawn at half size, so its centre, 40 in the picture, lands 4 + 20 = 24
        // units from k. The pointer, at a scale of 0.3 and shifted by 12, puts its pivot at 12 +
        // 40 * 0.3 = 24 as well. The two shifts must change together.
        g.drawImage (knob, Rectangle<float> ((float) k.x + 4, (float) k.y + 4, 44, 44));
        // Restores the transform after each knob; otherwise the turns and shifts would pile up.
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::rotation (-2.0f, 40, 40).scaled (0.3f).translated ((float) k.x + 12, (float) k.y + 12));
        g.drawImageAt (pointer, 0, 0);
    }
    const auto on = picture ("button_on.png");
    const auto off = picture ("button_off.png");
    for (auto t : { Point<float> (203, 296), Point<float> (278, 256), Point<float> (534, 256), Point<float> (606, 296) })
        g.drawImage (t.x < 300 ? on : off, { t.x, t.y, 16, 16 });
    g.drawImage (picture ("editbox_bg.png"), { 332, 360, 38, 16 });

    const std::pair<const char*, Rectangle<float>> icons[] = {
        { "arrow_left_icon.svg", { 223, 57, 12, 12 } }, { "arrow_right_icon.svg", { 250, 57, 11, 11 } },
        { "arrow_down_icon.svg", { 567, 57, 11, 11 } }, { "reset_icon.svg", { 593, 57, 11, 11 } },
        { "arrow_down_icon.svg", { 346, 345, 12, 12 } }, { "arrow_down_icon.svg", { 408, 345, 12, 12 } },
        { "arrow_down_icon.svg", { 470, 345, 12, 12 } }
    };
    for (const auto& [name, box] : icons)
        if (auto svg = juce::Drawable::createFromSVGFile (art.getChildFile (name)))
            svg->drawWithin (g, box, juce::RectanglePlacement::centred, 0.8f);

    g.setColour (Colour (0xffffffff));
    g.setFont (titles.withPointHeight (14.0f));
    const std::pair<const char*, Rectangle<int>> labels[] = { { "FILTER", { 146, 148, 64, 14 } }, { "SIDECHAIN", { 146, 252, 64, 14 } },
                                                           { "REVERB", { 395, 125, 35, 14 } }, { "DRIVE", { 398, 260, 35, 14 } },
                                                           { "COLOR", { 618, 148, 64, 14 } }, { "MIX", { 618, 252, 64, 14 } } };
    for (const auto& [text, box] : labels)
        g.drawText (text, box.expanded (20, 0), juce::Justification::centred);
    return image;
}

juce::Font loadFont (const juce::File& file)
{
    // A font that cannot be read ends the program with 1. main loads both fonts before drawing, so
    // no picture is touched by then.
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
    {
        std::fprintf (stderr, "cannot read %s\n", file.getFullPathName().toRawUTF8());
        std::exit (1);
    }
    return juce::Font (juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize()));
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3 && argc != 4)
    {
        std::fprintf (stderr, "usage: %s <resource folder> <font folder> [preview.png]\n", argv[0]);
        return 2;
    }
    // getChildFile returns an absolute path as it is, so the arguments may be relative to the
    // working directory or absolute.
    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File fonts (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    const auto runic = loadFont (fonts.getChildFile ("emberwick/RunicFont.ttf"));
    const auto norse = loadFont (fonts.getChildFile ("emberwick/Norsebold.ttf"));

    // One seed: the pictures come out the same every run.
    juce::Random random (0x454d57);
    // The pictures that use chance, the background and the two panels, draw from the same
    // generator in turn, so reordering them or adding a random call changes those that follow. The
    // &= does not stop at a failure: the remaining pictures are still written and the exit code
    // tells.
    bool ok = true;
    ok &= writePng (drawBackground (random), out.getChildFile ("bg.png"));
    ok &= writePng (drawButton (false), out.getChildFile ("button_off.png"));
    ok &= writePng (drawButton (true), out.getChildFile ("button_on.png"));
    ok &= writePng (drawCompanyLogo (norse), out.getChildFile ("company_logo.png"));
    ok &= writePng (drawEditBox(), out.getChildFile ("editbox_bg.png"));
    ok &= writePng (drawKnobBase(), out.getChildFile ("knob_base.png"));
    ok &= writePng (drawKnobIndicator(), out.getChildFile ("knob_indicator.png"));
    ok &= writePng (drawKnobOverlay(), out.getChildFile ("knob_overlay.png"));
    ok &= writePng (drawPluginLogo (runic), out.getChildFile ("plugin_logo.png"));
    ok &= writePng (drawPanel (800, 600, random), out.getChildFile ("preset-manager.png"));
    ok &= writePng (drawPanel (660, 360, random), out.getChildFile ("window-save.png"));
    for (int position = 1; position <= 4; ++position)
    {
        const auto file = out.getChildFile ("reverb_pos_" + juce::String (position) + "_icon.svg");
        // The last three arguments ask for UTF-8 without a byte order mark and plain line feeds,
        // so the files have the same bytes whichever platform writes them.
        ok &= file.replaceWithText (reverbPositionSvg (position), false, false, "\n");
    }
    if (argc == 4)
        ok &= writePng (drawPreview (out, runic), juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]));
    return ok ? 0 : 1;
}
