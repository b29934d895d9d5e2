// The drawing view's mark-up steps: the pen stroke, the delete pick, the text editor and the
// placing of its text; and the editor itself (CMarkEdit), which widens as text is typed.

#include "app/drawing/DwgViewer.h"

#include "app/drawing/DwgDoc.h"
#include "app/drawing/MarkUp.h"
#include "app/resources/Resource.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "display/bridge/selection/OdDbSelectionSet.h"

#include <cmath>

namespace {

// The starting size in pixels; CMarkEdit::OnChar widens the box later and keeps its height.
constexpr int kEditorWidth = 100;
constexpr int kEditorHeight = 30;
constexpr UINT kEditorId = 110;
// A text is one forty-fifth of the view's height.
constexpr double kTextHeightDivisor = 45.0;

// StartMarkText loads the same resource for the editor's font, so text is typed and placed under
// one face name.
OdString MarkFaceName() {
  CString face;
  face.LoadString(IDS_MARK_FACE);
  return OdString(face.GetString());
}

} // namespace

BEGIN_MESSAGE_MAP(CMarkEdit, CEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

int CMarkEdit::TextWidth(CEdit* edit, const CString& text, CFont* font) {
  // A fresh device context does not carry the edit's font, so the font is selected for measuring
  // and the previous one put back before release. With no context the width is 0.
  CDC* dc = edit->GetDC();
  if (!dc)
    return 0;
  CFont* previous = font ? dc->SelectObject(font) : nullptr;
  const int width = dc->GetTextExtent(text).cx;
  if (previous)
    dc->SelectObject(previous);
  edit->ReleaseDC(dc);
  return width;
}

void CMarkEdit::OnChar(UINT character, UINT, UINT) {
  // The edit's own processing first: the character is in the box now.
  Default();
  if (character == 13) {
    // CommitMarkText destroys this window, so nothing may touch it afterwards.
    if (m_pView)
      m_pView->CommitMarkText();
    return;
  }
  // Escape closes the editor without adding its text.
  if (character == 27) {
    DestroyWindow();
    return;
  }
  if (character == 128)
    return;
  CString text;
  GetWindowText(text);
  const int width = TextWidth(this, text, m_pFont);
  const int letter = TextWidth(this, CString(u"W"), m_pFont);
  // Room for one more wide letter, doubled for codes from 129 up. With a W of 14 pixels that is 16
  // or 32: text 90 wide in a box of 100 needs 106, so the box grows to 116. It does not shrink
  // when text is deleted.
  const int increment = character < 129 ? letter + 2 : 2 * letter + 4;
  CRect window;
  GetWindowRect(&window);
  if (window.Width() < width + increment)
    SetWindowPos(nullptr, 0, 0, window.Width() + increment, window.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

OdDbObjectId CDwgViewer::GetMarkTextStyle(OdDbDatabase* database, const OdString& fontFile,
                                          const OdString& faceName, double textSize,
                                          double widthFactor, double priorSize,
                                          double obliquingAngle, const OdString& styleName) {
  // The namespace must be spelled out: the bare name would find this method and call it again.
  return lumdex::app::GetMarkTextStyle(database, fontFile, faceName, textSize, widthFactor,
                                       priorSize, obliquingAngle, styleName);
}

void CDwgViewer::RefreshAfterMarkUp() {
  // The helper is invalidated before the redraw, so that the redraw takes in the changed drawing.
  if (!m_pLayoutHelper.isNull())
    m_pLayoutHelper->invalidate();
  RedrawNow();
  Invalidate();
}

void CDwgViewer::PenStroke() {
  SetupTracker(false);
  CDwgDoc* document = GetDocument();
  if (OdDbDatabase* database = document ? document->database() : nullptr)
    if (!lumdex::app::AddPenMarkUp(database, m_penPoints).isNull())
      RefreshAfterMarkUp();
  // Emptied even when no mark-up was added, so the next stroke does not start with these points.
  m_penPoints.clear();
}

void CDwgViewer::DeletePick(CPoint point) {
  const OdGePoint3d world = ToolPoint(point);
  const OdDbObjectIdArray picked =
      OdDbSelectionSet::select(ActiveViewportObjectId(), 1, &world, OdDbVisualSelection::kPoint)
          ->objectIdArray();
  // Drawn again whole, as after adding a mark-up.
  if (!picked.isEmpty() && lumdex::app::EraseMarkUp(picked[0]))
    RefreshAfterMarkUp();
}

void CDwgViewer::StartMarkText(CPoint point) {
  if (m_wndMarkEdit.m_hWnd) {
    // A click while the editor is open places the earlier text first. That text still needs the
    // old m_ptFirst, which is why the new point is stored at the end of this method.
    CommitMarkText();
    m_ptAnchor = point;
  }
  const CRect rect(point.x, point.y, point.x + kEditorWidth, point.y + kEditorHeight);
  if (!m_markFont.GetSafeHandle()) {
    CString face;
    face.LoadString(IDS_MARK_FACE);
    // CreatePointFont counts in tenths of a point, so this is 15 point. The font is made once and
    // kept for later editors.
    m_markFont.CreatePointFont(150, face);
  }
  if (m_wndMarkEdit.m_hWnd)
    m_wndMarkEdit.DestroyWindow();
  // Set before Create, so both are in place when the first character arrives.
  m_wndMarkEdit.m_pFont = &m_markFont;
  m_wndMarkEdit.m_pView = this;
  m_wndMarkEdit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, rect, this, kEditorId);
  m_wndMarkEdit.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_markFont.GetSafeHandle()), TRUE);
  m_wndMarkEdit.SetFocus();
  m_ptFirst = ToolPoint(point);
}

void CDwgViewer::CommitMarkText() {
  if (!m_wndMarkEdit.m_hWnd)
    return;
  CString text;
  m_wndMarkEdit.GetWindowText(text);
  CDwgDoc* document = GetDocument();
  OdDbDatabase* database = document ? document->database() : nullptr;
  if (database && HelperView()) {
    CRect client;
    GetClientRect(&client);
    // The world distance between the top and bottom of the client area, whichever way y runs: a
    // view 90 units high gives text 2 units high.
    const double height =
        std::fabs(ClientToWorld(0, 0).y - ClientToWorld(0, client.Height()).y) / kTextHeightDivisor;
    if (!lumdex::app::AddTextMarkUp(database, OdString(text.GetString()), m_ptFirst, height,
                                    MarkFaceName())
             .isNull())
      RefreshAfterMarkUp();
  }
  // The editor goes whether or not a text was added; its content was read above, while the window
  // still existed.
  m_wndMarkEdit.DestroyWindow();
}
