// The whole framework: application, windows, dialogs, data exchange, message maps, GDI,
// controls, files, threads and message boxes.
#pragma once

#include "framework/controls.h"
#include "framework/data_exchange.h"
#include "framework/dc.h"
#include "framework/dialog.h"
#include "framework/file.h"
#include "framework/file_dialog.h"
#include "framework/gdi_objects.h"
#include "framework/geometry.h"
#include "framework/menu.h"
#include "framework/message_box.h"
#include "framework/message_entries.h"
#include "framework/message_map.h"
#include "framework/win_app.h"
#include "framework/win_thread.h"
#include "framework/wnd.h"
