// Where the views meet the EQ response panel: the panel shows the current channel's filter
// slots and the selected one. Until the panel exists these have nothing to update.
#include "app/mic.h"

void CMic::HandBandToPanel(int /*slot*/) {}

void CMic::SelectPanelSlot(int /*slot*/) {}
