// The vector graphics library's public headers in one.
#pragma once

#include "color.h"
#include "fatal.h"
#include "image.h"
#include "init.h"
#include "line.h"
#include "rasedgeflag.h"
#include "log.h"
#include "memory.h"
#include "rect.h"
#include "render_buffer.h"
#include "shapes.h"
#include "text.h"
#include "vec.h"
