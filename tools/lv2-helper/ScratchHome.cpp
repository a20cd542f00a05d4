// Linked into JUCE's LV2 manifest helper: the helper instantiates the plug-in, which creates its
// preset folder under HOME. Point HOME at a folder inside the build tree before main runs.
#include <cstdlib>
#include <sys/stat.h>

namespace
{
struct ScratchHome
{
    ScratchHome()
    {
        ::mkdir (EMBERWICK_LV2_HELPER_HOME, 0755);
        ::setenv ("HOME", EMBERWICK_LV2_HELPER_HOME, 1);
        ::unsetenv ("XDG_CONFIG_HOME");
    }
};

const ScratchHome scratchHome;
} // namespace
