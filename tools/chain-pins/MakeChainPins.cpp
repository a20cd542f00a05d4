// Writes one reference file per case of ChainPins.h into the given folder, and the long run's
// hash beside its excerpts.

#include "ChainPins.h"

#include <juce_events/juce_events.h>

#include <cstdio>

// Stops at the first failure with exit code 1, leaving the files written so far in place; a wrong
// argument count gives 2.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    // A relative argument is resolved against the working directory, while an absolute path is
    // taken as it is.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! folder.createDirectory())
        return 1;

    for (const auto& c : chain_pins::referenceCases())
    {
        // A negative pattern selects 512 instead, so -1 gives 512 while 0 is passed on unchanged.
        chain_pins::Renderer renderer (c.scene, c.rate, c.pattern >= 0 ? c.pattern : 512, c.variant);
        const auto out = renderer.render();
        const auto path = folder.getChildFile (chain_pins::fileName (c)).getFullPathName().toStdString();
        if (out.empty() || ! chain_pins::write (path, chain_pins::stored (out, c.variant)))
        {
            std::fprintf (stderr, "failed: %s\n", path.c_str());
            return 1;
        }
        std::printf ("%s\n", path.c_str());
        if (c.variant == chain_pins::Variant::longRun)
        {
            // The hash is taken over the whole render in out, not over what stored returned for
            // the reference file.
            const auto hashFile = folder.getChildFile (chain_pins::hashFileName (c));
            if (! hashFile.replaceWithText (chain_pins::hash (out) + "\n"))
            {
                std::fprintf (stderr, "failed: %s\n", hashFile.getFullPathName().toRawUTF8());
                return 1;
            }
            std::printf ("%s\n", hashFile.getFullPathName().toRawUTF8());
        }
    }
    return 0;
}
