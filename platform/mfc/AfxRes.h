/*
 * Gives fixed numbers to the strings, message prompts and menu commands that resources and message
 * maps refer to by id. The constants are inline constexpr, so they can serve as case labels and be
 * included in many sources without duplicate definitions. Each value lies between 0xE000 and
 * 0xFFFF, so it fits the 16-bit id that WM_COMMAND carries, but turns negative if held in a signed
 * short.
 */
#pragma once
// The framework's command and string ids, with their Windows values.

#include "platform/win32/WinTypes.h"

inline constexpr UINT AFX_IDS_APP_TITLE = 57344;
inline constexpr UINT AFX_IDS_IDLEMESSAGE = 57345;
inline constexpr UINT AFX_IDS_UNTITLED = 61443;
inline constexpr UINT AFX_IDS_SAVEFILE = 61441;
inline constexpr UINT AFX_IDS_SAVEFILECOPY = 61444;
inline constexpr UINT AFX_IDP_FAILED_TO_OPEN_DOC = 61697;
inline constexpr UINT AFX_IDP_FAILED_TO_SAVE_DOC = 61698;
inline constexpr UINT AFX_IDP_ASK_TO_SAVE = 61699;
inline constexpr UINT AFX_IDP_PARSE_INT = 61704;
inline constexpr UINT AFX_IDP_PARSE_REAL = 61705;
inline constexpr UINT AFX_IDP_PARSE_INT_RANGE = 61706;
inline constexpr UINT AFX_IDP_PARSE_REAL_RANGE = 61707;
inline constexpr UINT AFX_IDP_PARSE_STRING_SIZE = 61708;
inline constexpr UINT AFX_IDP_FAILED_INVALID_PATH = 61713;
inline constexpr UINT AFX_IDP_COMMAND_FAILURE = 61716;
// Stands apart from the other PARSE ids: a range test over 61704 to 61708 does not catch it.
inline constexpr UINT AFX_IDP_PARSE_UINT = 61730;
inline constexpr UINT AFX_IDP_NO_PRINTER = 61760;
inline constexpr UINT AFX_IDP_PRINT_FAILED = 61761;

inline constexpr UINT ID_FILE_NEW = 57600;
inline constexpr UINT ID_FILE_OPEN = 57601;
inline constexpr UINT ID_FILE_CLOSE = 57602;
inline constexpr UINT ID_FILE_SAVE = 57603;
inline constexpr UINT ID_FILE_SAVE_AS = 57604;
inline constexpr UINT ID_FILE_PAGE_SETUP = 57605;
inline constexpr UINT ID_FILE_PRINT_SETUP = 57606;
inline constexpr UINT ID_FILE_PRINT = 57607;
inline constexpr UINT ID_FILE_PRINT_DIRECT = 57608;
inline constexpr UINT ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr UINT ID_FILE_MRU_FILE1 = 57616;
// Same value as ID_FILE_MRU_FILE1, so a switch cannot have both as case labels.
inline constexpr UINT ID_FILE_MRU_FIRST = 57616;
inline constexpr UINT ID_FILE_MRU_FILE6 = 57621;
// The range is inclusive and holds 16 ids: 57631 - 57616 + 1. An entry's zero-based index is its
// id minus ID_FILE_MRU_FIRST, so FILE6 gives 5. It cannot grow upwards, because 57632 is
// ID_EDIT_CLEAR.
inline constexpr UINT ID_FILE_MRU_LAST = 57631;
inline constexpr UINT ID_EDIT_CLEAR = 57632;
inline constexpr UINT ID_EDIT_CLEAR_ALL = 57633;
inline constexpr UINT ID_EDIT_COPY = 57634;
inline constexpr UINT ID_EDIT_CUT = 57635;
inline constexpr UINT ID_EDIT_FIND = 57636;
inline constexpr UINT ID_EDIT_PASTE = 57637;
inline constexpr UINT ID_EDIT_SELECT_ALL = 57642;
inline constexpr UINT ID_EDIT_UNDO = 57643;
inline constexpr UINT ID_WINDOW_NEW = 57648;
inline constexpr UINT ID_APP_ABOUT = 57664;
inline constexpr UINT ID_APP_EXIT = 57665;
inline constexpr UINT ID_NEXT_PANE = 57680;
inline constexpr UINT ID_PREV_PANE = 57681;
inline constexpr UINT ID_VIEW_TOOLBAR = 59392;
// The print preview's own commands.
inline constexpr UINT AFX_ID_PREVIEW_CLOSE = 0xE300;
// 0xE301 has no constant here, so the preview ids are not consecutive.
inline constexpr UINT AFX_ID_PREVIEW_NEXT = 0xE302;
inline constexpr UINT AFX_ID_PREVIEW_PREV = 0xE303;
inline constexpr UINT AFX_ID_PREVIEW_PRINT = 0xE304;
inline constexpr UINT AFX_ID_PREVIEW_ZOOMIN = 0xE305;
inline constexpr UINT AFX_ID_PREVIEW_ZOOMOUT = 0xE306;
// Follows ID_VIEW_TOOLBAR (59392) in value, not the preview ids above it.
inline constexpr UINT ID_VIEW_STATUS_BAR = 59393;
