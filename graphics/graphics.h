// The vector graphics library's public headers in one.
#pragma once

#include "graphics/color.h"
#include "graphics/fatal.h"
#include "graphics/image.h"
#include "graphics/init.h"
#include "graphics/line.h"
#include "graphics/rasedgeflag.h"
#include "graphics/log.h"
#include "graphics/memory.h"
#include "graphics/rect.h"
#include "graphics/render_buffer.h"
#include "graphics/shapes.h"
#include "graphics/text.h"
#include "graphics/vec.h"
