// Ids of the framework tests' resources.
#pragma once

// Gives the framework tests' resources, controls and menu commands numbers in separate ranges, 101
// to 199, 1001 to 1010 and from 40001, with no value used twice.
#define IDD_FW_DATA 101
#define IDD_FW_MODAL 102
#define IDD_FW_MODELESS 103
#define IDD_FW_MISSING 199
#define IDM_FW_MENU 110

#define IDC_FW_NUMBER 1001
#define IDC_FW_TEXT 1002
#define IDC_FW_RADIO_A 1003
#define IDC_FW_RADIO_B 1004
#define IDC_FW_RADIO_C 1005
#define IDC_FW_AFTER_GROUP 1006
#define IDC_FW_EDIT 1007
#define IDC_FW_BUTTON 1008
#define IDC_FW_COMBO 1009
#define IDC_FW_LABEL 1010

#define IDM_FW_FIRST 40001
#define IDM_FW_SECOND 40002
