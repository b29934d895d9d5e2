/*
 * Lists the drawings, pictures, PDF and DWF files of one folder with a thumbnail each, and runs
 * the list's commands on them. BrowseFolder is the centre: ScanFolder fills m_items with the files
 * whose type is switched on, then BuildThumbnails makes a tile and a row for them. The rows hold
 * raw pointers into m_items, so they must be deleted before the items are. Showing status text can
 * let other messages in, so m_bBusy guards a run and a request made meanwhile is kept for its end.
 * Commands that change files, sizes, colours or switches finish with RefreshFolder.
 */
#include "app/browser/LumdexView.h"

#include "app/browser/LumdexDoc.h"
#include "app/browser/ShellFileOperation.h"
#include "app/resources/Resource.h"
#include "app/shell/LumdexApp.h"
#include "app/shell/MainFrm.h"
#include "platform/fonts/WinDC.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdiplus/GdiPlusFlat.h"
#include "platform/shell/WinShellFolder.h"
#include "platform/user/WinClipboard.h"
#include "platform/win32/fileinfo/WinFileInfo.h"
#include "platform/win32/time/WinTime.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

// A file of a folder, joined with "/" (a folder that ends in a separator gets none more).
CString joinedPath(const CString& folder, const CString& name) {
  // "C:/Work" and "a.dwg" give "C:/Work/a.dwg", while "C:/" gives "C:/a.dwg". An empty folder
  // gives the bare name.
  if (folder.IsEmpty() || folder.Right(1) == u"/" || folder.Right(1) == u"\\")
    return folder + name;
  return folder + u"/" + name;
}

CString loaded(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

CString afterLastDot(const CString& name) {
  // "plan.v2.dwg" gives "dwg"; a name without a dot, or with its last dot at the end, gives an
  // empty string.
  const int dot = name.ReverseFind(u'.');
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

CMainFrame* mainFrameOf() {
  CLumdexApp* app = lumdexApp();
  return app ? app->mainFrame() : nullptr;
}

void showStatus(LPCTSTR text) {
  if (CMainFrame* frame = mainFrameOf())
    frame->SetStatusText(text);
}

// Turns a local date into one number that can be compared. March 2024 becomes tm_year 124 and
// tm_mon 2, as mktime counts years from 1900 and months from 0; tm_isdst of -1 leaves daylight
// saving to mktime. Milliseconds are dropped, so times within one second are equal.
std::int64_t calendarTime(const SYSTEMTIME& time) {
  std::tm parts{};
  parts.tm_year = time.wYear - 1900;
  parts.tm_mon = time.wMonth - 1;
  parts.tm_mday = time.wDay;
  parts.tm_hour = time.wHour;
  parts.tm_min = time.wMinute;
  parts.tm_sec = time.wSecond;
  parts.tm_isdst = -1;
  return std::int64_t(std::mktime(&parts));
}

// The strings are taken by value, so lowering their case does not touch the caller's items.
int compareLowered(CString first, CString second) {
  first.MakeLower();
  second.MakeLower();
  return first.Compare(second);
}

struct ThumbnailKind {
  int command;
  int width;
  int height;
};
// ThumbnailSizeOf picks the row by thumbnail type, 0 to 4, so the order of the rows must follow
// that of the size commands.
constexpr ThumbnailKind kThumbnailSizes[] = {
    {32793, 73, 40}, {32794, 110, 60}, {32795, 146, 80}, {32796, 182, 100}, {32797, 275, 150},
};

// Ties each switch command to its profile entry. OnShowFileType dereferences what SwitchOf returns
// for these commands, so a command added here must be added there too.
constexpr struct {
  UINT command;
  const char16_t* entry;
} kTypeSwitches[] = {
    {ID_SHOW_DWG, u"ListShowDwg"},
    {ID_SHOW_DWF, u"ListShowDwf"},
    {ID_SHOW_IMAGES, u"ListShowImg"},
    {ID_SHOW_PDF, u"ListShowPdf"},
};

// The tile of the browser's text for a file that has no picture.
HBITMAP textTile(HDC hdc, CPreviewDIB& preview, UINT textId, int width, int height) {
  // Replaces the text held by the shared preview object. The caller owns the returned bitmap.
  preview.m_strText = loaded(textId);
  return CreateTextThumbnail(hdc, width, height, preview);
}

} // namespace

CString FormatFileDate(const SYSTEMTIME& time) {
  CString text;
  // 5 March 2024, 9:07 becomes "03/05/2024  09:07".
  text.Format(u"%02d/%02d/%d  %02d:%02d", time.wMonth, time.wDay, time.wYear, time.wHour,
              time.wMinute);
  return text;
}

CString FormatFileSize(OdUInt64 bytes) {
  // Whole kilobytes, rounded down: 1023 bytes show as "0K" and exactly 1 MB as "1024K". Above
  // that, 1,536,000 bytes are 1500 KB, and 1500 / 1024 shows as "1.5M".
  const OdUInt64 kilobytes = bytes / 1024;
  CString text;
  if (kilobytes > 1024)
    text.Format(u"%.1fM", double(kilobytes) / 1024.0);
  else
    text.Format(u"%dK", int(kilobytes));
  return text;
}

// The result is an index into the table of switches in ScanFolder, so both must use the same
// order: 0 drawings, 1 pictures, 2 PDF, 3 DWF. DXF shares the switch of DWG, letter case does not
// matter, and -1 marks a type that is not listed.
int FileTypeSwitch(const CString& type) {
  static const struct {
    const char16_t* type;
    int kind;
  } kTypes[] = {{u"dwg", 0}, {u"dxf", 0},  {u"dwf", 3}, {u"bmp", 1}, {u"jpg", 1}, {u"png", 1},
                {u"tif", 1}, {u"tiff", 1}, {u"psd", 1}, {u"gif", 1}, {u"pdf", 2}};
  for (const auto& entry : kTypes)
    if (type.CompareNoCase(entry.type) == 0)
      return entry.kind;
  return -1;
}

BOOL ThumbnailSizeOf(int type, int& width, int& height) {
  // A type out of range leaves width and height as they were; ApplyThumbnailType relies on the
  // FALSE to keep its present sizes.
  if (type < 0 || type > 4)
    return FALSE;
  width = kThumbnailSizes[type].width;
  height = kThumbnailSizes[type].height;
  return TRUE;
}

// Scales the picture to fit the tile with its proportions kept, then copies it to the middle of a
// bitmap of the full tile size. The caller owns the result and must delete it; null means that the
// picture could not be read or scaled.
HBITMAP CreatePictureThumbnail(HDC hdc, LPCTSTR path, int tileWidth, int tileHeight) {
  GpBitmap* picture = nullptr;
  if (GdipCreateBitmapFromFile(path, &picture) != Gdiplus::Ok || !picture)
    return nullptr;
  UINT w = 0, h = 0;
  GdipGetImageWidth(picture, &w);
  GdipGetImageHeight(picture, &h);
  HBITMAP tile = nullptr;
  if (w > 0 && h > 0) {
    // The smaller ratio makes both sides fit. A picture of 464 x 160 in a tile of 116 x 80 has the
    // ratios 0.25 and 0.5, so it becomes 116 x 40 and is placed at x 0, y 20.
    const double scale = std::min(double(tileWidth) / w, double(tileHeight) / h);
    int newWidth = int(scale * w), newHeight = int(scale * h);
    // Pictures are never enlarged.
    if (newWidth > int(w) && newHeight > int(h)) {
      newWidth = int(w);
      newHeight = int(h);
    }
    const int x = (tileWidth - newWidth) / 2, y = (tileHeight - newHeight) / 2;
    GpImage* thumbnail = nullptr;
    HBITMAP small = nullptr;
    // Rounding down can leave a side of 0: a strip of 5000 x 10 in a tile 116 wide gets a height
    // of 0, and so no tile.
    if (newWidth > 0 && newHeight > 0 &&
        GdipGetImageThumbnail(picture, UINT(newWidth), UINT(newHeight), &thumbnail, nullptr,
                              nullptr) == Gdiplus::Ok &&
        thumbnail)
      GdipCreateHBITMAPFromBitmap(static_cast<GpBitmap*>(thumbnail), &small, 0x00000000);
    if (thumbnail)
      GdipDisposeImage(thumbnail);
    if (small) {
      HDC target = CreateCompatibleDC(hdc);
      HDC source = CreateCompatibleDC(hdc);
      // Made from hdc and not from the new memory DC, which starts with a monochrome bitmap and
      // would give a monochrome tile.
      tile = CreateCompatibleBitmap(hdc, tileWidth, tileHeight);
      if (target && source && tile) {
        HGDIOBJ oldTarget = SelectObject(target, tile);
        HGDIOBJ oldSource = SelectObject(source, small);
        BitBlt(target, x, y, newWidth, newHeight, source, 0, 0, SRCCOPY);
        // The former bitmaps go back before the DCs are deleted; small could not be deleted while
        // it was still selected into one.
        SelectObject(source, oldSource);
        SelectObject(target, oldTarget);
      }
      if (target)
        DeleteDC(target);
      if (source)
        DeleteDC(source);
      DeleteObject(small);
    }
  }
  GdipDisposeImage(picture);
  return tile;
}

// Asks the shell for a file's thumbnail: the desktop folder resolves the path up to the last
// separator, that folder resolves the file name, and the file's IExtractImage delivers the bitmap.
// Each step runs if the ones before it succeeded, so the result keeps the first failure, and the
// releases at the end cover whatever was obtained. On success the caller owns the bitmap.
HRESULT ExtractShellThumbnail(LPCTSTR path, int width, int height, HBITMAP* bitmap) {
  *bitmap = nullptr;
  const CString full(path ? path : u"");
  const int slash = std::max(full.ReverseFind(u'\\'), full.ReverseFind(u'/'));
  if (slash < 0)
    return E_INVALIDARG;
  // "C:/Work/a.pdf" is split into "C:/Work/" and "a.pdf". A path without a separator has already
  // been refused, before anything needed releasing.
  CString folderPath = full.Left(slash + 1), name = full.Mid(slash + 1);
  IMalloc* allocator = nullptr;
  SHGetMalloc(&allocator);
  IShellFolder* desktop = nullptr;
  HRESULT result = SHGetDesktopFolder(&desktop);
  LPITEMIDLIST folderItems = nullptr, fileItems = nullptr;
  IShellFolder* folder = nullptr;
  IExtractImage* extract = nullptr;
  if (SUCCEEDED(result))
    result = desktop->ParseDisplayName(nullptr, nullptr, folderPath.GetBuffer(), nullptr,
                                       &folderItems, nullptr);
  if (SUCCEEDED(result))
    result = desktop->BindToObject(folderItems, nullptr, IID_IShellFolder,
                                   reinterpret_cast<void**>(&folder));
  if (SUCCEEDED(result))
    result =
        folder->ParseDisplayName(nullptr, nullptr, name.GetBuffer(), nullptr, &fileItems, nullptr);
  if (SUCCEEDED(result)) {
    LPCITEMIDLIST child = fileItems;
    result = folder->GetUIObjectOf(nullptr, 1, &child, IID_IExtractImage, nullptr,
                                   reinterpret_cast<void**>(&extract));
  }
  if (SUCCEEDED(result)) {
    DWORD priority = 0, flags = IEIFLAG_ASPECT;
    const SIZE size{width, height};
    char16_t location[MAX_PATH];
    // Must come before Extract, because it hands over the wanted size and the colour depth of 16
    // bits. The location text it returns is not used.
    result = extract->GetLocation(location, MAX_PATH, &priority, &size, 16, &flags);
  }
  if (SUCCEEDED(result))
    result = extract->Extract(bitmap);
  if (extract)
    extract->Release();
  if (folder)
    folder->Release();
  if (desktop)
    desktop->Release();
  if (allocator) {
    // The shell allocated the item lists, so its allocator frees them; it accepts null for a list
    // that was never made.
    allocator->Free(folderItems);
    allocator->Free(fileItems);
    allocator->Release();
  }
  return result;
}

IMPLEMENT_DYNAMIC(CFilesListCtrl, CMFCListCtrl)

int CFilesListCtrl::OnCompareItems(LPARAM first, LPARAM second, int column) {
  const auto* a = reinterpret_cast<const CFileItem*>(first);
  const auto* b = reinterpret_cast<const CFileItem*>(second);
  if (!a || !b)
    return 0;
  switch (column) {
  case 0:
    return compareLowered(a->m_strName, b->m_strName);
  case 1: {
    // Compared as times and not as the shown text, where "03/05/2024" would come before
    // "12/01/2023".
    const std::int64_t x = calendarTime(a->m_modified), y = calendarTime(b->m_modified);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  case 2:
    return compareLowered(a->m_strType, b->m_strType);
  case 3:
    // Compared rather than subtracted, as a difference of 64-bit sizes need not fit the int that
    // is returned.
    return a->m_size < b->m_size ? -1 : a->m_size > b->m_size ? 1 : 0;
  default:
    return 0;
  }
}

IMPLEMENT_DYNCREATE(CLumdexView, CView)

BEGIN_MESSAGE_MAP(CLumdexView, CView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_ERASEBKGND()
ON_WM_CONTEXTMENU()
ON_NOTIFY(NM_CLICK, ID_FILE_LIST, &CLumdexView::OnListClick)
ON_NOTIFY(NM_RCLICK, ID_FILE_LIST, &CLumdexView::OnListClick)
ON_NOTIFY(NM_DBLCLK, ID_FILE_LIST, &CLumdexView::OnListDblClick)
ON_NOTIFY(LVN_KEYDOWN, ID_FILE_LIST, &CLumdexView::OnListKeyDown)
ON_COMMAND(ID_VIEW_BROWSE, &CLumdexView::OnFileOpen)
ON_UPDATE_COMMAND_UI(ID_VIEW_BROWSE, &CLumdexView::OnUpdateNeedsSelection)
ON_COMMAND(ID_SHELL_OPEN, &CLumdexView::OnShellOpen)
ON_UPDATE_COMMAND_UI(ID_SHELL_OPEN, &CLumdexView::OnUpdateNeedsSelection)
ON_COMMAND(ID_LIST_CUT, &CLumdexView::OnEditCut)
ON_COMMAND(ID_LIST_COPY, &CLumdexView::OnEditCopy)
ON_COMMAND(ID_LIST_PASTE, &CLumdexView::OnEditPaste)
ON_COMMAND(ID_LIST_DELETE, &CLumdexView::OnEditDelete)
ON_COMMAND(ID_EDIT_CUT, &CLumdexView::OnEditCut)
ON_COMMAND(ID_EDIT_COPY, &CLumdexView::OnEditCopy)
ON_COMMAND(ID_EDIT_PASTE, &CLumdexView::OnEditPaste)
ON_UPDATE_COMMAND_UI(ID_LIST_CUT, &CLumdexView::OnUpdateNeedsSelection)
ON_UPDATE_COMMAND_UI(ID_LIST_COPY, &CLumdexView::OnUpdateNeedsSelection)
ON_UPDATE_COMMAND_UI(ID_LIST_DELETE, &CLumdexView::OnUpdateNeedsSelection)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, &CLumdexView::OnUpdateNeedsSelection)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, &CLumdexView::OnUpdateNeedsSelection)
ON_UPDATE_COMMAND_UI(ID_LIST_PASTE, &CLumdexView::OnUpdateEditPaste)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, &CLumdexView::OnUpdateEditPaste)
ON_COMMAND(ID_VIEW_ICONS, &CLumdexView::OnViewIcons)
ON_COMMAND(ID_VIEW_DETAILS, &CLumdexView::OnViewDetails)
ON_UPDATE_COMMAND_UI(ID_VIEW_ICONS, &CLumdexView::OnUpdateViewIcons)
ON_UPDATE_COMMAND_UI(ID_VIEW_DETAILS, &CLumdexView::OnUpdateViewDetails)
ON_COMMAND_RANGE(ID_THUMBNAIL_FIRST, ID_THUMBNAIL_LAST, &CLumdexView::OnThumbnailSize)
ON_UPDATE_COMMAND_UI_RANGE(ID_THUMBNAIL_FIRST, ID_THUMBNAIL_LAST,
                           &CLumdexView::OnUpdateThumbnailSize)
ON_COMMAND(ID_THUMBNAIL_BACKGROUND, &CLumdexView::OnThumbnailBackground)
ON_COMMAND_RANGE(ID_SHOW_DWG, ID_SHOW_DWG, &CLumdexView::OnShowFileType)
ON_COMMAND_RANGE(ID_SHOW_IMAGES, ID_SHOW_IMAGES, &CLumdexView::OnShowFileType)
ON_COMMAND_RANGE(ID_SHOW_PDF, ID_SHOW_PDF, &CLumdexView::OnShowFileType)
ON_COMMAND_RANGE(ID_SHOW_DWF, ID_SHOW_DWF, &CLumdexView::OnShowFileType)
ON_UPDATE_COMMAND_UI(ID_SHOW_DWG, &CLumdexView::OnUpdateShowFileType)
ON_UPDATE_COMMAND_UI(ID_SHOW_IMAGES, &CLumdexView::OnUpdateShowFileType)
ON_UPDATE_COMMAND_UI(ID_SHOW_PDF, &CLumdexView::OnUpdateShowFileType)
ON_UPDATE_COMMAND_UI(ID_SHOW_DWF, &CLumdexView::OnUpdateShowFileType)
ON_COMMAND_RANGE(ID_CONVERT_PICTURES, ID_CONVERT_DWF, &CLumdexView::OnConvert)
ON_COMMAND_RANGE(ID_CONVERT_PDF, ID_CONVERT_RELEASE, &CLumdexView::OnConvert)
ON_UPDATE_COMMAND_UI_RANGE(ID_CONVERT_PICTURES, ID_CONVERT_DWF, &CLumdexView::OnUpdateConvert)
ON_UPDATE_COMMAND_UI_RANGE(ID_CONVERT_PDF, ID_CONVERT_RELEASE, &CLumdexView::OnUpdateConvert)
END_MESSAGE_MAP()

CLumdexView::CLumdexView() {
  if (CWinApp* app = AfxGetApp()) {
    m_bShowDwg = app->GetProfileInt(u"Options", u"ListShowDwg", 1);
    m_bShowDwf = app->GetProfileInt(u"Options", u"ListShowDwf", 1);
    m_bShowImg = app->GetProfileInt(u"Options", u"ListShowImg", 1);
    m_bShowPdf = app->GetProfileInt(u"Options", u"ListShowPdf", 1);
  }
  // With all four switches off no file could be listed, so drawings are turned on. OnShowFileType
  // keeps the same rule later, by refusing to turn off the last switch.
  if (!m_bShowDwg && !m_bShowDwf && !m_bShowImg && !m_bShowPdf)
    m_bShowDwg = 1;
}

CLumdexView::~CLumdexView() = default;

void CLumdexView::OnDraw(CDC*) {}

void CLumdexView::ApplyThumbnailType() {
  CLumdexApp* app = lumdexApp();
  int width = 0, height = 0;
  // Another ThumbnailType keeps the sizes the view has.
  if (app && ThumbnailSizeOf(app->m_nThumbnailType, width, height)) {
    m_nThumbWidth = width;
    m_nThumbHeight = height;
  }
  // The tile is larger than the picture area: type 1 has a picture area of 110 x 60 and a tile of
  // 116 x 80.
  m_nTileWidth = m_nThumbWidth + 6;
  m_nTileHeight = m_nThumbHeight + 20;
}

// An image list has one fixed image size, so a new tile size needs a new list. The list starts
// empty; BuildThumbnails sets the number of images.
BOOL CLumdexView::CreateImageList() {
  m_images.DeleteImageList();
  if (!m_images.Create(m_nTileWidth, m_nTileHeight, ILC_COLOR16, 0, 1))
    return FALSE;
  m_images.SetBkColor(0xFFFFFF);
  m_wndList.SetImageList(&m_images, LVSIL_NORMAL);
  return TRUE;
}

int CLumdexView::OnCreate(LPCREATESTRUCTW createStruct) {
  if (CView::OnCreate(createStruct) == -1)
    return -1;
  // The tile size must be known before CreateImageList uses it, and CreateImageList in turn needs
  // the list window.
  ApplyThumbnailType();
  if (!m_wndList.Create(WS_CHILD | WS_VISIBLE | LVS_ICON | LVS_AUTOARRANGE, CRect(0, 0, 0, 0), this,
                        ID_FILE_LIST))
    return -1;
  m_wndList.SetExtendedStyle(m_wndList.GetExtendedStyle() | LVS_EX_INFOTIP);
  if (!CreateImageList())
    return -1;
  // The column numbers are shared with OnCompareItems, which sorts by them, and with
  // BuildThumbnails, which fills them. PathOf reads the file name from column 0.
  m_wndList.InsertColumn(0, loaded(IDS_COLUMN_NAME), LVCFMT_LEFT, 250);
  m_wndList.InsertColumn(1, loaded(IDS_COLUMN_DATE), LVCFMT_LEFT, 120);
  m_wndList.InsertColumn(2, loaded(IDS_COLUMN_TYPE), LVCFMT_LEFT, 100);
  m_wndList.InsertColumn(3, loaded(IDS_COLUMN_SIZE), LVCFMT_LEFT, 100);
  return 0;
}

void CLumdexView::OnDestroy() {
  // CSeeFrame::OnCreate reads this entry to select the same folder at the next start.
  if (CWinApp* app = AfxGetApp())
    app->WriteProfileString(u"Folders", u"LastDir", m_strFolder);
  // Rows go before items, since the rows hold plain pointers to them.
  if (m_wndList.m_hWnd)
    m_wndList.DeleteAllItems();
  m_items.clear();
  CView::OnDestroy();
}

void CLumdexView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  if (m_wndList.m_hWnd)
    m_wndList.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CLumdexView::OnSetFocus(CWnd* oldWindow) {
  CView::OnSetFocus(oldWindow);
  if (m_wndList.m_hWnd)
    m_wndList.SetFocus();
}

void CLumdexView::OnActivateView(BOOL activate, CView* activateView, CView* deactivateView) {
  CView::OnActivateView(activate, activateView, deactivateView);
  if (!activate)
    return;
  // The tree's folder may have changed while the view was inactive, so the address box and the
  // list are brought in line with it on activation.
  if (auto* frame = dynamic_cast<CSeeFrame*>(GetParentFrame())) {
    const CString folder = frame->GetTreeFolder();
    if (CMFCToolBarComboBoxButton* combo = CSeeFrame::FindAddressCombo())
      combo->SetText(folder);
    BrowseFolder(folder);
  }
  if (CMainFrame* main = mainFrameOf())
    main->ActivateRibbonCategory(1);
}

// Shows a folder. An empty path, or the folder already shown, causes no new scan; RefreshFolder
// gets round that comparison when the contents must be read again.
void CLumdexView::BrowseFolder(LPCTSTR path) {
  const CString folder(path ? path : u"");
  // One request is remembered: if folders A and then B are asked for during a scan, B replaces A
  // and is the one shown afterwards.
  if (m_bBusy) {
    // A scan or build is running (the status text pumps messages): show this folder after it.
    m_bPending = true;
    m_strPending = folder;
    return;
  }
  m_bBusy = true;
  CWaitCursor wait;
  m_wndList.SetRedraw(FALSE);
  if (folder != m_strFolder && !folder.IsEmpty()) {
    m_nSelected = -1;
    m_strFolder = folder;
    // Ends early when an image cannot be removed, as the count would then stay above 0 and the
    // loop would not finish.
    while (m_images.GetImageCount() > 0 && m_images.Remove(0)) {
    }
    m_wndList.DeleteAllItems();
    if (ScanFolder())
      BuildThumbnails();
  }
  m_wndList.SetFocus();
  if (m_wndList.GetItemCount() > 0)
    m_nSelected = 0;
  m_wndList.SetRedraw(TRUE);
  m_wndList.Invalidate();
  // Cleared before the waiting request is served, or the call below would put itself back in the
  // queue.
  m_bBusy = false;
  if (m_bPending) {
    m_bPending = false;
    if (m_bPendingRefresh) {
      m_bPendingRefresh = false;
      // Makes the folder count as changed, so that a refresh of the folder already shown really
      // scans it.
      m_strFolder.Empty();
    }
    // Passes a copy, because m_strPending can be assigned again while that call is still using its
    // path.
    BrowseFolder(CString(m_strPending));
  }
}

// Reads the tree's folder again even when it is the one shown, by emptying m_strFolder so that
// BrowseFolder sees a change. During a run m_strFolder must stay, as the run builds its paths from
// it; the wish to refresh is noted in m_bPendingRefresh instead.
void CLumdexView::RefreshFolder() {
  auto* frame = dynamic_cast<CSeeFrame*>(GetParentFrame());
  const CString folder = frame ? frame->GetTreeFolder() : m_strFolder;
  if (m_bBusy) {
    m_bPending = true;
    m_bPendingRefresh = true;
    m_strPending = folder;
    return;
  }
  m_strFolder.Empty();
  BrowseFolder(folder);
}

BOOL CLumdexView::ScanFolder() {
  m_wndList.DeleteAllItems();
  m_items.clear();
  const bool endsInSeparator =
      !m_strFolder.IsEmpty() && (m_strFolder.Right(1) == u"\\" || m_strFolder.Right(1) == u"/");
  const CString pattern = m_strFolder + (endsInSeparator ? u"*.*" : u"/*.*");
  WIN32_FIND_DATAW found{};
  HANDLE listing = FindFirstFileW(pattern, &found);
  if (listing == INVALID_HANDLE_VALUE)
    return FALSE;
  // In the order of the numbers that FileTypeSwitch returns.
  const int shown[4] = {m_bShowDwg, m_bShowImg, m_bShowPdf, m_bShowDwf};
  constexpr DWORD kSystem = 0x4, kTemporary = 0x100;
  constexpr DWORD kSkipped =
      FILE_ATTRIBUTE_HIDDEN | kSystem | FILE_ATTRIBUTE_DIRECTORY | kTemporary;
  do {
    // In a do-while loop, continue goes to the condition, so FindNextFileW still moves on to the
    // next entry.
    if (found.dwFileAttributes & kSkipped)
      continue;
    const CString name(found.cFileName);
    if (name.Find(u'.') < 0)
      continue;
    const CString type = afterLastDot(name);
    const int kind = FileTypeSwitch(type);
    if (kind < 0 || !shown[kind])
      continue;
    auto item = std::make_unique<CFileItem>();
    item->m_strName = name;
    item->m_strType = type;
    // The file system keeps times in UTC; they are shown and compared as local time.
    FILETIME local{};
    FileTimeToLocalFileTime(&found.ftLastWriteTime, &local);
    FileTimeToSystemTime(&local, &item->m_modified);
    // Widened before the shift, as shifting a 32-bit value by 32 is undefined. A high part of 1
    // and a low part of 0 give 4,294,967,296 bytes.
    item->m_size = (OdUInt64(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    m_items.push_back(std::move(item));
    CString status;
    status.Format(loaded(IDS_FILES_FOUND), int(m_items.size()));
    showStatus(status);
  } while (FindNextFileW(listing, &found));
  FindClose(listing);
  // By name, as Windows lists a folder; Linux gives the directory's own order.
  std::stable_sort(m_items.begin(), m_items.end(), [](const auto& a, const auto& b) {
    // Letter case is ignored; names equal in that sense keep the order of the directory.
    return a->m_strName.CompareNoCase(b->m_strName) < 0;
  });
  showStatus(u"");
  // FALSE for a folder without files to show lets BrowseFolder skip the thumbnails; the list was
  // already emptied above.
  return !m_items.empty();
}

// Makes a tile for each scanned file and adds a row for those that got one. A drawing uses its
// stored preview, PDF and DWF ask the shell, DXF and PSD get a text tile, and the other types are
// read as pictures. Row number and image number are kept equal throughout.
void CLumdexView::BuildThumbnails() {
  CLumdexApp* app = lumdexApp();
  m_wndList.SetRedraw(FALSE);
  while (m_images.GetImageCount() > 0 && m_images.Remove(0)) {
  }
  m_wndList.DeleteAllItems();
  // ImageList_Replace overwrites an existing image and does not append, so there must be one slot
  // for each file beforehand.
  m_images.SetImageCount(UINT(m_items.size()));
  CClientDC dc(this);
  CPreviewDIB preview;
  preview.m_crBackground = app ? app->m_crThumbnailBackground : 0xFFFFFF;
  int index = 0;
  for (const std::unique_ptr<CFileItem>& item : m_items) {
    const CString path = joinedPath(m_strFolder, item->m_strName);
    CString key = afterLastDot(item->m_strName);
    key.MakeLower();
    CString status;
    status.Format(loaded(IDS_BUILDING_THUMBNAIL), item->m_strName.GetString());
    showStatus(status);
    HDC hdc = dc.GetSafeHdc();
    HBITMAP tile = nullptr;
    if (key == u"dwg") {
      preview.Load(path);
      tile = preview.HasBitmap() ? CreateDibThumbnail(hdc, m_nTileWidth, m_nTileHeight,
                                                      m_nThumbWidth, m_nThumbHeight, preview)
                                 : nullptr;
      // A drawing without a usable preview is still listed, with a tile that says so.
      if (!tile)
        tile = textTile(hdc, preview, IDS_NO_THUMBNAIL, m_nTileWidth, m_nTileHeight);
    } else if (key == u"dxf") {
      tile = textTile(hdc, preview, IDS_DXF_FILE, m_nTileWidth, m_nTileHeight);
    } else if (key == u"psd") {
      tile = textTile(hdc, preview, IDS_PSD_FILE, m_nTileWidth, m_nTileHeight);
    } else if (key == u"pdf" || key == u"dwf") {
      // A shell call that succeeds without giving a bitmap is treated like a failure. DWF shares
      // the text tile of PDF.
      if (FAILED(ExtractShellThumbnail(path, m_nTileWidth, m_nTileHeight, &tile)) || !tile)
        tile = textTile(hdc, preview, IDS_PDF_FILE, m_nTileWidth, m_nTileHeight);
    } else {
      // There is no text tile to fall back on here, so a picture that cannot be read gets no row.
      tile = CreatePictureThumbnail(hdc, path, m_nTileWidth, m_nTileHeight);
    }
    // The index stays where it is for a file without a tile: if the second of three files fails,
    // the third takes row 1 and image 1, so no gap arises.
    if (!tile)
      continue;
    ImageList_Replace(m_images, index, tile, nullptr);
    m_wndList.InsertItem(index, item->m_strName, index);
    m_wndList.SetItemText(index, 2, item->m_strType);
    m_wndList.SetItemText(index, 1, FormatFileDate(item->m_modified));
    m_wndList.SetItemText(index, 3, FormatFileSize(item->m_size));
    // A borrowed pointer for sorting. The item itself is on the heap and stays in place while
    // m_items holds it.
    m_wndList.SetItemData(index, reinterpret_cast<DWORD_PTR>(item.get()));
    // The image list has copied the pixels, so the bitmap can go.
    DeleteObject(tile);
    ++index;
  }
  // Matches m_nSelected, which BrowseFolder sets to 0 after the build.
  if (m_wndList.GetItemCount() > 0)
    m_wndList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_wndList.SetRedraw(TRUE);
  CString summary;
  summary.Format(loaded(IDS_FILES_TOTAL), m_wndList.GetItemCount());
  if (CMainFrame* frame = mainFrameOf(); frame && frame->m_wndOutput.m_hWnd)
    frame->m_wndOutput.AppendLine(summary);
  showStatus(u"");
}

CString CLumdexView::PathOf(int item) {
  // Turns any row number out of range into an empty path, so a selection of -1 does no harm to
  // callers that test for one. The path is taken from the row's text and so stays right after
  // sorting.
  if (item < 0 || item >= m_wndList.GetItemCount())
    return CString();
  return joinedPath(m_strFolder, m_wndList.GetItemText(item, 0));
}

void CLumdexView::OpenSelectedFile() {
  if (m_nSelected < 0)
    return;
  const CString path = PathOf(m_nSelected);
  if (!path.IsEmpty())
    if (CLumdexApp* app = lumdexApp())
      app->OpenFileByType(path);
}

CString CLumdexView::GetFirstFile() {
  if (m_wndList.GetItemCount() == 0)
    return CString();
  // GetFirstFile, GetNextFile, GetPrevFile and GetLastFile step through the rows with m_nBrowse,
  // which clicks and the arrow keys also set. They give an empty path for an empty list.
  m_nBrowse = 0;
  return PathOf(m_nBrowse);
}

CString CLumdexView::GetNextFile() {
  const int count = m_wndList.GetItemCount();
  if (count == 0)
    return CString();
  // Stops at the last row without wrapping round: with three rows, position 2 stays 2. From -1,
  // left by a click beside the rows, it goes to 0.
  m_nBrowse = std::min(m_nBrowse + 1, count - 1);
  return PathOf(std::max(m_nBrowse, 0));
}

CString CLumdexView::GetPrevFile() {
  if (m_wndList.GetItemCount() == 0)
    return CString();
  m_nBrowse = std::max(m_nBrowse - 1, 0);
  return PathOf(m_nBrowse);
}

CString CLumdexView::GetLastFile() {
  const int count = m_wndList.GetItemCount();
  if (count == 0)
    return CString();
  m_nBrowse = count - 1;
  return PathOf(m_nBrowse);
}

void CLumdexView::OnContextMenu(CWnd*, CPoint point) {
  if (auto* app = dynamic_cast<CWinAppEx*>(AfxGetApp()))
    if (HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_POPUP_LIST)))
      if (HMENU popup = GetSubMenu(menu, 0))
        app->GetContextMenuManager()->ShowPopupMenu(popup, point.x, point.y, this, TRUE, TRUE);
}

void CLumdexView::OnListClick(NMHDR*, LRESULT* result) {
  LVHITTESTINFO hit{};
  ::GetCursorPos(&hit.pt);
  // The hit test needs coordinates of the list, not of the screen. A click beside the rows gives
  // -1 for both positions, which the open commands test for.
  m_wndList.ScreenToClient(&hit.pt);
  m_wndList.SubItemHitTest(&hit);
  m_nSelected = hit.iItem;
  m_nBrowse = hit.iItem;
  *result = 0;
}

void CLumdexView::OnListDblClick(NMHDR*, LRESULT* result) {
  if (m_nSelected != -1)
    OpenSelectedFile();
  *result = 0;
}

void CLumdexView::OnListKeyDown(NMHDR* header, LRESULT* result) {
  const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(header);
  const int count = m_wndList.GetItemCount();
  // The high bit of the key state means that the key is down, which makes the signed value
  // negative.
  const bool control = ::GetKeyState(VK_CONTROL) < 0;
  switch (key->wVKey) {
  case VK_RETURN:
    OpenSelectedFile();
    break;
  case VK_LEFT:
    // m_nSelected is moved along with the arrow key, within the rows there are, so that Return
    // opens the new row; m_nBrowse follows it.
    if (count > 0 && m_nSelected > 0)
      m_nBrowse = --m_nSelected;
    break;
  case VK_RIGHT:
    if (count > 0 && m_nSelected < count - 1)
      m_nBrowse = ++m_nSelected;
    break;
  case VK_DELETE:
    OnEditDelete();
    break;
  case 'C':
    if (control)
      CopySelectionToClipboard(TRUE);
    break;
  case 'X':
    if (control)
      CopySelectionToClipboard(FALSE);
    break;
  case 'V':
    if (control)
      OnEditPaste();
    break;
  default:
    break;
  }
  *result = 0;
}

void CLumdexView::OnFileOpen() {
  if (m_nSelected != -1)
    OpenSelectedFile();
}

void CLumdexView::OnShellOpen() {
  if (m_nSelected == -1)
    return;
  const CString path = PathOf(m_nSelected);
  // Opens the file with the program Windows has registered for it, whereas OpenSelectedFile hands
  // it to this application.
  if (!path.IsEmpty())
    ShellExecuteW(m_hWnd, u"open", path, nullptr, nullptr, SW_SHOWNORMAL);
}

void CLumdexView::OnUpdateNeedsSelection(CCmdUI* cmdUI) {
  cmdUI->Enable(m_wndList.m_hWnd && m_wndList.GetSelectedCount() > 0);
}

CStringArray* CLumdexView::GetSelectedPaths(CStringArray& paths) {
  // Adds to the array without emptying it first, so callers start with an empty one. The array
  // passed in is also the one returned.
  for (POSITION position = m_wndList.GetFirstSelectedItemPosition(); position;)
    paths.Add(
        joinedPath(m_strFolder, m_wndList.GetItemText(m_wndList.GetNextSelectedItem(position), 0)));
  return &paths;
}

void CLumdexView::CopySelectionToClipboard(BOOL copy) {
  CStringArray paths;
  GetSelectedPaths(paths);
  // With nothing selected, the clipboard keeps what it had.
  if (paths.GetSize() > 0)
    CopyFilesToClipboard(copy, paths);
}

void CLumdexView::OnEditPaste() {
  // The clipboard stays open until the files have been handled, because the handles it gives
  // belong to it and must not be freed here.
  if (!::OpenClipboard(m_hWnd))
    return;
  if (HDROP files = static_cast<HDROP>(GetClipboardData(CF_HDROP))) {
    bool move = false;
    if (HANDLE effect = GetClipboardData(RegisterClipboardFormatW(u"Preferred DropEffect"))) {
      if (const void* bytes = GlobalLock(effect)) {
        // The value stays 0, which means copying, unless the block is large enough to hold a full
        // DWORD. Files that were cut carry the move bit.
        DWORD value = 0;
        if (GlobalSize(effect) >= sizeof value)
          std::memcpy(&value, bytes, sizeof value);
        move = (value & DROPEFFECT_MOVE) != 0;
        GlobalUnlock(effect);
      }
    }
    CShellFileOperation operation;
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileW(files, 0xFFFFFFFF, nullptr, 0);
    int kept = 0;
    for (UINT i = 0; i < count; ++i) {
      char16_t name[MAX_PATH] = {};
      DragQueryFileW(files, i, name, MAX_PATH);
      const CString path(name);
      // A shorter path cannot hold a four-character ending. "C:\A.DWG" is accepted through its
      // lowered ending ".dwg"; files other than DWG and DXF are passed over without a message.
      if (path.GetLength() < 4)
        continue;
      CString ending = path.Right(4);
      ending.MakeLower();
      if (ending == u".dwg" || ending == u".dxf") {
        operation.AddSource(path);
        ++kept;
      }
    }
    // The operation is started if at least one file was kept, and the list is read again when it
    // succeeds.
    if (kept > 0) {
      operation.AddDestination(m_strFolder);
      operation.m_operation.hwnd = m_hWnd;
      operation.m_operation.wFunc = move ? FO_MOVE : FO_COPY;
      operation.m_operation.fFlags = FOF_ALLOWUNDO | FOF_FILESONLY | FOF_NOCONFIRMMKDIR;
      operation.m_bValid = 1;
      if (operation.Execute())
        RefreshFolder();
    }
  }
  ::CloseClipboard();
}

void CLumdexView::OnUpdateEditPaste(CCmdUI* cmdUI) {
  BOOL enable = FALSE;
  if (::OpenClipboard(m_hWnd)) {
    // Tests whether the clipboard holds files at all; their types are looked at when pasting.
    if (HDROP files = static_cast<HDROP>(GetClipboardData(CF_HDROP)))
      enable = DragQueryFileW(files, 0xFFFFFFFF, nullptr, 0) > 0;
    ::CloseClipboard();
  }
  cmdUI->Enable(enable);
}

void CLumdexView::OnEditDelete() {
  CStringArray paths;
  // The paths are copied out first, as the refresh after the deletion rebuilds the rows they come
  // from.
  GetSelectedPaths(paths);
  if (paths.GetSize() == 0)
    return;
  CShellFileOperation operation;
  operation.m_operation.hwnd = m_hWnd;
  operation.m_operation.wFunc = FO_DELETE;
  // FOF_ALLOWUNDO sends the files to the recycle bin where possible.
  operation.m_operation.fFlags = FOF_ALLOWUNDO | FOF_FILESONLY | FOF_NOCONFIRMMKDIR;
  operation.m_bValid = 1;
  for (INT_PTR i = 0; i < paths.GetSize(); ++i)
    operation.AddSource(paths[i]);
  operation.AddDestination(m_strFolder);
  if (operation.Execute())
    RefreshFolder();
}

void CLumdexView::OnViewIcons() {
  // LVS_ICON is 0, so it is the removal of the old type bits that switches the view.
  m_wndList.ModifyStyle(LVS_TYPEMASK, LVS_ICON);
}

void CLumdexView::OnViewDetails() {
  m_wndList.ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
  // The rows take their height anew (not the tiles').
  if (m_wndList.GetItemCount() > 0)
    m_wndList.RedrawItems(0, m_wndList.GetItemCount() - 1);
}

void CLumdexView::OnUpdateViewIcons(CCmdUI* cmdUI) {
  cmdUI->Enable(TRUE);
  cmdUI->SetRadio(m_wndList.m_hWnd && (m_wndList.GetStyle() & LVS_TYPEMASK) == LVS_ICON);
}

void CLumdexView::OnUpdateViewDetails(CCmdUI* cmdUI) {
  cmdUI->Enable(TRUE);
  cmdUI->SetRadio(m_wndList.m_hWnd && (m_wndList.GetStyle() & LVS_TYPEMASK) == LVS_REPORT);
}

void CLumdexView::OnThumbnailSize(UINT id) {
  CLumdexApp* app = lumdexApp();
  if (!app)
    return;
  // The order matters: the type gives the sizes, the sizes give the new image list, and the
  // refresh fills it. The third command gives type 2, a picture area of 146 x 80 and a tile of 152
  // x 100.
  app->m_nThumbnailType = int(id - ID_THUMBNAIL_FIRST);
  ApplyThumbnailType();
  CreateImageList();
  RefreshFolder();
  app->WriteProfileInt(u"Options", u"ThumbnailType", app->m_nThumbnailType);
}

void CLumdexView::OnUpdateThumbnailSize(CCmdUI* cmdUI) {
  CLumdexApp* app = lumdexApp();
  // The sizes apply to tiles, so they can be chosen in the icon view alone.
  cmdUI->Enable(m_wndList.m_hWnd && (m_wndList.GetStyle() & LVS_TYPEMASK) == LVS_ICON);
  cmdUI->SetRadio(app && int(cmdUI->m_nID - ID_THUMBNAIL_FIRST) == app->m_nThumbnailType);
}

void CLumdexView::OnThumbnailBackground() {
  CLumdexApp* app = lumdexApp();
  if (!app)
    return;
  CMFCColorDialog dialog(app->m_crThumbnailBackground, 0, this);
  if (dialog.DoModal() != IDOK)
    return;
  app->m_crThumbnailBackground = dialog.GetColor();
  app->WriteProfileInt(u"Format", u"Background Huma Colour", int(app->m_crThumbnailBackground));
  // The colour is drawn into the tiles, so they must be built again to show it.
  RefreshFolder();
}

// Returns the member itself, so that callers can read and change a switch through one path; null
// for other commands.
int* CLumdexView::SwitchOf(UINT id) {
  switch (id) {
  case ID_SHOW_DWG:
    return &m_bShowDwg;
  case ID_SHOW_DWF:
    return &m_bShowDwf;
  case ID_SHOW_IMAGES:
    return &m_bShowImg;
  case ID_SHOW_PDF:
    return &m_bShowPdf;
  default:
    return nullptr;
  }
}

void CLumdexView::OnShowFileType(UINT id) {
  int* flag = SwitchOf(id);
  if (!flag)
    return;
  // Counts the switches that are on besides the chosen one. If drawings are the sole type on, a
  // click on that switch is refused with a message, so one type remains shown.
  int othersOn = 0;
  for (const auto& entry : kTypeSwitches)
    if (entry.command != id)
      othersOn += *SwitchOf(entry.command) ? 1 : 0;
  if (othersOn == 0) {
    AfxMessageBox(IDS_NEED_ONE_TYPE, MB_OK);
    return;
  }
  *flag = !*flag;
  // Comes after the change, since ScanFolder reads the switches.
  RefreshFolder();
  for (const auto& entry : kTypeSwitches)
    if (entry.command == id)
      if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(u"Options", entry.entry, *flag);
}

void CLumdexView::OnUpdateShowFileType(CCmdUI* cmdUI) {
  cmdUI->Enable(TRUE);
  if (int* flag = SwitchOf(cmdUI->m_nID))
    cmdUI->SetCheck(*flag ? 1 : 0);
}

void CLumdexView::OnConvert(UINT id) {
  int kind = -1;
  switch (id) {
  case ID_CONVERT_RELEASE:
    kind = 0;
    break;
  case ID_CONVERT_PICTURES:
    kind = 1;
    break;
  case ID_CONVERT_DWF:
    kind = 2;
    break;
  case ID_CONVERT_PDF:
    kind = 3;
    break;
  // The command ranges in the message map can take in ids between the four named ones; those start
  // nothing.
  default:
    return;
  }
  if (CLumdexApp* app = lumdexApp())
    app->StartConversion(kind);
}

void CLumdexView::OnUpdateConvert(CCmdUI* cmdUI) {
  CLumdexApp* app = lumdexApp();
  const UINT id = cmdUI->m_nID;
  // Conversions are disabled while one is running, so a second cannot be started from these
  // commands; other ids in the range are left untouched.
  if (id == ID_CONVERT_PICTURES || id == ID_CONVERT_DWF || id == ID_CONVERT_PDF ||
      id == ID_CONVERT_RELEASE)
    cmdUI->Enable(app && !app->m_bConverting);
}
