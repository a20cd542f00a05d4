// Force-included into JUCE's graphics unit only. Under MinGW, libjpeg's Windows configuration
// takes `boolean` from rpcndr.h (global namespace), while JUCE's JPEG loader looks for it in the
// namespace it includes jpeglib.h into.
#pragma once
namespace juce
{
namespace jpeglibNamespace
{
typedef unsigned char boolean;
}
} // namespace juce
