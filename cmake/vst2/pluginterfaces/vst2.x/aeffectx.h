// See aeffect.h: FST declares the whole interface in one header.
#pragma once
#include "aeffect.h"
