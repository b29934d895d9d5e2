/*
 * Holds the numbers through which the code that registers a resource and the code that uses it
 * find each other. PaneDialogs.cpp, for example, stores templates and pictures under them, and
 * AlertDlgs.cpp passes one to the main frame as a command. A value may occur once per kind of
 * resource: 361 is both the bitmap IDB_OPTIONS_HEADER1 and the string IDS_ENGINE_FAILED, which
 * works because Windows looks up each kind separately. Within one kind a number has to stay
 * unique. The constants are at global scope, outside the namespace, and are inline so that many
 * source files can include them.
 */
#pragma once
// Resource and command numbers of the application.

#include "platform/win32/WinTypes.h"

namespace lumdex::app {
// Registers the application's strings, menus, accelerators, tool bars, dialogs and pictures
// (once; later calls do nothing).
void registerResources();
// The alerts', layer manager's, properties pane's and options sheet's templates and pictures.
void registerPaneDialogResources();
} // namespace lumdex::app

// Dialogs, menus, pictures.
inline constexpr UINT IDD_ABOUTBOX = 100;
// An MFC frame loads its menu, accelerators, icon and title string under one shared number, so
// treat 128 as taken for all of those kinds.
inline constexpr UINT IDR_MAINFRAME = 128;
inline constexpr UINT IDR_MAINFRAME_256 = 129;
inline constexpr UINT IDR_PlenvoTYPE = 130;
inline constexpr UINT IDR_POPUP_EDIT = 119;
inline constexpr UINT IDR_POPUP_EXPLORER = 174;
inline constexpr UINT IDR_OUTPUT_POPUP = 182;
// 346 and 347 are also the strings IDS_OPENING_FILE and IDS_DRAWING_EXTENSIONS. Menus and strings
// are looked up separately, so the pairs do not meet.
inline constexpr UINT IDR_POPUP_LIST = 346;
inline constexpr UINT IDR_POPUP_LIST2 = 347;
// IDR_POPUP_CONVERT further down is defined as this constant, so a new value here moves both
// names. 351 also serves IDS_CREATE_BROWSER and IDC_PAN.
inline constexpr UINT IDR_POPUP_TREE = 351;
inline constexpr UINT IDB_SPLASH = 371;
inline constexpr UINT IDD_SPLASH = 372;
inline constexpr UINT IDD_PAGE_SETUP = 375;
inline constexpr UINT IDB_ANIMATION = 373;
inline constexpr UINT IDR_LOOKS_MENU = 200;
inline constexpr UINT IDB_NOTICE_BAR = 230;
// The templates registered for this number and for IDD_BULLETIN_ALERT must both keep controls
// 1023, 1025 and 1026, which CAlertDialogBase looks up.
inline constexpr UINT IDD_VERSION_ALERT = 419;
inline constexpr UINT IDD_OPEN_REPORT = 441;
// The picture registered for this icon is icon128.png, so the number in the file name does not
// lead back to 420. For the bitmap IDB_LAYER_FILTERS it does: 369 and filters369.png.
inline constexpr UINT IDI_ALERT = 420;
inline constexpr UINT IDD_BULLETIN_ALERT = 423;
inline constexpr UINT IDD_LAYER_MANAGER = 368;
inline constexpr UINT IDD_OPTIONS_GENERAL = 365;
inline constexpr UINT IDD_OPTIONS_CONVERT = 426;
// The four header bitmaps run from 361 to 364, and each value is also a string: IDS_ENGINE_FAILED,
// IDS_TABS_FAILED, IDS_VIEW_FAILED and IDS_LAYER_COUNT in that order.
inline constexpr UINT IDB_OPTIONS_HEADER1 = 361;
inline constexpr UINT IDB_OPTIONS_HEADER2 = 362;
inline constexpr UINT IDB_OPTIONS_HEADER3 = 363;
inline constexpr UINT IDB_OPTIONS_HEADER4 = 364;
inline constexpr UINT IDB_OPTIONS_PAGES = 367;
// 160 lies apart from the other option strings at 357 to 359, so these texts cannot be reached by
// counting up from one of them.
inline constexpr UINT IDS_OPTIONS_CONVERT = 160;
inline constexpr UINT IDS_OPTIONS_GENERAL = 357;
inline constexpr UINT IDS_OPTIONS_CUSTOMIZE = 358;
inline constexpr UINT IDS_OPTIONS_CAPTION = 359;
inline constexpr UINT IDS_TOOLMODE_RESTART = 382;
inline constexpr UINT IDB_LAYER_FILTERS = 369;
inline constexpr UINT IDB_LAYER_CELLS = 370;
inline constexpr UINT IDB_LAYER_BULBS = 355;
inline constexpr UINT IDB_LAYER_SWATCHES = 360;
inline constexpr UINT IDS_LAYER_COUNT = 364;
// Registered with the same picture file as IDR_PROPERTIES_TOOLBAR. To give it a picture of its
// own, change its row in kImages; the number can stay.
inline constexpr UINT IDB_PROPERTIES_HC = 427;
// Used twice at registration, once for the bitmap and once for the tool bar with its command list.
inline constexpr UINT IDR_PROPERTIES_TOOLBAR = 433;

// Panes and their captions.
inline constexpr UINT ID_VIEW_FILEVIEW = 134;
// MFC takes the status bar text of a command from the string with the command's number. A new
// string should therefore avoid the low command numbers too, such as 134, 149 and 210 to 221.
inline constexpr UINT ID_VIEW_OUTPUTWND = 149;
inline constexpr UINT ID_VIEW_PROPERTIESWND = 32873;
inline constexpr UINT IDS_FILE_VIEW = 156;
inline constexpr UINT IDS_OUTPUT_WND = 157;
inline constexpr UINT IDS_PROPERTIES_WND = 645;

// Strings.
inline constexpr UINT IDP_OLE_INIT_FAILED = 100;
// The strings are grouped by use and not sorted by value: 236 and 237 come after 363 below, for
// example. Search the whole header before giving out a number, since the neighbouring lines do not
// show what is taken.
inline constexpr UINT IDS_STATUS_READY = 122;
inline constexpr UINT IDS_EXPLORER = 305;
inline constexpr UINT IDS_EDIT_MENU = 306;
inline constexpr UINT IDS_OPEN_FILTER = 321;
inline constexpr UINT IDS_DRAWING_EXTENSIONS = 347;
inline constexpr UINT IDS_IMAGE_EXTENSIONS = 348;
inline constexpr UINT IDS_OPEN_TITLE = 349;
inline constexpr UINT IDS_OPEN_FILE = 350;
inline constexpr UINT IDS_CREATE_BROWSER = 351;
inline constexpr UINT IDS_METER_TEXT = 353;
inline constexpr UINT IDS_ENGINE_FAILED = 361;
inline constexpr UINT IDS_VIEW_FAILED = 363;
inline constexpr UINT IDS_DRAWING_GRAPHICS = 236;
inline constexpr UINT IDS_UNLOADING_GRAPHICS = 237;
// 360 is also the bitmap IDB_LAYER_SWATCHES; the two stay apart only because one is loaded as a
// string and the other as a picture.
inline constexpr UINT IDS_BUILDING_GRAPHICS = 360;
inline constexpr UINT IDS_TABS_FAILED = 362;
inline constexpr UINT IDS_PROMPT = 389;
inline constexpr UINT IDS_INVALID_COMMAND = 391;
inline constexpr UINT IDS_CANCELLED = 392;
inline constexpr UINT IDS_ZOOM_PROMPT = 393;
inline constexpr UINT IDS_RELEASE = 394;
inline constexpr UINT IDS_OPEN_FAILED = 397;
// Opening a damaged or unreadable drawing, and the warnings of a read.
inline constexpr UINT IDS_WARNING_LINE = 660;
inline constexpr UINT IDS_WARNING_LINE_COUNTED = 661;
inline constexpr UINT IDS_OPENED_WITH_WARNINGS = 662;
inline constexpr UINT IDS_DAMAGED_AT = 663;
inline constexpr UINT IDS_DAMAGED = 664;
inline constexpr UINT IDS_ASK_RECOVER = 665;
inline constexpr UINT IDS_NOT_OPENED = 666;
inline constexpr UINT IDS_RECOVER_FAILED = 667;
inline constexpr UINT IDS_RECOVERED_STATUS = 668;
inline constexpr UINT IDS_RECOVER_SUMMARY = 669;
inline constexpr UINT IDS_RECOVER_LINE = 670;
inline constexpr UINT IDS_NEWER_RELEASE = 671;
inline constexpr UINT IDS_UNKNOWN_RELEASE = 672;
inline constexpr UINT IDS_EARLY_RELEASE = 673;
// The numbers 660 to 674 are used without a gap, and 675 belongs to IDS_NOT_CONVERTIBLE in the
// batch conversion group. The next unused values in this header are 676 to 689, before the DWF
// messages begin at 690.
inline constexpr UINT IDS_RECOVER_START = 674;
// A drawing that opens while the window answers, and the report of what its read lost.
inline constexpr UINT IDS_READ_PROGRESS = 700;
inline constexpr UINT IDS_OPEN_CANCELLED = 701;
inline constexpr UINT IDS_OPEN_HELD = 702;
inline constexpr UINT IDS_OPEN_BUSY = 703;
inline constexpr UINT IDS_FIRST_DRAW_PROGRESS = 704;
// The first drawing's figure: entities drawn of entities to draw.
inline constexpr UINT IDS_FIRST_DRAW_COUNT = 750;
// The sequence goes on from 704 to 705 here; IDS_FIRST_DRAW_COUNT with its 750 is listed among
// these strings for its subject, not its value.
inline constexpr UINT IDS_RECOVER_RESULT = 705;
inline constexpr UINT IDS_READ_RESULT = 706;
inline constexpr UINT IDS_LOST_ENTITIES = 707;
inline constexpr UINT IDS_LOST_OBJECTS = 708;
inline constexpr UINT IDS_LOST_UNKNOWN = 709;
inline constexpr UINT IDS_PART_REBUILT = 710;
inline constexpr UINT IDS_MAP_REBUILT = 711;
inline constexpr UINT IDS_HEADER_REBUILT = 712;
inline constexpr UINT IDS_CLASSES_REBUILT = 713;
inline constexpr UINT IDS_PART_SKIPPED = 714;
inline constexpr UINT IDS_PAGES_SKIPPED = 715;
inline constexpr UINT IDS_RECOVERED_LOST = 716;
inline constexpr UINT IDS_RECOVERED_ALL_LOST = 717;
inline constexpr UINT IDS_OPENED_LOST = 718;
inline constexpr UINT IDS_REPORT_TITLE_RECOVER = 719;
inline constexpr UINT IDS_REPORT_TITLE_OPEN = 720;
// 700 to 721 are taken without a gap. 722 to 729 are unused in this header, and 730 starts the
// printing texts.
inline constexpr UINT IDS_REPORT_DETAILS = 721;
// A file that is no drawing or not there, a recover that kept no entity, a link not opened.
inline constexpr UINT IDS_NOT_A_DRAWING = 760;
inline constexpr UINT IDS_FILE_NOT_FOUND = 761;
inline constexpr UINT IDS_RECOVERED_NOTHING_KEPT = 762;
inline constexpr UINT IDS_NOTHING_KEPT = 763;
inline constexpr UINT IDS_RECOVERED_NOTHING_TO_CONVERT = 764;
inline constexpr UINT IDS_LINK_NOT_OPENED = 765;
inline constexpr UINT IDS_ENTITIES_CUT = 766;
inline constexpr UINT IDS_UNKNOWN_KIND = 767;
// Why a DWF package was not imported.
inline constexpr UINT IDS_DWF_IMPORT_FAILED = 690;
inline constexpr UINT IDS_DWF_NOT_READABLE = 691;
inline constexpr UINT IDS_DWF_PASSWORD = 692;
inline constexpr UINT IDS_DWF_ENCRYPTED = 693;
inline constexpr UINT IDS_DWF_NO_IMPORTER = 694;
inline constexpr UINT IDS_COLUMN_NAME = 339;
inline constexpr UINT IDS_COLUMN_DATE = 340;
inline constexpr UINT IDS_COLUMN_TYPE = 341;
inline constexpr UINT IDS_COLUMN_SIZE = 342;
inline constexpr UINT IDS_FOLDER_MISSING = 343;
inline constexpr UINT IDS_ADDRESS_LABEL = 344;
inline constexpr UINT IDS_NO_THUMBNAIL = 354;
inline constexpr UINT IDS_PSD_FILE = 411;
inline constexpr UINT IDS_PDF_FILE = 412;
inline constexpr UINT IDS_DXF_FILE = 416;
inline constexpr UINT IDS_FILES_FOUND = 597;
inline constexpr UINT IDS_BUILDING_THUMBNAIL = 598;
inline constexpr UINT IDS_FILES_TOTAL = 599;
inline constexpr UINT IDS_NEED_ONE_TYPE = 613;
inline constexpr UINT IDS_CREATE_CONVERT = 619;
inline constexpr UINT IDS_READ_ERROR = 632;
inline constexpr UINT IDS_BROWSER_TITLE = 307;
inline constexpr UINT IDS_TOOLBAR_STANDARD = 158;
inline constexpr UINT IDS_TOOLBAR_CUSTOMIZE = 159;
inline constexpr UINT IDS_WINDOWS_MENU = 132;
inline constexpr UINT IDS_NOTICE_BUTTON = 231;
inline constexpr UINT IDS_NOTICE_BUTTON_TIP = 232;
inline constexpr UINT IDS_NOTICE_TEXT = 233;
inline constexpr UINT IDS_NOTICE_IMAGE_TIP = 234;
inline constexpr UINT IDS_NOTICE_IMAGE_DESCRIPTION = 235;
inline constexpr UINT IDS_VERSION_ALERT_TITLE = 398;
inline constexpr UINT IDS_VERSION_ALERT_TEXT = 399;
inline constexpr UINT IDS_BULLETIN_ALERT_TITLE = 610;
// 57344 is 0xE000, the value of MFC's AFX_IDS_APP_TITLE, from which the framework loads the
// application's title. The value is fixed by MFC, so it must not be renumbered with the others.
inline constexpr UINT IDS_APP_TITLE_TEXT = 57344;

// Status bar panes.
inline constexpr UINT ID_STATUSBAR_PANE1 = 120;
inline constexpr UINT ID_STATUSBAR_PANE2 = 121;
inline constexpr UINT ID_STATUS_ICON = 102;
inline constexpr UINT ID_STATUS_PROGRESS = 103;
// The status bar's text pane; its double click opens the report of the drawing's open.
inline constexpr UINT ID_STATUS_TEXT = 104;
inline constexpr UINT ID_RIBBON_PROGRESS = 183;

// Commands.
inline constexpr UINT ID_APP_LOOK_FIRST = 210;
// Both ends belong to the range: 210 to 219 gives ten numbers, and ID_APP_LOOK_DEFAULT at 216 has
// to stay among them. The range cannot grow upwards, as 220 is ID_TOOLS_OPTIONS.
inline constexpr UINT ID_APP_LOOK_LAST = 219;
inline constexpr UINT ID_APP_LOOK_DEFAULT = 216;
inline constexpr UINT ID_TOOLS_OPTIONS = 220;
// By MFC custom an application's commands lie from 0x8000 (32768) up to 0xDFFF, with the
// framework's own from 0xE000. A command has to fit in 16 bits, because WM_COMMAND carries it in
// the low word.
inline constexpr UINT ID_VIEW_BROWSE = 32780;
inline constexpr UINT ID_HELP_WEBSITE = 32781;
inline constexpr UINT ID_HELP_ONLINE = 32782;
inline constexpr UINT ID_HELP_FEEDBACK = 32783;
// CMSNDlg passes this number straight to CMainFrame::OnWebLink when its button is clicked, so that
// function can run without a menu command having been sent.
inline constexpr UINT ID_HELP_NEWVERSION = 32784;
inline constexpr UINT ID_VIEW_NOTICEBAR = 221;
inline constexpr UINT ID_VIEW_COMMANDWND = 32772;
inline constexpr UINT ID_VIEW_LOCALRES = 32773;
inline constexpr UINT ID_VIEW_NETRES = 32774;
inline constexpr UINT ID_RIBBON_MINIMIZE = 32775;
inline constexpr UINT ID_FULL_SCREEN = 32776;
inline constexpr UINT ID_SPLIT_HORIZONTAL = 32805;
inline constexpr UINT ID_SPLIT_VERTICAL = 32806;
inline constexpr UINT ID_SYNC_VIEWS = 32807;
inline constexpr UINT ID_NOTICE_BUTTON = 32817;
inline constexpr UINT ID_WINDOW_MANAGER = 131;
inline constexpr UINT ID_CUSTOMIZE = 126;
inline constexpr UINT ID_STATUS_BAR_CLASSIC = 32820;
inline constexpr UINT ID_TOOLBAR_STANDARD = 32821;
inline constexpr UINT ID_ZOOM_WINDOW = 32798;
inline constexpr UINT ID_PAN = 32799;
inline constexpr UINT ID_ZOOM_IN = 32800;
inline constexpr UINT ID_ZOOM_OUT = 32801;
inline constexpr UINT ID_ZOOM_EXTENTS = 32802;
inline constexpr UINT ID_BACKGROUND_COLOUR = 32803;
inline constexpr UINT ID_LAYER_MANAGER = 32804;
inline constexpr UINT ID_ZOOM_ORIGINAL = 32813;
inline constexpr UINT ID_FILE_FIRST = 32832;
inline constexpr UINT ID_FILE_NEXT = 32833;
inline constexpr UINT ID_FILE_PREV = 32834;
inline constexpr UINT ID_FILE_LAST = 32835;
inline constexpr UINT ID_MEASURE_DIST = 32837;
inline constexpr UINT ID_SNAP_SETTINGS = 32839;
// This value lies inside the span of the conversion commands, between ID_CONVERT_CLEAR at 32861
// and ID_CONVERT_OPEN_SOURCE at 32863. A range handler from 32854 to 32867 would catch it as well.
inline constexpr UINT ID_NOTICE_COMMAND = 32862;
inline constexpr UINT ID_MEASURE_AREA = 32872;
// The only command in the properties tool bar's table in PaneDialogs.cpp.
inline constexpr UINT ID_PROPERTIES_CATEGORIZED = 32874;
inline constexpr UINT ID_PROPERTIES_PICK = 32875;

// The browser: its list, the address tool bar and the list's commands.
inline constexpr UINT ID_SHELL_OPEN = 32779;
inline constexpr UINT ID_LIST_CUT = 32785;
inline constexpr UINT ID_LIST_COPY = 32786;
inline constexpr UINT ID_LIST_PASTE = 32787;
inline constexpr UINT ID_LIST_DELETE = 32788;
inline constexpr UINT ID_VIEW_ICONS = 32791;
inline constexpr UINT ID_VIEW_DETAILS = 32792;
inline constexpr UINT ID_THUMBNAIL_FIRST = 32793;
// Five numbers from 32793 to 32797, of which the middle three have no name here but must be kept
// free. The range is closed in by ID_VIEW_DETAILS at 32792 and ID_ZOOM_WINDOW at 32798.
inline constexpr UINT ID_THUMBNAIL_LAST = 32797;
inline constexpr UINT ID_FILE_LIST = 32808;
inline constexpr UINT ID_ADDRESS_GO = 32809;
inline constexpr UINT ID_ADDRESS_COMBO = 32810;
// Not the same as ID_ADDRESS_TOOLBAR, which is 32819; mixing up the two compiles without
// complaint, since both are plain UINT values.
inline constexpr UINT IDR_ADDRESS_TOOLBAR = 32811;
inline constexpr UINT ID_ADDRESS_LABEL = 32812;
inline constexpr UINT ID_THUMBNAIL_BACKGROUND = 32818;
inline constexpr UINT ID_ADDRESS_TOOLBAR = 32819;
inline constexpr UINT ID_SHOW_DWG = 32841;
inline constexpr UINT ID_SHOW_IMAGES = 32842;
inline constexpr UINT ID_SHOW_PDF = 32845;
// Lies away from the other ID_SHOW_ commands at 32841, 32842 and 32845, so the group has to be
// handled by single numbers and not as a range.
inline constexpr UINT ID_SHOW_DWF = 32882;
inline constexpr UINT ID_CONVERT_PICTURES = 32846;
inline constexpr UINT ID_CONVERT_DWF = 32847;
inline constexpr UINT ID_CONVERT_PDF = 32849;
inline constexpr UINT ID_CONVERT_RELEASE = 32850;
// A window message, not a command: 0x0400 is WM_USER, where private messages begin, so the value
// is 1124. Such numbers have meaning only to the window class that defines them.
inline constexpr UINT ID_WM_OPEN_HANDED_OVER = 0x0400 + 100;
// Opens the files held while a drawing opened.
inline constexpr UINT ID_WM_OPEN_HELD = 0x0400 + 101;

// The drawing view's navigation, tools, snaps and mark-up.
inline constexpr UINT IDD_SNAP_SETTINGS = 422;
inline constexpr UINT IDC_PAN = 351;
inline constexpr UINT IDC_ZOOM_WINDOW = 353;
inline constexpr UINT IDC_CROSSHAIR = 421;
inline constexpr UINT IDC_PEN = 436;
inline constexpr UINT IDC_MARK_TEXT = 437;
inline constexpr UINT IDS_COORDINATES = 123;
inline constexpr UINT IDS_ZOOM_WINDOW = 323;
inline constexpr UINT IDS_ZOOM_IN = 324;
inline constexpr UINT IDS_ZOOM_OUT = 325;
inline constexpr UINT IDS_ZOOM_EXTENTS = 326;
inline constexpr UINT IDS_PAN = 327;
inline constexpr UINT IDS_EXECUTE = 355;
inline constexpr UINT IDS_DISTANCE_RESULT = 605;
inline constexpr UINT IDS_AREA_RESULT = 641;
inline constexpr UINT IDS_AREA_PROMPT = 642;
inline constexpr UINT IDS_DISTANCE_PROMPT = 643;
inline constexpr UINT IDS_PROPERTIES_PROMPT = 646;
inline constexpr UINT IDS_PEN_PROMPT = 648;
inline constexpr UINT IDS_MARK_FACE = 649;
inline constexpr UINT IDS_TEXT_PROMPT = 650;
inline constexpr UINT IDS_DELETE_PROMPT = 651;
inline constexpr UINT IDS_LINE_PROMPT = 653;
inline constexpr UINT IDS_RECTANGLE_PROMPT = 654;
inline constexpr UINT ID_VIEW_2DWIREFRAME = 32822;
inline constexpr UINT ID_VIEW_3DWIREFRAME = 32823;
inline constexpr UINT ID_VIEW_HIDDEN = 32824;
// 32825 and 32826 are skipped before this value, so a position in this group cannot be worked out
// by subtracting ID_VIEW_2DWIREFRAME.
inline constexpr UINT ID_VIEW_CONCEPTUAL = 32827;
inline constexpr UINT ID_VIEW_REALISTIC = 32828;
inline constexpr UINT ID_MARKUP_PEN = 32876;
inline constexpr UINT ID_MARKUP_TEXT = 32877;
inline constexpr UINT ID_MARKUP_DELETE = 32878;
inline constexpr UINT ID_MARKUP_LINE = 32879;
// 32881 after it is unused, and ID_SHOW_DWF at 32882 is the highest command in this header, so new
// commands can continue from 32883.
inline constexpr UINT ID_MARKUP_RECTANGLE = 32880;

// The batch conversion window: its list, commands and texts.
inline constexpr UINT IDS_ADD_FILES = 419;
inline constexpr UINT IDS_SKIPPED = 436;
inline constexpr UINT IDS_NOT_CONVERTIBLE = 675;
inline constexpr UINT IDS_CONVERT_COLUMN_NAME = 614;
inline constexpr UINT IDS_CONVERT_COLUMN_SIZE = 615;
inline constexpr UINT IDS_CONVERT_COLUMN_FOLDER = 616;
inline constexpr UINT IDS_CONVERT_COLUMN_STATE = 617;
inline constexpr UINT IDS_CONVERT_COLUMN_TARGET = 618;
inline constexpr UINT IDS_CONVERT_TITLE = 620;
// Used as a base: the third type's word is 621 + 2 = 623. A fifth type would reach 625, which is
// IDS_DRAWING_FILTER, so the block would have to move first.
inline constexpr UINT IDS_CONVERT_KIND_FIRST = 621; // 621..624: the title word of each type
inline constexpr UINT IDS_DRAWING_FILTER = 625;
inline constexpr UINT IDS_VISITING = 626;
inline constexpr UINT IDS_FILES_FOUND_CONVERT = 627;
inline constexpr UINT IDS_CLEAR_LIST_ASK = 628;
inline constexpr UINT IDS_CONVERT_SUMMARY = 629;
inline constexpr UINT IDS_CONVERTING_FILE = 630;
inline constexpr UINT IDS_CHOOSE_TARGET = 631;
inline constexpr UINT IDS_CONVERTING = 633;
inline constexpr UINT IDS_CONVERTED = 634;
inline constexpr UINT IDS_CONVERT_FAILED = 635;
inline constexpr UINT IDS_STOP_ASK = 636;
inline constexpr UINT IDS_CONVERT_COLUMN_ERROR = 637;
inline constexpr UINT IDS_SELECT_TO_REMOVE = 638;
inline constexpr UINT IDS_OVERWRITE_ASK = 639;
inline constexpr UINT IDS_TARGET_EXISTS = 640;
inline constexpr UINT IDS_PRINT_TO_FILE = 655;
inline constexpr UINT IDS_PDF_FILTER = 656;
inline constexpr UINT IDS_NO_DWF_WRITER = 657;
inline constexpr UINT IDS_WRITE_ERROR = 658;
// A print job's progress and its stop.
inline constexpr UINT IDS_PRINTING = 730;
inline constexpr UINT IDS_PRINT_CANCELLED = 731;
// The batch conversion's rows: layouts left out, nothing to print, the recover and its mark.
inline constexpr UINT IDS_EMPTY_LAYOUTS_LEFT_OUT = 732;
inline constexpr UINT IDS_NOTHING_TO_PRINT = 733;
inline constexpr UINT IDS_RECOVER_BATCH_ASK = 734;
inline constexpr UINT IDS_RECOVERED_CONVERTED = 735;
inline constexpr UINT IDS_RECOVERED_NOTE = 736;
// A page set-up's edited plot-style table, offered for saving when the drawing closes.
inline constexpr UINT IDS_SAVE_STYLE_TABLE_ASK = 740;
inline constexpr UINT IDS_STYLE_TABLE_NOT_WRITTEN = 741;
// Menu 351 is the conversion list's context menu.
inline constexpr UINT IDR_POPUP_CONVERT = IDR_POPUP_TREE;
// The conversion commands have gaps at 32858 and 32865, so their order in a menu or tool bar has
// to be listed and cannot be counted.
inline constexpr UINT ID_CONVERT_START = 32854;
inline constexpr UINT ID_CONVERT_PAUSE = 32855;
inline constexpr UINT ID_CONVERT_STOP = 32856;
inline constexpr UINT ID_CONVERT_ADD_FILES = 32857;
inline constexpr UINT ID_CONVERT_ADD_FOLDER = 32859;
inline constexpr UINT ID_CONVERT_REMOVE = 32860;
inline constexpr UINT ID_CONVERT_CLEAR = 32861;
inline constexpr UINT ID_CONVERT_OPEN_SOURCE = 32863;
inline constexpr UINT ID_CONVERT_OPEN_TARGET = 32864;
inline constexpr UINT ID_CONVERT_SOURCE_FOLDER = 32866;
inline constexpr UINT ID_CONVERT_TARGET_FOLDER = 32867;

// The picture views: their context menu and texts.
inline constexpr UINT IDR_POPUP_PICTURE = 350;
inline constexpr UINT IDS_ZOOM_ORIGINAL = 345;
inline constexpr UINT IDS_OPENING_FILE = 346;
inline constexpr UINT IDS_PICTURE_CHANGE = 352;
inline constexpr UINT IDS_NO_PDF_CONTROL = 611;
// Why a picture window shows no picture: too large, damaged or of no known format, unreadable.
inline constexpr UINT IDS_PICTURE_TOO_LARGE = 770;
inline constexpr UINT IDS_PICTURE_DAMAGED = 771;
inline constexpr UINT IDS_PICTURE_UNREADABLE = 772;

// The plot-style editor.
inline constexpr UINT IDD_PS_LINEWEIGHTS = 381;
// The plot-style dialogs take 378 to 381 and are listed from the top down. The 382 that follows is
// a string, IDS_TOOLMODE_RESTART, and does not block a dialog of that number.
inline constexpr UINT IDD_PS_GENERAL = 380;
inline constexpr UINT IDD_PS_FORM_VIEW = 379;
inline constexpr UINT IDD_PS_ADD_STYLE = 378;
