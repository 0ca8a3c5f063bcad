// Converts the frequencies an image holds between hertz and the 1/36-octave codes of
// amplifiers that work in codes: the ten bands and both crossover slots of every channel.
#pragma once

#include "device/param_image.h"

// Frequencies below the code scale's base (codes below 0) become code 0.
void ImageFreqsToCodes(ParamImage& image);
void ImageFreqsToHz(ParamImage& image);

// The factory image in the given unit, with the given scene word.
ParamImage FactoryImageIn(bool codes, int scene);
