// Renders the editor at its three characteristic scales into PNGs under the build folder
// (screenshots/editor-scale-*.png) for a reviewer to look at; the one at the default scale is
// the README's picture (docs/editor.png).
#include "EditorTestSupport.h"

#include <juce_graphics/juce_graphics.h>

namespace
{
using editor_test::EditorFixture;

enum class Scene
{
    plain,
    ampTabOpen,
    powerOff
};

struct ScreenshotCase
{
    double scale;
    Scene scene;
    const char* file;
    int width, height;
};

const ScreenshotCase screenshotCases[] = {
    { 1.0, Scene::plain, "editor-scale-1.0.png", 830, 429 },
    { 1.5, Scene::plain, "editor-scale-1.5.png", 1245, 644 },
    { 2.0, Scene::plain, "editor-scale-2.0.png", 1660, 858 },
    // The tone controls of a drive tab and the power overlay, at the smallest scale.
    { 1.0, Scene::ampTabOpen, "editor-amp-tab-1.0.png", 830, 429 },
    { 1.0, Scene::powerOff, "editor-power-off-1.0.png", 830, 429 },
};

struct EditorScreenshot : EditorFixture, ::testing::WithParamInterface<ScreenshotCase>
{
};

// Share of pixels that differ clearly from the black ground: a blank or half-drawn editor shows.
double drawnShare (const juce::Image& image)
{
    int drawn = 0;
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
            if (image.getPixelAt (x, y).getPerceivedBrightness() > 0.04f)
                ++drawn;
    return drawn / (double) ((image.getWidth() / 2) * (image.getHeight() / 2));
}

// The brightest pixel of the picture where a child of the editor lies.
float brightestOver (const juce::Image& image, juce::Component& window, juce::Component& child)
{
    const auto area = window.getLocalArea (&child, child.getLocalBounds()).getIntersection (image.getBounds());
    float brightest = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            brightest = juce::jmax (brightest, image.getPixelAt (x, y).getPerceivedBrightness());
    return brightest;
}

// How much darker a fader's track is than the strip beside it, along the upper part of the
// track (clear of the dot and the value line at the default gain), in perceived brightness.
float trackContrast (const juce::Image& image, juce::Component& window, juce::Component& fader)
{
    const auto brightness = [&] (juce::Point<float> at)
    {
        const auto p = window.getLocalPoint (&fader, at).roundToInt();
        return image.getPixelAt (p.x, p.y).getPerceivedBrightness();
    };
    const auto centre = (float) fader.getWidth() / 2.0f;
    float sum = 0.0f;
    int n = 0;
    for (float y = 15.0f; y < 60.0f; y += 3.0f, ++n)
    {
        float track = 1.0f;
        for (float dx = -0.5f; dx <= 0.5f; dx += 0.25f)
            track = juce::jmin (track, brightness ({ centre + dx, y }));
        const auto beside = (brightness ({ centre - 2.5f, y }) + brightness ({ centre + 2.5f, y })) / 2.0f;
        sum += beside - track;
    }
    return sum / (float) n;
}
} // namespace

TEST_P (EditorScreenshot, RendersTheWholeEditorIntoAPng)
{
    const auto& c = GetParam();
    auto& window = openAt (c.scale);
    ASSERT_EQ (window.getWidth(), c.width);
    ASSERT_EQ (window.getHeight(), c.height);

    auto& ui = content();
    if (c.scene == Scene::ampTabOpen)
        ui.ampTab.triggerClick();
    if (c.scene == Scene::powerOff)
        set ("power", 0.0f);
    // Wait for the click to arrive and for running meters to fall to the silence they measure
    // (switched off, they keep the bar they had).
    const auto settled = [&]
    {
        if (c.scene == Scene::ampTabOpen && ! ui.ampTabOpen)
            return false;
        for (auto* meter : { &ui.inMeterLeft, &ui.inMeterRight, &ui.outMeterLeft, &ui.outMeterRight })
            if (meter->isEnabled() && meter->getBarBounds().getHeight() > 0.0f)
                return false;
        return true;
    };
    ASSERT_TRUE (testing_support::pumpUntil (settled, 5000));

    const auto image = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
    EXPECT_GT (drawnShare (image), 0.5);

    // The faders read as faders: their tracks stand out as grooves from the meter bays (under
    // the power overlay, at half the brightness).
    for (auto* fader : { &ui.input.slider, &ui.output.slider })
        EXPECT_GT (trackContrast (image, window, *fader), c.scene == Scene::powerOff ? 0.025f : 0.05f);

    if (c.scene == Scene::ampTabOpen)
    {
        // The picture shows what the user sees: the closed tabs faint beside the open one.
        const auto open = brightestOver (image, window, content().ampTab);
        for (auto* closed : { &content().pedalTab, &content().deskTab })
            EXPECT_LT (brightestOver (image, window, *closed), 0.6f * open);
    }

    const auto folder = juce::File (EMBERWICK_BINARY_DIR).getChildFile ("screenshots");
    folder.createDirectory();
    const auto file = folder.getChildFile (c.file);
    file.deleteFile();
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
    EXPECT_GT (file.getSize(), 0);

    // The README shows this picture at the default scale, from docs/.
    if (c.scene == Scene::plain && c.scale == 1.5)
    {
        const auto shown = juce::ImageFileFormat::loadFrom (juce::File (EMBERWICK_SOURCE_DIR).getChildFile ("docs/editor.png"));
        EXPECT_EQ (shown.getBounds(), image.getBounds());
        EXPECT_TRUE (juce::File (EMBERWICK_SOURCE_DIR).getChildFile ("README.md").loadFileAsString().contains ("](docs/editor.png)"));
    }
    std::cout << "[ screenshot ] " << file.getFullPathName() << std::endl;
}

std::string caseName (const ::testing::TestParamInfo<ScreenshotCase>& info)
{
    static const char* const scenes[] = { "", "AmpTab", "PowerOff" };
    return "Scale" + std::to_string ((int) (info.param.scale * 10)) + scenes[(int) info.param.scene];
}

INSTANTIATE_TEST_SUITE_P (Scales, EditorScreenshot, ::testing::ValuesIn (screenshotCases), caseName);
