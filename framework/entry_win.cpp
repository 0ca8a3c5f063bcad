// The program's entry: a separate library, so that test programs (which bring their own main)
// can link the framework without it.
#include <windows.h>

#include "framework/win_app.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand) {
  return AfxWinMain(instance, showCommand);
}
