// The whole framework: application, windows, dialogs, data exchange, message maps, GDI,
// controls, files, threads and message boxes.
#pragma once

#include "controls.h"
#include "data_exchange.h"
#include "dc.h"
#include "dialog.h"
#include "file.h"
#include "file_dialog.h"
#include "gdi_objects.h"
#include "geometry.h"
#include "menu.h"
#include "message_box.h"
#include "message_entries.h"
#include "message_map.h"
#include "unique_handle.h"
#include "win_app.h"
#include "win_thread.h"
#include "wnd.h"
