// The eight genre presets the amplifier holds (recalled as slots 16-23): the factory image
// with a genre's EQ curve on the ten bands of every channel.
#pragma once

#include "device/param_image.h"
#include "device/protocol.h"

// index 0..GENRE_PRESET_COUNT-1: pop, rock, metal, electronic, jazz, classical, dance, vocal.
ParamImage GenrePresetImage(int index);

// Puts preset index's curve on the band gains of every channel of image.
void ApplyGenreCurve(ParamImage& image, int index);
