#pragma once

#include <string>

// Product constants shared by the processor and the editor.
namespace Config
{
const std::string DISPLAY_NAME = "Emberwick";
const std::string PRESET_EXTENSION = ".ond";
const std::string DEF_PRESET_NAME = "Default Preset";
} // namespace Config
