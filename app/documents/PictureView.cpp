/*
 * Shows picture files in document windows, with panning, zooming and page tabs, and saves them in
 * another raster format. The shared view keeps the picture's place as an offset and a drawn size
 * in client pixels and handles the input; two concrete views load, draw and save, one from an
 * in-memory stream through GDI+, the other from a decoder's DIB section. Opening loads first, then
 * builds the page tabs; a drawn size of zero makes the next paint fit the picture. For saving, the
 * document's dialog picks the encoder and the document's first view writes the file. Input can be
 * mirrored to other views, with m_bMirroring switched off during the replay.
 */
#include "app/documents/PictureView.h"

#include "app/resources/Resource.h"
#include "app/shell/LumdexApp.h"
#include "app/shell/MainFrm.h"
#include "platform/gdiplus/GdiPlusFlat.h"
#include "platform/mfc/AfxFile.h"
#include "platform/mfc/dialogs/AfxDlgs.h"
#include "platform/win32/com/WinCom.h"

#include <cstring>
#include <vector>

namespace {

CString loaded(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// The save dialog's rows: filter text, pattern, MIME type, extension.
struct PictureFormat {
  const char16_t* description;
  const char16_t* pattern;
  const char16_t* mimeType;
  const char16_t* extension;
};
// The order matters: the dialog's one-based filter index less one picks the row, and the range
// check 1 to 5 in PromptSaveAsPicture has to follow the number of rows.
constexpr PictureFormat kFormats[] = {
    {u"BMP format (*.bmp)", u"*.bmp", u"image/bmp", u".bmp"},
    {u"JPEG file format (*.jpg)", u"*.jpg", u"image/jpeg", u".jpg"},
    {u"GIF file format (*.gif)", u"*.gif", u"image/gif", u".gif"},
    {u"PNG file format (*.png)", u"*.png", u"image/png", u".png"},
    {u"TIFF file format (*.tif)", u"*.tif", u"image/tiff", u".tif"},
};

CMainFrame* mainFrame() {
  CLumdexApp* app = lumdexApp();
  return app ? app->mainFrame() : nullptr;
}

// The part of a path after its last separator.
CString fileNameOf(const CString& path) {
  // Without a slash ReverseFind gives -1, so Mid(0) returns the whole path.
  return path.Mid(path.ReverseFind(u'/') + 1);
}

// Writing to the stream or decoding from it moves its position, so each decode of a stored picture
// is preceded by this call.
void seekToStart(IStream* stream) {
  LARGE_INTEGER start{};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
}

} // namespace

// Finds the encoder by its exact MIME type. The return value is its index, or -1 when GDI+ fails
// or has no such encoder; *clsid is written on a match and otherwise left as it was.
int FindImageEncoder(const char16_t* mimeType, CLSID* clsid) {
  UINT count = 0;
  UINT size = 0;
  if (GdipGetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0)
    return -1;
  // The size in bytes exceeds count times the structure, because the strings the entries point to
  // lie in the same block. The buffer therefore has to live as long as the entries are read.
  std::vector<std::uint8_t> buffer(size);
  auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (GdipGetImageEncoders(count, size, encoders) != Gdiplus::Ok)
    return -1;
  for (UINT i = 0; i < count; ++i)
    if (encoders[i].MimeType && CString(encoders[i].MimeType) == mimeType) {
      *clsid = encoders[i].Clsid;
      return int(i);
    }
  return -1;
}

// Documents.

IMPLEMENT_DYNAMIC(CPictureDoc, CDocument)
IMPLEMENT_DYNCREATE(CImageDoc, CPictureDoc)
IMPLEMENT_DYNCREATE(CImagePSDDoc, CPictureDoc)

BEGIN_MESSAGE_MAP(CPictureDoc, CDocument)
ON_COMMAND(ID_FILE_SAVE, &CPictureDoc::OnFileSave)
END_MESSAGE_MAP()

BOOL CPictureDoc::CanCloseFrame(CFrameWnd*) {
  CMainFrame* frame = mainFrame();
  // A full-screen window refuses to close; without a main frame closing is allowed.
  return frame && frame->IsFullScreen() ? FALSE : TRUE;
}

// Takes the proposed name from the argument, else from the document's path, else, when replacing,
// from its title. PromptSaveAsPicture then overwrites it with the user's choice before
// OnSaveDocument gets it.
BOOL CPictureDoc::DoSave(LPCTSTR path, BOOL replace) {
  CString name = path ? CString(path) : CString();
  if (name.IsEmpty()) {
    name = GetPathName();
    if (replace && name.IsEmpty()) {
      name = GetTitle();
      // A title is cut at the first character that is unsuitable in a file name: "plan 3.png" has
      // a blank at index 4 and is proposed as "plan".
      const int cut = name.FindOneOf(u" #%;/\\");
      if (cut >= 0)
        name = name.Left(cut);
    }
  }
  if (!PromptSaveAsPicture(replace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY, name, this))
    return FALSE;
  CWaitCursor wait;
  // CPictureDoc::OnSaveDocument answers FALSE after writing as well, so with it the function ends
  // here and the document keeps its path.
  if (!OnSaveDocument(name))
    return FALSE;
  if (replace)
    SetPathName(name);
  return TRUE;
}

BOOL CPictureDoc::PromptSaveAsPicture(UINT titleId, CString& name, CDocument*) {
  CString filter;
  for (const PictureFormat& format : kFormats)
    filter += CString(format.description) + u"|" + format.pattern + u"|";
  // The filter list ends with an extra bar after the last pair, as CFileDialog requires.
  filter += u"|";
  CFileDialog dialog(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter,
                     nullptr, 0, TRUE);
  const CString title = loaded(titleId);
  dialog.m_ofn.lpstrTitle = title;
  dialog.m_ofn.Flags |= OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  dialog.m_ofn.nFilterIndex = 1;
  const int dot = name.Find(u'.');
  if (dot >= 0)
    name = name.Left(dot);
  // The dialog reads the proposal from this buffer and writes the chosen path back into it, so it
  // has to outlive DoModal. At most 259 of the 260 characters are filled, which leaves a
  // terminating zero.
  std::u16string buffer(260, u'\0');
  std::u16string proposed(name.Left(259).GetString());
  std::copy(proposed.begin(), proposed.end(), buffer.begin());
  dialog.m_ofn.lpstrFile = buffer.data();
  dialog.m_ofn.nMaxFile = DWORD(buffer.size());
  const INT_PTR result = dialog.DoModal();
  if (result == IDOK)
    name = dialog.GetPathName();
  const DWORD row = dialog.m_ofn.nFilterIndex;
  // The index is one-based: 2 selects kFormats[1], so the picture is encoded as image/jpeg and
  // ".jpg" is the extension to append. The MIME type is kept for OnSaveDocument, which has no
  // parameter for it.
  if (row >= 1 && row <= 5) {
    encoderMimeType = kFormats[row - 1].mimeType;
    if (name.Find(u'.') < 0)
      name += kFormats[row - 1].extension;
  }
  return result == IDOK;
}

BOOL CPictureDoc::OnSaveDocument(LPCTSTR path) {
  try {
    // The document's first view does the writing, since the picture data lives in the view. With
    // no view, or one of another class, the cast gives null and no file is written.
    POSITION position = GetFirstViewPosition();
    if (auto* view = dynamic_cast<CPictureView*>(position ? GetNextView(position) : nullptr))
      view->SavePicture(encoderMimeType, path);
    if (CLumdexApp* app = lumdexApp())
      app->ShowStatusText(u"");
  } catch (...) {
  }
  UpdateAllViews(nullptr);
  // The picture was written, but the document stays the file that was opened.
  return FALSE;
}

// The shared view.

IMPLEMENT_DYNAMIC(CPictureView, CView)

BEGIN_MESSAGE_MAP(CPictureView, CView)
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_RBUTTONUP()
ON_WM_CONTEXTMENU()
ON_WM_ERASEBKGND()
ON_WM_CHAR()
ON_WM_KEYDOWN()
ON_COMMAND(ID_PAN, &CPictureView::OnPan)
ON_UPDATE_COMMAND_UI(ID_PAN, &CPictureView::OnUpdatePan)
ON_COMMAND(ID_ZOOM_IN, &CPictureView::ZoomIn)
ON_COMMAND(ID_ZOOM_OUT, &CPictureView::ZoomOut)
ON_COMMAND(ID_ZOOM_EXTENTS, &CPictureView::ZoomToFit)
ON_COMMAND(ID_ZOOM_ORIGINAL, &CPictureView::ZoomActualSize)
ON_REGISTERED_MESSAGE(AFX_WM_CHANGE_ACTIVE_TAB, &CPictureView::OnChangeActiveTab)
ON_REGISTERED_MESSAGE(AFX_WM_CHANGING_ACTIVE_TAB, &CPictureView::OnTabMessageIgnored)
ON_REGISTERED_MESSAGE(AFX_WM_ON_MOVE_TAB, &CPictureView::OnTabMessageIgnored)
END_MESSAGE_MAP()

CPictureView::CPictureView() = default;

CPictureView::~CPictureView() = default;

void CPictureView::ShowStatus(const CString& text) {
  if (CLumdexApp* app = lumdexApp())
    app->ShowStatusText(text);
}

void CPictureView::ReportLoadFailure(UINT id, const CString& path) {
  // The text is kept as well as logged: a non-empty m_strLoadFailure is what makes OnDraw paint
  // the reason in place of the picture. Loading clears it again.
  m_strLoadFailure.Format(id, fileNameOf(path));
  if (CLumdexApp* app = lumdexApp())
    app->WriteOutputLine(m_strLoadFailure);
}

void CPictureView::PaintLoadFailure(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(client, 0xFFFFFF);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(0);
  // DT_VCENTER works just with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand in a file name
  // from turning into an underline.
  dc->DrawText(m_strLoadFailure, client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// Paints before returning, so drags and page changes show at once. Callers that rely on a flag or
// size in OnDraw have to set it before this call.
void CPictureView::RedrawNow() {
  if (m_hWnd)
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CPictureView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  m_hHandCursor = AfxGetApp()->LoadCursor(IDC_PAN);
  CDocument* document = GetDocument();
  OpenPicture(document ? document->GetTitle() : CString(),
              document ? document->GetPathName() : CString());
}

// Loading comes before the page strip because it sets m_nPageCount, which BuildPageStrip reads. An
// exception from loading is dropped here, and the strip is still brought into line with the count
// reached so far. If the strip cannot be created, the window list is not refreshed and the opening
// text stays in the status bar.
void CPictureView::OpenPicture(const CString& title, const CString& path) {
  CString status;
  status.Format(IDS_OPENING_FILE, title);
  ShowStatus(status);
  try {
    if (!path.IsEmpty())
      LoadPicture(path);
  } catch (...) {
  }
  if (!BuildPageStrip())
    return;
  if (CMainFrame* frame = mainFrame())
    frame->RefreshDocumentWindowList();
  ShowStatus(u"");
}

// Puts the view back into its state before a picture was opened. The drawn size of 0 is the signal
// for OnDraw to call FitTo, so the next picture does not inherit the old zoom or position.
void CPictureView::ResetPicture() {
  m_dZoomStep = 0.9;
  m_nNaturalWidth = m_nNaturalHeight = 0;
  m_nOffsetX = m_nOffsetY = 0;
  m_nDrawnWidth = m_nDrawnHeight = 0;
  m_nMode = 1;
  m_bDragging = FALSE;
  m_nPageCount = 0;
  m_nCurrentPage = 0;
  m_bMirroring = TRUE;
  m_strLoadFailure.Empty();
}

void CPictureView::LoadOtherFile(LPCTSTR path) {
  CDocument* document = GetDocument();
  if (!document || !path || document->GetPathName() == path)
    return;
  // The page windows go before ResetPicture, which sets the count bounding this loop to 0.
  for (int i = 0; i < std::min(m_nPageCount, kMaxPages); ++i)
    if (m_wndPages[i].m_hWnd)
      m_wndPages[i].DestroyWindow();
  document->SetPathName(path, TRUE);
  document->SetTitle(fileNameOf(path));
  ResetPicture();
  OpenPicture(fileNameOf(path), path);
}

BOOL CPictureView::BuildPageStrip() {
  // One page or none needs no tabs, and a strip left from an earlier picture is removed. That
  // counts as success, so OpenPicture goes on.
  if (m_nPageCount <= 1) {
    if (m_wndPageStrip.m_hWnd)
      m_wndPageStrip.DestroyWindow();
    return TRUE;
  }
  CRect strip;
  GetWindowRect(&strip);
  ScreenToClient(&strip);
  // The strip is a band kStripHeight high along the view's bottom edge, given in client
  // coordinates as its parent is the view.
  strip.top = strip.bottom - kStripHeight;
  if (m_wndPageStrip.m_hWnd)
    m_wndPageStrip.DestroyWindow();
  if (!m_wndPageStrip.Create(CMFCTabCtrl::STYLE_FLAT, strip, this, 1, CMFCTabCtrl::LOCATION_BOTTOM,
                             FALSE)) {
    AfxMessageBox(loaded(IDS_TABS_FAILED), MB_OK);
    return FALSE;
  }
  for (int i = 0; i < kMaxPages && i < m_nPageCount; ++i) {
    if (m_wndPages[i].m_hWnd)
      m_wndPages[i].DestroyWindow();
    // The page windows have no size: they just give the tab control something to attach a tab to,
    // while the view itself draws the page. Labels count from 1, tab indexes from 0.
    m_wndPages[i].Create(u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), &m_wndPageStrip,
                         UINT(i + 1));
    CString label;
    label.Format(u"%d", i + 1);
    m_wndPageStrip.AddTab(&m_wndPages[i], label, UINT(i), FALSE);
  }
  // Set before the tab is activated, so a change notice for tab 0 finds the page unchanged and
  // causes no redraw.
  m_nCurrentPage = 0;
  m_wndPageStrip.SetActiveTab(0);
  return TRUE;
}

LRESULT CPictureView::OnChangeActiveTab(WPARAM tab, LPARAM) {
  // The tab index doubles as the zero-based frame index that CImageViewer::OnDraw selects.
  if (int(tab) != m_nCurrentPage) {
    m_nCurrentPage = int(tab);
    RedrawNow();
  }
  return 0;
}

// Moves the page strip to the new bottom edge. The picture's offset and drawn size are left alone,
// so resizing the window does not discard the user's zoom.
void CPictureView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  if (m_wndPageStrip.m_hWnd) {
    CRect client;
    GetClientRect(&client);
    m_wndPageStrip.SetWindowPos(nullptr, client.left, client.bottom - kStripHeight, client.Width(),
                                kStripHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Scales the picture to the largest size that fits the client area with its proportions kept,
// enlarging small ones, and centres it. A picture of 1600 by 800 in a client of 800 by 600 gives
// the scale min(0.5, 0.75) = 0.5, so it is drawn 800 by 400 at offset (0, 100). The size is stored
// first because ZoomToFit passes it in again; a size of zero or less leaves the placement
// unchanged.
void CPictureView::FitTo(double width, double height) {
  m_dPictureWidth = width;
  m_dPictureHeight = height;
  if (width <= 0 || height <= 0)
    return;
  CRect client;
  GetClientRect(&client);
  const double cw = client.Width();
  const double ch = client.Height();
  const double scale = std::min(cw / width, ch / height);
  m_nDrawnWidth = int(width * scale);
  m_nDrawnHeight = int(scale * height);
  m_nOffsetX = (int(cw) - m_nDrawnWidth) / 2;
  m_nOffsetY = (int(ch) - m_nDrawnHeight) / 2;
  // The page strip squeezes the picture vertically; the offsets stay.
  if (m_nPageCount > 1)
    m_nDrawnHeight -= kStripHeight;
}

// Paints white just outside the picture's rectangle and leaves the inside to the image call that
// follows. With 800 by 400 drawn at (0, 100) in a client of 800 by 600, the bands from 0 to 100
// and from 500 to 600 are filled and the sides are not. A negative offset means the picture
// reaches past that edge, so there is no margin.
void CPictureView::FillMargins(CDC* dc, const CRect& client) {
  const COLORREF white = 0xFFFFFF;
  if (m_nOffsetX > 0)
    dc->FillSolidRect(CRect(client.left, client.top, m_nOffsetX, client.bottom), white);
  if (m_nOffsetY > 0)
    dc->FillSolidRect(CRect(client.left, client.top, client.right, m_nOffsetY), white);
  if (m_nOffsetX + m_nDrawnWidth < client.right)
    dc->FillSolidRect(CRect(m_nOffsetX + m_nDrawnWidth, client.top, client.right, client.bottom),
                      white);
  if (m_nOffsetY + m_nDrawnHeight < client.bottom)
    dc->FillSolidRect(CRect(client.left, m_nOffsetY + m_nDrawnHeight, client.right, client.bottom),
                      white);
}

// Passes an input on to the main frame when synchronised views are switched on. The message
// argument carries either a window message or a command id, the same values that
// HandleMirroredInput switches on; this view goes along as the sender.
void CPictureView::Mirror(UINT message, UINT flags, CPoint point, int delta) {
  CLumdexApp* app = lumdexApp();
  if (!m_bMirroring || !app || !app->m_bSyncViews)
    return;
  if (CMainFrame* frame = app->mainFrame())
    frame->BroadcastViewInput(this, message, flags, point.x, point.y, delta, 0);
}

void CPictureView::ReportViewChange(UINT stringId) {
  CString line;
  // The resource format takes the action's name and then the drawn width and height, so callers
  // report after changing the size.
  line.Format(IDS_PICTURE_CHANGE, loaded(stringId), m_nDrawnWidth, m_nDrawnHeight);
  if (CLumdexApp* app = lumdexApp())
    app->WriteOutputLine(line);
}

// Divides the size by the step and moves the offset back by half the growth, which keeps the
// picture's centre in place: a width of 900 with step 0.9 becomes 1000 and the offset drops by 50.
// Beyond the size bound the placement stays, though the view is still redrawn and reported.
void CPictureView::ZoomIn() {
  Mirror(ID_ZOOM_IN, 0, CPoint(0, 0), 0);
  const double width = m_nDrawnWidth / m_dZoomStep;
  const double height = m_nDrawnHeight / m_dZoomStep;
  // The drawn size is an int: growing it without bound would overflow.
  if (width <= kMaxDrawnSize && height <= kMaxDrawnSize) {
    const int w = int(width);
    const int h = int(height);
    m_nOffsetX -= (w - m_nDrawnWidth) / 2;
    m_nOffsetY -= (h - m_nDrawnHeight) / 2;
    m_nDrawnWidth = w;
    m_nDrawnHeight = h;
  }
  RedrawNow();
  ReportViewChange(IDS_ZOOM_IN);
}

void CPictureView::ZoomOut() {
  Mirror(ID_ZOOM_OUT, 0, CPoint(0, 0), 0);
  // Multiplying undoes ZoomIn up to rounding: 1000 becomes 900 and the offset grows by 50. The cut
  // to int takes a side of 1 to 0, and OnDraw then fits the picture anew.
  const int w = int(m_nDrawnWidth * m_dZoomStep);
  const int h = int(m_dZoomStep * m_nDrawnHeight);
  m_nOffsetX += (m_nDrawnWidth - w) / 2;
  m_nOffsetY += (m_nDrawnHeight - h) / 2;
  m_nDrawnWidth = w;
  m_nDrawnHeight = h;
  RedrawNow();
  ReportViewChange(IDS_ZOOM_OUT);
}

void CPictureView::ZoomToFit() {
  Mirror(ID_ZOOM_EXTENTS, 0, CPoint(0, 0), 0);
  // Uses the picture size kept by the last FitTo or by the PSD load, so nothing is decoded for it.
  FitTo(m_dPictureWidth, m_dPictureHeight);
  RedrawNow();
  ReportViewChange(IDS_ZOOM_EXTENTS);
}

void CPictureView::ZoomActualSize() {
  Mirror(ID_ZOOM_ORIGINAL, 0, CPoint(0, 0), 0);
  CRect client;
  GetClientRect(&client);
  m_nDrawnWidth = m_nNaturalWidth;
  m_nDrawnHeight = m_nNaturalHeight;
  // A side smaller than the client is centred, a larger one starts at the edge: 600 in a client of
  // 800 gives offset 100, while 1000 gives 0 and the rest is reached by panning.
  m_nOffsetX = m_nNaturalWidth < client.Width() ? (client.Width() - m_nNaturalWidth) / 2 : 0;
  m_nOffsetY = m_nNaturalHeight < client.Height() ? (client.Height() - m_nNaturalHeight) / 2 : 0;
  RedrawNow();
  ReportViewChange(IDS_ZOOM_ORIGINAL);
}

void CPictureView::ScaleAboutCentre(double factor) {
  // The factor itself is not passed on. Mirrored views receive a plain zoom command and apply
  // their own step through ZoomIn or ZoomOut.
  Mirror(factor > 1 ? ID_ZOOM_IN : ID_ZOOM_OUT, 0, CPoint(0, 0), 0);
  const double width = m_nDrawnWidth * factor;
  const double height = factor * m_nDrawnHeight;
  if (width <= kMaxDrawnSize && height <= kMaxDrawnSize) {
    const int w = int(width);
    const int h = int(height);
    // Half the change in size goes into the offset, negative when growing, so the centre stays
    // where it was.
    m_nOffsetX += (m_nDrawnWidth - w) / 2;
    m_nOffsetY += (m_nDrawnHeight - h) / 2;
    m_nDrawnWidth = w;
    m_nDrawnHeight = h;
  }
  RedrawNow();
}

BOOL CPictureView::OnMouseWheel(UINT flags, short delta, CPoint point) {
  const BOOL result = CView::OnMouseWheel(flags, delta, point);
  // Just the sign of delta counts, so a fast turn reported as one large delta gives a single step.
  // The zoom is about the picture's centre, not about the pointer.
  ScaleAboutCentre(delta > 0 ? kWheelIn : 0.9);
  return result;
}

void CPictureView::OnLButtonDown(UINT flags, CPoint point) {
  Mirror(WM_LBUTTONDOWN, flags, point, 0);
  m_bDragging = TRUE;
  // With the capture held, moves and the release still arrive when the pointer leaves the window
  // during a drag.
  SetCapture();
  m_ptAnchor = point;
  CString text;
  text.Format(IDS_COORDINATES, double(point.x), double(point.y));
  if (CLumdexApp* app = lumdexApp())
    app->ShowStatusText2(text);
  Default();
}

void CPictureView::OnMouseMove(UINT flags, CPoint point) {
  Default();
  if (m_hHandCursor)
    ::SetCursor(m_hHandCursor);
  if ((flags & MK_LBUTTON) && m_nMode == 1 && m_bDragging) {
    m_nOffsetX += point.x - m_ptAnchor.x;
    m_nOffsetY += point.y - m_ptAnchor.y;
    // Moving the anchor along makes each move add just its own distance: from (10, 10) to (15, 10)
    // adds 5, and the next move is measured from (15, 10).
    m_ptAnchor = point;
    RedrawNow();
  }
}

void CPictureView::OnLButtonUp(UINT flags, CPoint point) {
  Mirror(WM_LBUTTONUP, flags, point, 0);
  ReleaseCapture();
  // Adds the distance not yet covered by moves. OnMouseMove does not call Mirror, so a mirrored
  // view still has its anchor from the button press and takes the whole drag here: pressed at (10,
  // 10) and released at (60, 40), it shifts by 50 and 30.
  if (m_nMode == 1 && point != m_ptAnchor) {
    if (m_bDragging) {
      m_nOffsetX += point.x - m_ptAnchor.x;
      m_nOffsetY += point.y - m_ptAnchor.y;
    }
    RedrawNow();
    ReportViewChange(IDS_PAN);
  }
  Default();
}

void CPictureView::OnRButtonUp(UINT, CPoint) {
  Default();
  // Ends a drag even with the left button still held; moves pan again after the next left press.
  m_bDragging = FALSE;
}

// Replays an input from another view through the same handlers the user's own input takes. With
// m_bMirroring off, their calls to Mirror return at once; otherwise two synchronised views would
// send the same input back and forth without end. The handlers run synchronously, so the flag can
// be restored at the end. A code not listed is ignored.
void CPictureView::HandleMirroredInput(UINT message, UINT flags, int x, int y, int delta) {
  m_bMirroring = FALSE;
  const CPoint point(x, y);
  switch (message) {
  case WM_MOUSEMOVE:
    OnMouseMove(flags, point);
    break;
  case WM_LBUTTONDOWN:
    OnLButtonDown(flags, point);
    break;
  case WM_LBUTTONUP:
    OnLButtonUp(flags, point);
    break;
  case WM_RBUTTONUP:
    m_bDragging = FALSE;
    break;
  case WM_MOUSEWHEEL:
    OnMouseWheel(flags, short(delta), point);
    break;
  case ID_ZOOM_IN:
    ZoomIn();
    break;
  case ID_ZOOM_OUT:
    ZoomOut();
    break;
  case ID_ZOOM_EXTENTS:
    ZoomToFit();
    break;
  case ID_ZOOM_ORIGINAL:
    ZoomActualSize();
    break;
  default:
    break;
  }
  m_bMirroring = TRUE;
}

void CPictureView::OnContextMenu(CWnd*, CPoint point) {
  // No menu opens during a replay, so it appears just in the view the user clicked.
  if (!m_bMirroring)
    return;
  if (auto* app = dynamic_cast<CWinAppEx*>(AfxGetApp()))
    if (HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_POPUP_PICTURE)))
      if (HMENU popup = GetSubMenu(menu, 0))
        app->GetContextMenuManager()->ShowPopupMenu(popup, point.x, point.y, this, TRUE, TRUE);
}

void CPictureView::OnKeyDown(UINT key, UINT, UINT) {
  // Paging, arrow, Home and End keys become file navigation commands sent to the main frame. For
  // other keys command stays 0 and nothing is sent.
  if (CMainFrame* frame = mainFrame()) {
    UINT command = 0;
    if (key == VK_PRIOR || key == VK_LEFT)
      command = ID_FILE_PREV;
    else if (key == VK_NEXT || key == VK_RIGHT)
      command = ID_FILE_NEXT;
    else if (key == VK_END)
      command = ID_FILE_LAST;
    else if (key == VK_HOME)
      command = ID_FILE_FIRST;
    if (command)
      frame->SendMessage(WM_COMMAND, command, 0);
  }
  Default();
}

void CPictureView::OnChar(UINT character, UINT, UINT) {
  if (CMainFrame* frame = mainFrame()) {
    CWnd& input = frame->m_wndOutput.m_wndInput;
    if (input.m_hWnd) {
      // The focus moves first, then the character that triggered this is delivered by hand, so
      // typing over a picture starts in the output pane's input without losing the first letter.
      input.SetFocus();
      input.SendMessage(WM_CHAR, character, 0x011C0001);
    }
  }
  Default();
}

void CPictureView::OnUpdatePan(CCmdUI* cmdUI) {
  cmdUI->SetCheck(m_nMode == 1);
}

// Raster pictures through GDI+.

IMPLEMENT_DYNCREATE(CImageViewer, CPictureView)

CImageViewer::~CImageViewer() {
  ReleaseStream();
}

void CImageViewer::ReleaseStream() {
  if (m_pStream) {
    while (m_pStream->Release() > 0) {
    }
    m_pStream = nullptr;
  }
}

void CImageViewer::ResetPicture() {
  CPictureView::ResetPicture();
  // With m_bLoaded cleared, OnDraw does not try to decode the old picture.
  m_bLoaded = FALSE;
  ReleaseStream();
}

// Copies the file into a memory stream and decodes it once to check and measure it. The stream
// stays for OnDraw and SavePicture, so the file itself is not held open. An unreadable file or a
// failed decode also sets the text that OnDraw paints.
BOOL CImageViewer::LoadPicture(LPCTSTR path) {
  SetLastError(0);
  m_bLoaded = FALSE;
  m_strLoadFailure.Empty();
  ReleaseStream();
  // TRUE ties the memory block to the stream, so it is freed with the stream's last reference.
  if (const HRESULT result = CreateStreamOnHGlobal(nullptr, TRUE, &m_pStream); FAILED(result)) {
    m_pStream = nullptr;
    SetLastError(DWORD(result));
    return FALSE;
  }
  CFile file;
  CFileException error;
  if (!file.Open(path, CFile::modeRead | CFile::typeBinary, &error)) {
    SetLastError(DWORD(error.m_lOsError));
    ReleaseStream();
    ReportLoadFailure(IDS_PICTURE_UNREADABLE, path);
    return FALSE;
  }
  std::uint8_t buffer[1024];
  for (UINT read; (read = file.Read(buffer, sizeof buffer)) > 0;) {
    if (const HRESULT result = m_pStream->Write(buffer, read, nullptr); FAILED(result)) {
      SetLastError(DWORD(result));
      ReleaseStream();
      file.Close();
      return FALSE;
    }
  }
  file.Close();
  seekToStart(m_pStream);
  GpImage* image = nullptr;
  const GpStatus status = GdipLoadImageFromStream(m_pStream, &image);
  if (status != Gdiplus::Ok || !image) {
    // Bytes GDI+ cannot decode, or a picture past its size bound: nothing to draw, and why.
    ReleaseStream();
    ReportLoadFailure(status == Gdiplus::OutOfMemory ? IDS_PICTURE_TOO_LARGE : IDS_PICTURE_DAMAGED,
                      path);
    RedrawNow();
    return FALSE;
  }
  GpRectF bounds{};
  GpUnit unit{};
  GdipGetImageBounds(image, &bounds, &unit);
  // Kept apart from the drawn size: these are the dimensions ZoomActualSize goes back to.
  m_nNaturalWidth = int(bounds.Width);
  m_nNaturalHeight = int(bounds.Height);
  const CString name(path);
  const int dot = name.ReverseFind(u'.');
  CString extension = dot >= 0 ? name.Mid(dot) : CString();
  extension.MakeLower();
  m_nPageCount = 0;
  // Pages are counted for TIFF by its extension; the other formats keep 0, which means no page
  // strip and no frame selection. A TIFF with three frames gives 3 and thus three tabs.
  if (extension == u".tif" || extension == u".tiff") {
    UINT dimensions = 0;
    GdipImageGetFrameDimensionsCount(image, &dimensions);
    if (dimensions > 0) {
      std::vector<GUID> list(dimensions);
      GdipImageGetFrameDimensionsList(image, list.data(), dimensions);
      UINT frames = 0;
      GdipImageGetFrameCount(image, &list[0], &frames);
      m_nPageCount = int(frames);
    }
  }
  // PNG pictures may be transparent, so OnDraw paints the whole client white beneath them and not
  // just the margins.
  m_bWhiteBackground = extension == u".png";
  // Has to precede the redraw, since OnDraw returns early without it.
  m_bLoaded = TRUE;
  RedrawNow();
  GdipDisposeImage(image);
  return TRUE;
}

// Decodes the stored stream anew for each paint, so no GDI+ image is kept between paints. After a
// failed load m_bLoaded is FALSE, and the failure text is all that appears.
void CImageViewer::OnDraw(CDC* dc) {
  if (GetDocument() && !m_strLoadFailure.IsEmpty())
    PaintLoadFailure(dc);
  if (!GetDocument() || !m_bLoaded || !m_pStream)
    return;
  GpGraphics* graphics = nullptr;
  if (GdipCreateFromHDC(dc->GetSafeHdc(), &graphics) != Gdiplus::Ok)
    return;
  seekToStart(m_pStream);
  GpImage* image = nullptr;
  if (GdipLoadImageFromStream(m_pStream, &image) != Gdiplus::Ok || !image) {
    GdipDeleteGraphics(graphics);
    return;
  }
  // The first paint after opening gets here because ResetPicture left zeros. Fitting is done now,
  // against the client area as it is when painting.
  if (m_nDrawnWidth == 0 || m_nDrawnHeight == 0) {
    UINT width = 0;
    UINT height = 0;
    GdipGetImageWidth(image, &width);
    GdipGetImageHeight(image, &height);
    FitTo(width, height);
  }
  // A fresh decode starts at the first frame, so the chosen page has to be selected at each paint.
  if (m_nPageCount > 1)
    GdipImageSelectActiveFrame(image, &FrameDimensionPage, UINT(m_nCurrentPage));
  CRect client;
  GetClientRect(&client);
  if (m_bWhiteBackground)
    dc->FillSolidRect(client, 0xFFFFFF);
  else
    FillMargins(dc, client);
  // Large pictures trade smoothness for speed, as they are decoded and scaled at each redraw of a
  // drag: 3000 by 2000 takes nearest neighbour, 2500 by 2500 still the default modes.
  if (m_dPictureHeight > 2500 || m_dPictureWidth > 2500) {
    GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeHalf);
    GdipSetCompositingQuality(graphics, Gdiplus::CompositingQualityHighSpeed);
    GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeNearestNeighbor);
    GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeNone);
  }
  GdipDrawImageRectI(graphics, image, m_nOffsetX, m_nOffsetY, m_nDrawnWidth, m_nDrawnHeight);
  GdipDisposeImage(image);
  GdipDeleteGraphics(graphics);
}

// Encodes the stored picture and not the screen, so zoom and offset do not affect the file. With
// no stream or no encoder for the MIME type, no file is written.
void CImageViewer::SavePicture(LPCTSTR mimeType, LPCTSTR path) {
  CLSID encoder{};
  if (!m_pStream || FindImageEncoder(mimeType, &encoder) < 0)
    return;
  seekToStart(m_pStream);
  GpImage* image = nullptr;
  if (GdipLoadImageFromStream(m_pStream, &image) != Gdiplus::Ok || !image)
    return;
  GdipSaveImageToFile(image, path, &encoder, nullptr);
  GdipDisposeImage(image);
}

// Photoshop files through the program's own decoder.

IMPLEMENT_DYNCREATE(CImagePSDViewer, CPictureView)

CImagePSDViewer::~CImagePSDViewer() {
  m_nLoadResult = 1;
  deleteDib();
}

// The view owns the DIB section. Clearing the handle makes a second call harmless and tells OnDraw
// and SavePicture that there is no picture.
void CImagePSDViewer::deleteDib() {
  if (m_hDib)
    DeleteObject(m_hDib);
  m_hDib = nullptr;
}

void CImagePSDViewer::ResetPicture() {
  CPictureView::ResetPicture();
  m_nLoadResult = 0;
}

BOOL CImagePSDViewer::LoadPicture(LPCTSTR path) {
  CWaitCursor wait;
  deleteDib();
  m_strLoadFailure.Empty();
  m_nLoadResult = m_psd.Load(OdString(path));
  if (m_nLoadResult == 0 && m_psd.hasPicture()) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m_psd.width();
    // A positive height makes the DIB bottom-up, so the decoder's pixels are expected with the
    // lowest line first.
    info.bmiHeader.biHeight = m_psd.height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biXPelsPerMeter = m_psd.xPelsPerMeter();
    info.bmiHeader.biYPelsPerMeter = m_psd.yPelsPerMeter();
    void* bits = nullptr;
    // If this fails although the decoder answered 0 and has a picture, the failure is reported
    // below as a picture that is too large.
    m_hDib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The block copy relies on the decoder's pitch matching the DIB's rows, which are padded to
    // four bytes: a width of 5 takes 15 bytes of colour and 16 per row.
    if (m_hDib && bits)
      std::memcpy(bits, m_psd.pixels(), std::size_t(m_psd.pitch()) * std::size_t(m_psd.height()));
    else
      deleteDib();
  }
  // The decoder's -1: the file could not be read; -6: a picture past its size bound.
  if (!m_hDib)
    ReportLoadFailure(m_nLoadResult == -1                        ? IDS_PICTURE_UNREADABLE
                      : m_nLoadResult == -6                      ? IDS_PICTURE_TOO_LARGE
                      : m_nLoadResult == 0 && m_psd.hasPicture() ? IDS_PICTURE_TOO_LARGE
                                                                 : IDS_PICTURE_DAMAGED,
                      path);
  m_nNaturalWidth = m_psd.width();
  m_nNaturalHeight = m_psd.height();
  // Set here as well as in FitTo, so ZoomToFit has a size to work with before the first paint.
  m_dPictureHeight = m_psd.height();
  m_dPictureWidth = m_psd.width();
  RedrawNow();
  return TRUE;
}

void CImagePSDViewer::OnDraw(CDC* dc) {
  if (GetDocument() && !m_strLoadFailure.IsEmpty())
    PaintLoadFailure(dc);
  // A decoder answer 0 without a picture (a file that ends before its image data) paints nothing.
  if (!GetDocument() || m_nLoadResult != 0 || !dibSection())
    return;
  GpGraphics* graphics = nullptr;
  if (GdipCreateFromHDC(dc->GetSafeHdc(), &graphics) != Gdiplus::Ok)
    return;
  GpBitmap* bitmap = nullptr;
  // Wraps the DIB for this paint; both GDI+ objects are released before returning, while the DIB
  // section stays with the view.
  if (GdipCreateBitmapFromHBITMAP(dibSection(), nullptr, &bitmap) != Gdiplus::Ok || !bitmap) {
    GdipDeleteGraphics(graphics);
    return;
  }
  if (m_nDrawnWidth == 0 || m_nDrawnHeight == 0) {
    UINT width = 0;
    UINT height = 0;
    GdipGetImageWidth(bitmap, &width);
    GdipGetImageHeight(bitmap, &height);
    // As in CImageViewer::OnDraw, a drawn size of zero means that the picture has not been placed
    // yet.
    FitTo(width, height);
  }
  CRect client;
  GetClientRect(&client);
  // Filling the margins is enough here, as the 24-bit picture has no transparent parts.
  FillMargins(dc, client);
  GdipDrawImageRectI(graphics, bitmap, m_nOffsetX, m_nOffsetY, m_nDrawnWidth, m_nDrawnHeight);
  GdipDisposeImage(bitmap);
  GdipDeleteGraphics(graphics);
}

// Saves from the DIB section at its full size, whatever the zoom, and does nothing if no picture
// was loaded or the MIME type has no encoder.
void CImagePSDViewer::SavePicture(LPCTSTR mimeType, LPCTSTR path) {
  CLSID encoder{};
  if (!dibSection() || FindImageEncoder(mimeType, &encoder) < 0)
    return;
  GpBitmap* bitmap = nullptr;
  if (GdipCreateBitmapFromHBITMAP(dibSection(), nullptr, &bitmap) != Gdiplus::Ok || !bitmap)
    return;
  GdipSaveImageToFile(bitmap, path, &encoder, nullptr);
  GdipDisposeImage(bitmap);
}
