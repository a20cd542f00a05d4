#include "ParameterCallbacks.h"

#include "PluginProcessor.h"

namespace
{
bool isOn (float v)
{
    return v > 0.5f;
}
} // namespace

void ParameterCallbacks::install (OndrixAudioProcessor& p)
{
    p.powerParam.onChange = [&p] (float v) { p.powerOn = isOn (v); };
    p.hostBypassParam.onChange = [&p] (float v) { p.hostBypassed = isOn (v); };
}
