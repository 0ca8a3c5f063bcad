// The application object: marks the running copy, starts GDI+ and runs the main dialog.
#pragma once

#include <windows.h>

#include "framework/win_app.h"

// Creates the marker of a running console. Sets g_secondInstance when another copy made it
// first; the returned handle keeps the marker alive for as long as the caller holds it.
HANDLE MarkRunningCopy();

class CQuarnApp : public CWinApp {
 public:
  CQuarnApp();
  BOOL InitInstance() override;
};

extern CQuarnApp theApp;
