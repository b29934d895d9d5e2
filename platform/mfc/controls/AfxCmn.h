/*
 * Lets code written for MFC drive list and tree windows by message: a caller names an item or
 * fills a structure, a class member sends it as WPARAM and LPARAM, and the answer comes back as
 * the result or in the same structure. CListCtrl and CTreeCtrl declare no data of their own, so
 * rows and nodes live in the control and its window must exist before the members are of use.
 * Changes travel the other way as WM_NOTIFY structures that begin with an NMHDR, whose code tells
 * which structure the pointer leads to. CImageList instead holds a handle and works through the
 * ImageList_ functions. Values and field order are a binary contract with callers, and three size
 * asserts guard part of it.
 */
#pragma once
// The common controls: image lists, the list view ("SysListView32") and the tree view
// ("SysTreeView32") with their messages, notifications and structures under Windows' numbers,
// and the framework's classes over them (CImageList, CListCtrl, CListView, CTreeCtrl). The
// members send the controls' messages, so a call from another thread is served by the control's
// thread.

#include "platform/mfc/AfxDialog.h"
#include "platform/mfc/AfxWin.h"

// The forward declaration is enough to declare a function returning a QImage, and keeps Qt's
// headers out of files that include this one. A file that calls imageListImage has to include the
// full type itself.
class QImage;

// Image lists.
struct _IMAGELIST;
using HIMAGELIST = _IMAGELIST*;

// This bit is independent of the colour depth and is combined with one of the depths below, as in
// ILC_COLOR32 | ILC_MASK = 0x21.
inline constexpr UINT ILC_MASK = 0x0001;
// The depths are values of one field, not separate bits: ILC_COLOR24 (0x18) contains the bits of
// both ILC_COLOR16 (0x10) and ILC_COLOR8 (0x08). Mask with 0xFE and compare for equality; a plain
// & test for 8 bits would also succeed for 24.
inline constexpr UINT ILC_COLOR = 0x0000;
inline constexpr UINT ILC_COLORDDB = 0x00FE;
inline constexpr UINT ILC_COLOR4 = 0x0004;
inline constexpr UINT ILC_COLOR8 = 0x0008;
inline constexpr UINT ILC_COLOR16 = 0x0010;
inline constexpr UINT ILC_COLOR24 = 0x0018;
inline constexpr UINT ILC_COLOR32 = 0x0020;
inline constexpr UINT ILD_NORMAL = 0x0000;
inline constexpr UINT ILD_TRANSPARENT = 0x0001;
inline constexpr UINT ILD_BLEND25 = 0x0002;
inline constexpr UINT ILD_BLEND50 = 0x0004;
inline constexpr UINT ILD_MASK = 0x0010;
inline constexpr UINT ILD_IMAGE = 0x0020;
// Focus and selection are other names for the two blend strengths, so a drawing routine can't tell
// ILD_SELECTED from ILD_BLEND50.
inline constexpr UINT ILD_FOCUS = ILD_BLEND25;
inline constexpr UINT ILD_SELECTED = ILD_BLEND50;
// A real COLORREF is 0x00BBGGRR with a zero top byte. CLR_NONE and CLR_DEFAULT set that byte and
// so can't collide with a colour, white being 0x00FFFFFF; test for them before splitting a value
// into channels.
inline constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
inline constexpr COLORREF CLR_DEFAULT = 0xFF000000;

// An image list of `width` x `height` images kept in the depth of `flags` (16 bits keep five bits
// of each channel, 24 bits drop the alpha, 32 bits keep it); ILC_MASK makes the mask colour of
// an added bitmap transparent. Null for a size below 1 or above 4096.
HIMAGELIST ImageList_Create(int width, int height, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
// Grows or shrinks the list; new images are blank (transparent).
BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count);
// Adds the images of a bitmap strip (as many as its width holds, at least one); the index of the
// first, -1 on failure. A mask bitmap marks transparent pixels with white.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// Takes transparency from one colour of the bitmap itself, where ImageList_Add reads it from a
// second bitmap.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask);
BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask);
// index -1 adds the icon; the index it took, -1 on failure.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
// An icon of image `index` (DestroyIcon frees it); null for an index out of range.
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);
BOOL ImageList_Remove(HIMAGELIST list, int index);
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
COLORREF ImageList_GetBkColor(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* width, int* height);
// Draws the image: ILD_TRANSPARENT (or a background of CLR_NONE) leaves the transparent pixels,
// otherwise they take the background colour.
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style);

namespace lumdex::mfc {
// The image as a 32-bit picture with its alpha; a null image for a bad list or index.
QImage imageListImage(HIMAGELIST list, int index);
// The report view's header shows the sort arrow on `column` (-1: none).
void setListSortIndicator(HWND list, int column, bool ascending);
} // namespace lumdex::mfc

class CImageList : public CObject {
  DECLARE_DYNCREATE(CImageList)
public:
  CImageList() = default;
  ~CImageList() override;
  // A copy would leave two objects holding one handle, with nothing to say which of them gives it
  // up. Ownership moves by Detach on one object and Attach on another.
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;
  // The implicit conversion lets a CImageList be passed straight to the ImageList_ functions. It
  // lends the handle and the object goes on holding it, so don't destroy the list through it.
  operator HIMAGELIST() const { return m_hImageList; }
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }
  static CImageList* FromHandle(HIMAGELIST list);
  BOOL Attach(HIMAGELIST list);
  HIMAGELIST Detach();

  BOOL Create(int width, int height, UINT flags, int initial, int grow);
  // From the bitmap resource: images `width` wide, `mask` transparent (CLR_NONE: none).
  BOOL Create(UINT bitmapId, int width, int grow, COLORREF mask);
  BOOL DeleteImageList();
  int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
  BOOL SetImageCount(UINT count) { return ImageList_SetImageCount(m_hImageList, count); }
  int Add(CBitmap* bitmap, CBitmap* mask);
  // The type of the second argument picks the overload: a CBitmap pointer is a mask, a COLORREF a
  // transparent colour. A bare 0 converts to either and doesn't compile, so write nullptr or a
  // typed colour.
  int Add(CBitmap* bitmap, COLORREF mask);
  // Index -1 turns replacing into appending, so the result is the new image's index. The first
  // icon gives 0, which is success; compare with -1 for failure.
  int Add(HICON icon) { return ImageList_ReplaceIcon(m_hImageList, -1, icon); }
  BOOL Replace(int index, CBitmap* bitmap, CBitmap* mask);
  // Returns an index, unlike the bitmap overload's BOOL, so replacing image 0 succeeds with 0.
  // Passing -1 here appends an icon just as Add does.
  int Replace(int index, HICON icon) { return ImageList_ReplaceIcon(m_hImageList, index, icon); }
  // Each call makes an icon that the caller has to free with DestroyIcon. The flags of 0 are
  // ILD_NORMAL, so no blend is asked for.
  HICON ExtractIcon(int index) { return ImageList_GetIcon(m_hImageList, index, 0); }
  BOOL Remove(int index) { return ImageList_Remove(m_hImageList, index); }
  BOOL Draw(CDC* dc, int index, POINT point, UINT style);
  COLORREF SetBkColor(COLORREF color) { return ImageList_SetBkColor(m_hImageList, color); }
  COLORREF GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }

  // Null until a list is created or attached. The inline members pass it on unchecked, so a null
  // handle reaches the ImageList_ functions as it is.
  HIMAGELIST m_hImageList = nullptr;
};

// Notifications of the common controls (WM_NOTIFY codes).
inline constexpr int NM_CLICK = -2;
// The codes are negative ints, while Windows keeps NMHDR's code in an unsigned field, where
// NM_DBLCLK (-3) reads as 0xFFFFFFFD. Cast the field to int before a switch, as a negative case
// label does not convert to an unsigned type without narrowing.
inline constexpr int NM_DBLCLK = -3;
inline constexpr int NM_RETURN = -4;
inline constexpr int NM_RCLICK = -5;
inline constexpr int NM_RDBLCLK = -6;
inline constexpr int NM_SETFOCUS = -7;
inline constexpr int NM_KILLFOCUS = -8;

// The CHANGING code is sent before the change and CHANGED after it. By Windows' convention a
// nonzero answer to the first refuses the change, while the second only reports it.
inline constexpr int LVN_ITEMCHANGING = -100;
inline constexpr int LVN_ITEMCHANGED = -101;
inline constexpr int LVN_INSERTITEM = -102;
inline constexpr int LVN_DELETEITEM = -103;
inline constexpr int LVN_DELETEALLITEMS = -104;
inline constexpr int LVN_COLUMNCLICK = -108;
inline constexpr int LVN_ITEMACTIVATE = -114;
inline constexpr int LVN_KEYDOWN = -155;
inline constexpr int LVN_GETINFOTIPW = -158;
inline constexpr int LVN_BEGINLABELEDITW = -175;
inline constexpr int LVN_ENDLABELEDITW = -176;
// The plain names stand for the wide-character codes, as the W forms are the ones declared here.
inline constexpr int LVN_BEGINLABELEDIT = LVN_BEGINLABELEDITW;
inline constexpr int LVN_ENDLABELEDIT = LVN_ENDLABELEDITW;

inline constexpr int TVN_KEYDOWN = -412;
// List view codes run from -100 to -176 and tree view codes from -412 to -458, so the two sets
// never overlap. As with the list, the -ING forms come before the event and the -ED forms after
// it.
inline constexpr int TVN_SELCHANGINGW = -450;
inline constexpr int TVN_SELCHANGEDW = -451;
inline constexpr int TVN_ITEMEXPANDINGW = -454;
inline constexpr int TVN_ITEMEXPANDEDW = -455;
inline constexpr int TVN_DELETEITEMW = -458;
inline constexpr int TVN_SELCHANGING = TVN_SELCHANGINGW;
inline constexpr int TVN_SELCHANGED = TVN_SELCHANGEDW;
inline constexpr int TVN_ITEMEXPANDING = TVN_ITEMEXPANDINGW;
inline constexpr int TVN_ITEMEXPANDED = TVN_ITEMEXPANDEDW;

// List view.
inline constexpr DWORD LVS_ICON = 0x0000;
inline constexpr DWORD LVS_REPORT = 0x0001;
inline constexpr DWORD LVS_SMALLICON = 0x0002;
inline constexpr DWORD LVS_LIST = 0x0003;
// The view is a two-bit number, not a set of flags: LVS_LIST (3) equals LVS_REPORT |
// LVS_SMALLICON, and LVS_ICON is 0. Compare (style & LVS_TYPEMASK) with the wanted view; style &
// LVS_REPORT alone is also true for a list in LVS_LIST.
inline constexpr DWORD LVS_TYPEMASK = 0x0003;
inline constexpr DWORD LVS_SINGLESEL = 0x0004;
inline constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
inline constexpr DWORD LVS_SORTASCENDING = 0x0010;
inline constexpr DWORD LVS_SORTDESCENDING = 0x0020;
// By Windows' rule a list view destroys its image lists when it goes away unless this style is
// set. Set it when a CImageList or another control still holds the same list.
inline constexpr DWORD LVS_SHAREIMAGELISTS = 0x0040;
inline constexpr DWORD LVS_NOLABELWRAP = 0x0080;
inline constexpr DWORD LVS_AUTOARRANGE = 0x0100;
inline constexpr DWORD LVS_EDITLABELS = 0x0200;
inline constexpr DWORD LVS_OWNERDRAWFIXED = 0x0400;
inline constexpr DWORD LVS_ALIGNLEFT = 0x0800;
inline constexpr DWORD LVS_NOSCROLL = 0x2000;
inline constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
inline constexpr DWORD LVS_NOSORTHEADER = 0x8000;

// These belong to a separate style word that is set by message after the window exists. They reuse
// the bit values of the LVS_ styles, LVS_EX_GRIDLINES and LVS_REPORT both being 1, so passing one
// to Create as a window style would ask for something else.
inline constexpr DWORD LVS_EX_GRIDLINES = 0x0001;
inline constexpr DWORD LVS_EX_SUBITEMIMAGES = 0x0002;
inline constexpr DWORD LVS_EX_CHECKBOXES = 0x0004;
inline constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020;
inline constexpr DWORD LVS_EX_INFOTIP = 0x0400;
inline constexpr DWORD LVS_EX_LABELTIP = 0x4000;
inline constexpr DWORD LVS_EX_DOUBLEBUFFER = 0x00010000;

// Messages are offsets from this base, so LVM_GETITEMW is 0x1000 + 75 = 0x104B. The highest offset
// here is 118 (0x1076), which stays below the tree view's base of 0x1100.
inline constexpr UINT LVM_FIRST = 0x1000;
inline constexpr UINT LVM_GETBKCOLOR = LVM_FIRST + 0;
inline constexpr UINT LVM_SETBKCOLOR = LVM_FIRST + 1;
inline constexpr UINT LVM_GETIMAGELIST = LVM_FIRST + 2;
inline constexpr UINT LVM_SETIMAGELIST = LVM_FIRST + 3;
inline constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
inline constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
inline constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
inline constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
inline constexpr UINT LVM_GETITEMRECT = LVM_FIRST + 14;
inline constexpr UINT LVM_HITTEST = LVM_FIRST + 18;
inline constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
inline constexpr UINT LVM_REDRAWITEMS = LVM_FIRST + 21;
inline constexpr UINT LVM_ARRANGE = LVM_FIRST + 22;
inline constexpr UINT LVM_GETEDITCONTROL = LVM_FIRST + 24;
inline constexpr UINT LVM_DELETECOLUMN = LVM_FIRST + 28;
inline constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
inline constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
inline constexpr UINT LVM_GETHEADER = LVM_FIRST + 31;
inline constexpr UINT LVM_GETTOPINDEX = LVM_FIRST + 39;
inline constexpr UINT LVM_GETCOUNTPERPAGE = LVM_FIRST + 40;
inline constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
inline constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
inline constexpr UINT LVM_SETITEMCOUNT = LVM_FIRST + 47;
inline constexpr UINT LVM_SORTITEMS = LVM_FIRST + 48;
inline constexpr UINT LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;
inline constexpr UINT LVM_SETICONSPACING = LVM_FIRST + 53;
inline constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;
inline constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;
inline constexpr UINT LVM_GETSUBITEMRECT = LVM_FIRST + 56;
inline constexpr UINT LVM_SUBITEMHITTEST = LVM_FIRST + 57;
inline constexpr UINT LVM_GETSELECTIONMARK = LVM_FIRST + 66;
inline constexpr UINT LVM_SETSELECTIONMARK = LVM_FIRST + 67;
inline constexpr UINT LVM_GETITEMW = LVM_FIRST + 75;
inline constexpr UINT LVM_SETITEMW = LVM_FIRST + 76;
inline constexpr UINT LVM_INSERTITEMW = LVM_FIRST + 77;
inline constexpr UINT LVM_FINDITEMW = LVM_FIRST + 83;
inline constexpr UINT LVM_GETCOLUMNW = LVM_FIRST + 95;
inline constexpr UINT LVM_SETCOLUMNW = LVM_FIRST + 96;
inline constexpr UINT LVM_INSERTCOLUMNW = LVM_FIRST + 97;
inline constexpr UINT LVM_GETITEMTEXTW = LVM_FIRST + 115;
inline constexpr UINT LVM_SETITEMTEXTW = LVM_FIRST + 116;
inline constexpr UINT LVM_EDITLABELW = LVM_FIRST + 118;

// LVIF_ bits say which fields of an LVITEMW count. When setting, a field whose bit is absent is
// ignored; when reading, it isn't filled in.
inline constexpr UINT LVIF_TEXT = 0x0001;
inline constexpr UINT LVIF_IMAGE = 0x0002;
inline constexpr UINT LVIF_PARAM = 0x0004;
inline constexpr UINT LVIF_STATE = 0x0008;
inline constexpr UINT LVIF_INDENT = 0x0010;
inline constexpr UINT LVIS_FOCUSED = 0x0001;
inline constexpr UINT LVIS_SELECTED = 0x0002;
inline constexpr UINT LVIS_CUT = 0x0004;
inline constexpr UINT LVIS_DROPHILITED = 0x0008;
// Zero sets no condition, so a search with it visits each row in turn. LVNI_FOCUSED and
// LVNI_SELECTED have the same values as the matching LVIS_ states.
inline constexpr UINT LVNI_ALL = 0x0000;
inline constexpr UINT LVNI_FOCUSED = 0x0001;
inline constexpr UINT LVNI_SELECTED = 0x0002;
inline constexpr UINT LVNI_ABOVE = 0x0100;
inline constexpr UINT LVNI_BELOW = 0x0200;
inline constexpr UINT LVNI_TOLEFT = 0x0400;
inline constexpr UINT LVNI_TORIGHT = 0x0800;
inline constexpr UINT LVCF_FMT = 0x0001;
inline constexpr UINT LVCF_WIDTH = 0x0002;
inline constexpr UINT LVCF_TEXT = 0x0004;
inline constexpr UINT LVCF_SUBITEM = 0x0008;
inline constexpr int LVCFMT_LEFT = 0x0000;
inline constexpr int LVCFMT_RIGHT = 0x0001;
inline constexpr int LVCFMT_CENTER = 0x0002;
inline constexpr UINT LVHT_NOWHERE = 0x0001;
inline constexpr UINT LVHT_ONITEMICON = 0x0002;
inline constexpr UINT LVHT_ONITEMLABEL = 0x0004;
inline constexpr UINT LVHT_ONITEMSTATEICON = 0x0008;
// The union is 0x02 | 0x04 | 0x08 = 0x0E. A hit reports the part that was struck, so test flags &
// LVHT_ONITEM for nonzero rather than for equality.
inline constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;
inline constexpr int LVIR_BOUNDS = 0;
inline constexpr int LVIR_ICON = 1;
inline constexpr int LVIR_LABEL = 2;
inline constexpr int LVIR_SELECTBOUNDS = 3;
inline constexpr int LVSIL_NORMAL = 0;
inline constexpr int LVSIL_SMALL = 1;
inline constexpr int LVSIL_STATE = 2;
// These negative values go where a pixel width is expected and ask the control to measure: -1 fits
// the cell texts, -2 takes the heading into account as well.
inline constexpr int LVSCW_AUTOSIZE = -1;
inline constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;
inline constexpr UINT LVA_DEFAULT = 0x0000;

// The same structure serves to insert, set and read. The stateMask limits which state bits matter:
// state 0x2 with stateMask 0x3 selects the row and clears its focus, whereas stateMask 0x2 leaves
// the focus alone. To read text, the caller points pszText at its own buffer and gives its size in
// cchTextMax. No LVIF_ bit is declared here for iGroupId and the fields after it, but they keep
// Windows' layout.
struct LVITEMW {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
  int iGroupId;
  UINT cColumns;
  UINT* puColumns;
  int* piColFmt;
  int iGroup;
};
using LVITEM = LVITEMW;

// LVCF_ bits mark the fields in use, as LVIF_ bits do for items. The fields from iImage on have no
// bit declared here; they must stay so that the size and offsets match Windows.
struct LVCOLUMNW {
  UINT mask;
  int fmt;
  int cx;
  LPWSTR pszText;
  int cchTextMax;
  int iSubItem;
  int iImage;
  int iOrder;
  int cxMin;
  int cxDefault;
  int cxIdeal;
};
using LVCOLUMN = LVCOLUMNW;

// The caller fills in pt, in client coordinates, and the control writes the rest. With a plain
// LVM_HITTEST don't rely on iSubItem; LVM_SUBITEMHITTEST is the one that finds the column.
struct LVHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
  int iGroup;
};

// The flags choose the key: LVFI_PARAM compares lParam, while the string flags compare psz. Fill
// in the one that the flags name.
struct LVFINDINFOW {
  UINT flags;
  LPCWSTR psz;
  LPARAM lParam;
  POINT pt;
  UINT vkDirection;
};
inline constexpr UINT LVFI_PARAM = 0x0001;
inline constexpr UINT LVFI_STRING = 0x0002;
inline constexpr UINT LVFI_PARTIAL = 0x0008;

// A change notification carries both states, so a handler can see what really changed: (uNewState
// ^ uOldState) & LVIS_SELECTED is nonzero just when the selection flipped. For old 0x1 and new 0x3
// it gives 0x2. A handler that skips this test also runs for mere focus moves.
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};
using LPNMLISTVIEW = NMLISTVIEW*;
// The sum on 64 bits is 24 for NMHDR, 20 for five 4-byte fields and 8 for the point, making 52; 4
// bytes of padding align lParam at 56, and its 8 bytes end at 64. A build with 32-bit pointers
// fails here.
static_assert(sizeof(NMLISTVIEW) == 64);

// LVN_GETINFOTIPW, sent with LVS_EX_INFOTIP when the mouse rests on a row: the parent writes the
// text shown into pszText (cchTextMax units with the terminating zero; empty shows nothing).
// dwFlag is LVGIT_UNFOLDED and the buffer starts empty; iSubItem is the column under the mouse.
inline constexpr DWORD LVGIT_UNFOLDED = 0x0001;
struct NMLVGETINFOTIPW {
  NMHDR hdr;
  DWORD dwFlag;
  LPWSTR pszText;
  int cchTextMax;
  int iItem;
  int iSubItem;
  LPARAM lParam;
};

// The fields up to lParam match NMLISTVIEW one for one, so uKeyFlags begins at offset 64, where
// the shorter structure ends. Keep the two in step when changing either.
struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
};
using LPNMITEMACTIVATE = NMITEMACTIVATE*;

// Serves the label editing notifications. By Windows' convention item.pszText is null at the end
// of an edit that was cancelled, so test it before using the text.
struct NMLVDISPINFOW {
  NMHDR hdr;
  LVITEMW item;
};
using NMLVDISPINFO = NMLVDISPINFOW;

// The key notifications are packed, as Windows declares them.
#pragma pack(push, 1)
struct NMLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
// Has the same layout as the list view's structure, so the pointer alone doesn't tell them apart;
// hdr.code does.
struct NMTVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
#pragma pack(pop)
using LPNMLVKEYDOWN = NMLVKEYDOWN*;
using LPNMTVKEYDOWN = NMTVKEYDOWN*;
// Packed, the fields are 24 + 2 + 4 = 30 bytes with flags at offset 26. Natural alignment would
// move flags to 28 and make the size 32, and a reader built for the packed form would get the
// wrong bytes.
static_assert(sizeof(NMLVKEYDOWN) == 30);

// The comparison of SortItems: > 0 puts the second item first; anything else keeps the order.
using PFNLVCOMPARE = int (*)(LPARAM first, LPARAM second, LPARAM sortData);

// Tree view.
struct _TREEITEM;
using HTREEITEM = _TREEITEM*;
// The four values are markers shaped like handles, not pointers to items, and must never be
// dereferenced. Sign extension puts them at the top of the address range: on 64 bits TVI_ROOT is
// 0xFFFFFFFFFFFF0000. They are const rather than constexpr because reinterpret_cast isn't allowed
// in a constant expression.
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x10000));
// This one and the next two are positions for hInsertAfter, whereas TVI_ROOT serves as a parent.
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0xFFFF));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0xFFFE));
inline const HTREEITEM TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0xFFFD));

inline constexpr DWORD TVS_HASBUTTONS = 0x0001;
inline constexpr DWORD TVS_HASLINES = 0x0002;
inline constexpr DWORD TVS_LINESATROOT = 0x0004;
inline constexpr DWORD TVS_EDITLABELS = 0x0008;
inline constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
inline constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
inline constexpr DWORD TVS_FULLROWSELECT = 0x1000;

inline constexpr UINT TV_FIRST = 0x1100;
inline constexpr UINT TVM_DELETEITEM = TV_FIRST + 1;
inline constexpr UINT TVM_EXPAND = TV_FIRST + 2;
inline constexpr UINT TVM_GETITEMRECT = TV_FIRST + 4;
inline constexpr UINT TVM_GETCOUNT = TV_FIRST + 5;
inline constexpr UINT TVM_GETIMAGELIST = TV_FIRST + 8;
inline constexpr UINT TVM_SETIMAGELIST = TV_FIRST + 9;
inline constexpr UINT TVM_GETNEXTITEM = TV_FIRST + 10;
inline constexpr UINT TVM_SELECTITEM = TV_FIRST + 11;
inline constexpr UINT TVM_HITTEST = TV_FIRST + 17;
inline constexpr UINT TVM_SORTCHILDREN = TV_FIRST + 19;
inline constexpr UINT TVM_ENSUREVISIBLE = TV_FIRST + 20;
inline constexpr UINT TVM_INSERTITEMW = TV_FIRST + 50;
inline constexpr UINT TVM_GETITEMW = TV_FIRST + 62;
inline constexpr UINT TVM_SETITEMW = TV_FIRST + 63;

// TVGN_ values are codes for one relation at a time and can't be combined: TVGN_NEXT |
// TVGN_PREVIOUS would equal TVGN_PARENT.
inline constexpr UINT TVGN_ROOT = 0x0000;
inline constexpr UINT TVGN_NEXT = 0x0001;
inline constexpr UINT TVGN_PREVIOUS = 0x0002;
inline constexpr UINT TVGN_PARENT = 0x0003;
inline constexpr UINT TVGN_CHILD = 0x0004;
inline constexpr UINT TVGN_FIRSTVISIBLE = 0x0005;
inline constexpr UINT TVGN_NEXTVISIBLE = 0x0006;
inline constexpr UINT TVGN_PREVIOUSVISIBLE = 0x0007;
inline constexpr UINT TVGN_DROPHILITE = 0x0008;
// The caret is the selected item. The same code is used to ask for it with TVM_GETNEXTITEM and to
// move it with TVM_SELECTITEM.
inline constexpr UINT TVGN_CARET = 0x0009;
inline constexpr UINT TVE_COLLAPSE = 0x0001;
inline constexpr UINT TVE_EXPAND = 0x0002;
// Toggle is the two lower bits together (1 | 2 = 3), so compare for equality: code & TVE_EXPAND is
// nonzero for a toggle too.
inline constexpr UINT TVE_TOGGLE = 0x0003;
// A modifier used together with TVE_COLLAPSE, giving 0x8001. By Windows' rule the collapse then
// also removes the child items, so handles kept to them go stale.
inline constexpr UINT TVE_COLLAPSERESET = 0x8000;
inline constexpr UINT TVIF_TEXT = 0x0001;
inline constexpr UINT TVIF_IMAGE = 0x0002;
inline constexpr UINT TVIF_PARAM = 0x0004;
inline constexpr UINT TVIF_STATE = 0x0008;
inline constexpr UINT TVIF_HANDLE = 0x0010;
inline constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
inline constexpr UINT TVIF_CHILDREN = 0x0040;
inline constexpr UINT TVIS_SELECTED = 0x0002;
inline constexpr UINT TVIS_BOLD = 0x0010;
inline constexpr UINT TVIS_EXPANDED = 0x0020;
inline constexpr UINT TVIS_EXPANDEDONCE = 0x0040;
inline constexpr int TVSIL_NORMAL = 0;
inline constexpr int TVSIL_STATE = 2;
inline constexpr UINT TVC_UNKNOWN = 0x0000;
inline constexpr UINT TVC_BYMOUSE = 0x0001;
inline constexpr UINT TVC_BYKEYBOARD = 0x0002;
inline constexpr UINT TVHT_NOWHERE = 0x0001;
inline constexpr UINT TVHT_ONITEMICON = 0x0002;
inline constexpr UINT TVHT_ONITEMLABEL = 0x0004;
// 0x46 is the icon (0x02), the label (0x04) and one further bit, 0x40, that has no name of its own
// here. The expand button (0x10) is outside it, so a click on the button doesn't count as a click
// on the item.
inline constexpr UINT TVHT_ONITEM = 0x0046;
inline constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
// Goes into cChildren in place of a count. It is nonzero, so code that merely tests cChildren for
// truth takes it as having children.
inline constexpr int I_CHILDRENCALLBACK = -1;

// For get and set calls hItem names the item and mask the fields wanted, so both must be filled in
// even when reading. As with list items, stateMask limits the state bits concerned.
struct TVITEMW {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
};
using TVITEM = TVITEMW;

// The hInsertAfter field takes the handle of a sibling under hParent, or one of TVI_FIRST,
// TVI_LAST and TVI_SORT.
struct TVINSERTSTRUCTW {
  HTREEITEM hParent;
  HTREEITEM hInsertAfter;
  TVITEMW item;
};
using TVINSERTSTRUCT = TVINSERTSTRUCTW;

// The meaning of action depends on hdr.code: for a selection change it is a TVC_ cause, for
// expanding a TVE_ code. The value 2 is thus the keyboard in one and an expansion in the other. A
// selection change fills both items, the one left and the one entered; expanding concerns itemNew,
// and a deletion itemOld.
struct NMTREEVIEWW {
  NMHDR hdr;
  UINT action;
  TVITEMW itemOld;
  TVITEMW itemNew;
  POINT ptDrag;
};
using NMTREEVIEW = NMTREEVIEWW;
using LPNMTREEVIEW = NMTREEVIEWW*;
// On 64 bits NMHDR, action and padding take 24 + 4 + 4 = 32 bytes, each TVITEMW 56 and the point
// 8: 32 + 112 + 8 = 152.
static_assert(sizeof(NMTREEVIEWW) == 152);

struct TVHITTESTINFO {
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
};

// Registers "SysListView32" and "SysTreeView32" (the binding's install does the plain controls;
// the framework does these before it makes a window).
void AfxRegisterCommonControlClasses();

// The list view.
class CListCtrl : public CWnd {
  DECLARE_DYNAMIC(CListCtrl)
public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  BOOL CreateEx(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  ~CListCtrl() override = default;

  int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
  int InsertColumn(int column, LPCTSTR heading, int format = LVCFMT_LEFT, int width = -1,
                   int subItem = -1);
  int InsertColumn(int column, const LVCOLUMN* description);
  BOOL DeleteColumn(int column) {
    return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(column)));
  }
  int GetColumnWidth(int column) const {
    return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column)));
  }
  // The width travels as a signed LPARAM, so LVSCW_AUTOSIZE and LVSCW_AUTOSIZE_USEHEADER arrive as
  // negative numbers and can be passed here in place of pixels.
  BOOL SetColumnWidth(int column, int width) {
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), width));
  }
  BOOL GetColumn(int column, LVCOLUMN* description) const;
  BOOL SetColumn(int column, const LVCOLUMN* description);
  // Use the returned index for the calls that fill the row's other columns. In a sorted list view
  // the row may land somewhere other than the position asked for.
  int InsertItem(int item, LPCTSTR text);
  int InsertItem(int item, LPCTSTR text, int image);
  int InsertItem(const LVITEM* item);
  int InsertItem(UINT mask, int item, LPCTSTR text, UINT state, UINT stateMask, int image,
                 LPARAM data);
  BOOL SetItem(const LVITEM* item);
  BOOL GetItem(LVITEM* item) const;
  BOOL SetItem(int item, int subItem, UINT mask, LPCTSTR text, int image, UINT state,
               UINT stateMask, LPARAM data);
  BOOL SetItemText(int item, int subItem, LPCTSTR text);
  CString GetItemText(int item, int subItem) const;
  int GetItemText(int item, int subItem, LPTSTR buffer, int capacity) const;
  // The data is a plain integer as wide as a pointer. If it holds a pointer, the list doesn't own
  // the object, so the caller has to free it, and not before the row has stopped referring to it.
  BOOL SetItemData(int item, DWORD_PTR data);
  DWORD_PTR GetItemData(int item) const;
  // The mask picks the bits to touch and state gives their new values: (i, 0, LVIS_SELECTED)
  // deselects row i and leaves its focus as it was.
  BOOL SetItemState(int item, UINT state, UINT mask);
  UINT GetItemState(int item, UINT mask) const {
    return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(item), mask));
  }
  // Rows after the deleted one move up by one. To delete rows 2 and 5, delete 5 first; after
  // deleting 2, the old row 5 is at 4.
  BOOL DeleteItem(int item) {
    return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(item)));
  }
  BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
  CImageList* SetImageList(CImageList* list, int kind);
  CImageList* GetImageList(int kind) const;
  // The search starts after `item`, so -1 starts at the top, and -1 comes back when nothing is
  // left. With rows 1 and 3 selected, LVNI_SELECTED gives 1 from -1, then 3 from 1, then -1 from
  // 3.
  int GetNextItem(int item, int flags) const {
    return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(item), flags));
  }
  POSITION GetFirstSelectedItemPosition() const;
  // Returns the row at `position` and moves position to the next selected one. It becomes null
  // after the last, so check it before each call, including the first when nothing is selected.
  int GetNextSelectedItem(POSITION& position) const;
  UINT GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
  int GetSelectionMark() const { return static_cast<int>(SendMessage(LVM_GETSELECTIONMARK)); }
  int SetSelectionMark(int item) {
    return static_cast<int>(SendMessage(LVM_SETSELECTIONMARK, 0, item));
  }
  int HitTest(CPoint point, UINT* flags = nullptr) const;
  int HitTest(LVHITTESTINFO* info) const {
    return static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
  }
  int SubItemHitTest(LVHITTESTINFO* info) {
    return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(info)));
  }
  BOOL GetItemRect(int item, RECT* rect, UINT code) const;
  BOOL GetSubItemRect(int item, int subItem, int area, CRect& rect) const;
  CEdit* EditLabel(int item);
  BOOL EnsureVisible(int item, BOOL partialOk) {
    return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), partialOk));
  }
  BOOL Arrange(UINT code) { return static_cast<BOOL>(SendMessage(LVM_ARRANGE, code)); }
  // Both ends are included: (3, 5) covers three rows.
  BOOL RedrawItems(int first, int last) {
    return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(first), last));
  }
  int GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
  // Counts rows that fit in full. With a top index of 10 and 20 per page, rows 10 to 29 are wholly
  // in view and row 30 may show in part.
  int GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
  // The WPARAM is normally a mask of the styles to change, and 0 there means all of them, so this
  // replaces the whole set. To add a style, pass GetExtendedStyle() | style; otherwise setting
  // gridlines (0x1) would drop a full row select (0x20) set before.
  DWORD SetExtendedStyle(DWORD style) {
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style));
  }
  DWORD GetExtendedStyle() const {
    return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE));
  }
  BOOL SetBkColor(COLORREF color) {
    return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, color));
  }
  COLORREF GetBkColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETBKCOLOR)); }
  CSize SetIconSpacing(int cx, int cy);
  // A stable merge sort by `compare`, which gets the items' data.
  BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data);
  // The search begins with the row after `start`, so the default of -1 covers the list from row 0.
  // To find the next match, pass the last index found.
  int FindItem(LVFINDINFOW* info, int start = -1) const {
    return static_cast<int>(
        SendMessage(LVM_FINDITEMW, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(info)));
  }
  // Owner-drawn report rows (LVS_OWNERDRAWFIXED) are painted here.
  virtual void DrawItem(LPDRAWITEMSTRUCT drawItem);
  // Windows sends owner-draw messages to a control's parent. MFC's parent window offers them back
  // to the child through this hook, which lets the painting live in the list's own class.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// A view whose window is a list view.
class CListView : public CView {
  // Dynamic creation, where CListCtrl has only run-time type information, lets the framework make
  // the view from its run-time class, as a document template does.
  DECLARE_DYNCREATE(CListView)
public:
  // A const member that hands out a list its callers may change, which is why the alias below is
  // mutable. The reference is good only while the view lives.
  CListCtrl& GetListCtrl() const;
  // Empty because the control paints its own rows; the override is still needed, since OnDraw is
  // pure virtual in MFC's CView.
  void OnDraw(CDC*) override {}
  // Runs before the window is made, the last moment at which its window class can still be chosen.
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  ~CListView() override;

protected:
  // TRUE says that the background is dealt with, so no separate erase comes before the control's
  // painting, which would show as flicker.
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  // Hands WM_PAINT to the control's own window procedure. The handler inherited from CView would
  // run a paint cycle around the empty OnDraw and leave the rows undrawn.
  afx_msg void OnPaint() { Default(); }
  // The same window under the list's members; not attached.
  mutable CListCtrl m_listAlias;
  // The two handlers above aren't virtual overrides; messages reach them through the table this
  // macro declares, so a handler without an entry there is never called.
  DECLARE_MESSAGE_MAP()
};

// The tree view.
class CTreeCtrl : public CWnd {
  // Items are named by handle here, not by index as in the list, so inserting or deleting siblings
  // doesn't change what a kept handle refers to. It is good until its own item is deleted.
  DECLARE_DYNAMIC(CTreeCtrl)
public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  HTREEITEM InsertItem(const TVINSERTSTRUCT* insert);
  HTREEITEM InsertItem(UINT mask, LPCTSTR text, int image, int selectedImage, UINT state,
                       UINT stateMask, LPARAM data, HTREEITEM parent, HTREEITEM after);
  // With the defaults a text becomes the last top-level item. Pass the handle returned for it as
  // `parent` to build the next level down.
  HTREEITEM InsertItem(LPCTSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  HTREEITEM InsertItem(LPCTSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                       HTREEITEM after = TVI_LAST);
  // By Windows' rule the whole branch goes with the item, so handles to its descendants are dead
  // as well.
  BOOL DeleteItem(HTREEITEM item) {
    return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)));
  }
  // TVI_ROOT stands above the top-level items, so deleting it empties the tree.
  BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }
  BOOL Expand(HTREEITEM item, UINT code) {
    return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)));
  }
  UINT GetCount() const { return static_cast<UINT>(SendMessage(TVM_GETCOUNT)); }
  CImageList* SetImageList(CImageList* list, int kind);
  CImageList* GetImageList(int kind) const;
  // The relation goes in WPARAM and the item in LPARAM; null means there is no such item. To visit
  // children, take GetChildItem and then GetNextSiblingItem until null, and fetch the sibling
  // before deleting the current item.
  HTREEITEM GetNextItem(HTREEITEM item, UINT code) const {
    return reinterpret_cast<HTREEITEM>(
        SendMessage(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
  }
  HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
  HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
  // The root, caret and first visible queries depend on no starting item, hence the null handle.
  HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
  HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
  HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
  BOOL ItemHasChildren(HTREEITEM item) const;
  // A selection made by code sends the same change notifications as one made by the user, so a
  // handler that calls this must be ready to be entered again.
  BOOL SelectItem(HTREEITEM item) {
    return static_cast<BOOL>(
        SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)));
  }
  BOOL GetItem(TVITEM* item) const {
    return static_cast<BOOL>(SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item)));
  }
  // The cast to an integer LPARAM drops the const, so the promise not to write to the caller's
  // structure rests on the control only reading it for TVM_SETITEMW.
  BOOL SetItem(const TVITEM* item) {
    return static_cast<BOOL>(SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(item)));
  }
  CString GetItemText(HTREEITEM item) const;
  BOOL SetItemText(HTREEITEM item, LPCTSTR text);
  DWORD_PTR GetItemData(HTREEITEM item) const;
  BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
  BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
  BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
  UINT GetItemState(HTREEITEM item, UINT mask) const;
  // As with list rows, only the bits in `mask` change: (item, TVIS_BOLD, TVIS_BOLD) makes it bold
  // and (item, 0, TVIS_BOLD) plain, without touching the expanded state.
  BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
  HTREEITEM HitTest(CPoint point, UINT* flags = nullptr) const;
  HTREEITEM HitTest(TVHITTESTINFO* info) const {
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
  }
  // By Windows' rule this fails for an item that isn't showing, such as one under a collapsed
  // parent; don't use the rectangle unless the result is TRUE.
  BOOL GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const;
  BOOL EnsureVisible(HTREEITEM item) {
    return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item)));
  }
  // Sorts one level by text; the WPARAM of 0 asks for no recursion, so deeper levels need a call
  // each.
  BOOL SortChildren(HTREEITEM item) {
    return static_cast<BOOL>(SendMessage(TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(item)));
  }
};
