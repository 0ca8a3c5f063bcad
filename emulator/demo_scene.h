// The emulated console's demo scene: a tuned image that the emulated amplifier of quarn-emu.exe
// starts with, so that the console shows non-flat curves (front channels with a few cuts and
// boosts and both crossovers set, subwoofers with a low-pass). Test amplifiers keep the factory
// image.
#pragma once

#include "device/param_image.h"

// The factory image with the demo tuning, in hertz, inside every sanitizer range.
ParamImage DemoSceneImage();
