/*
 * Declares the C++ objects that stand for windows, menus and drawing handles, and the dispatch
 * that brings messages to their handlers. A message enters a window's WindowProc and is looked up
 * in the class's message map; the thunk in the matching row unpacks wParam and lParam into the
 * handler's parameters, and the base handlers end in Default. Above the windows, a template ties
 * together a document, its frame and its views, while thread and application objects run the
 * message loop and hold the templates. A default-built wrapper holds a null handle, so it must be
 * created or attached before use.
 */
#pragma once
// Windows, device contexts, frames, documents and views, threads and the application: the
// framework's semantics over the window objects (platform/user) and GDI (platform/gdi).

#include "platform/gdi/WinGdi.h"
#include "platform/mfc/AfxCore.h"
#include "platform/mfc/AfxMsg.h"
#include "platform/mfc/AfxRes.h"
#include "platform/user/WinClipboard.h"
#include "platform/user/WinControls.h"
#include "platform/user/WinCursor.h"
#include "platform/user/WinMenu.h"
#include "platform/user/WinUser.h"
#include "platform/win32/memory/WinMemory.h"
#include "platform/win32/registry/WinRegistry.h"
#include "platform/win32/sync/WinThread.h"

#include <map>
#include <memory>
#include <vector>

class CDC;
class CDocument;
class CDocTemplate;
class CFrameWnd;
class CMDIChildWnd;
class CView;
class CWinApp;
class CWinThread;
class CCreateContext;
class CPreviewView;
// CPrintDialog and PRINTDLGW stay incomplete in this header, which only passes pointers to them. A
// source that reads their members must include their definitions too.
class CPrintDialog;
struct IUnknown;
struct PRINTDLGW;

// GDI objects.
class CGdiObject : public CObject {
  // DECLARE_DYNAMIC gives a class its run-time class record. DECLARE_DYNCREATE, used by CWnd and
  // the frames below, also lets an object be made from that record, which needs a default
  // constructor.
  DECLARE_DYNAMIC(CGdiObject)
public:
  // Untyped, while the derived classes cast it to their own handle type without a check. The
  // handle attached to an object must therefore be of the kind its class stands for.
  HGDIOBJ m_hObject = nullptr;
  ~CGdiObject() override;
  operator HGDIOBJ() const { return m_hObject; }
  HGDIOBJ GetSafeHandle() const { return this ? m_hObject : nullptr; }
  BOOL Attach(HGDIOBJ object);
  HGDIOBJ Detach();
  BOOL DeleteObject();
  BOOL CreateStockObject(int index);
  // Returns the number of bytes written, zero on failure. `size` must fit the structure that
  // belongs to the object's kind.
  int GetObject(int size, void* buffer) const { return GetObjectW(m_hObject, size, buffer); }
};

class CPen : public CGdiObject {
  DECLARE_DYNAMIC(CPen)
public:
  CPen() = default;
  // A constructor cannot return the result of CreatePen, so a caller who must know about a failure
  // tests the handle for null.
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  BOOL CreatePen(int style, int width, COLORREF color);
  operator HPEN() const { return static_cast<HPEN>(m_hObject); }
};

class CBrush : public CGdiObject {
  DECLARE_DYNAMIC(CBrush)
public:
  CBrush() = default;
  // Explicit, because a COLORREF is a plain integer and would otherwise turn into a brush
  // unnoticed wherever a CBrush is accepted.
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  BOOL CreateSolidBrush(COLORREF color);
  BOOL CreateSysColorBrush(int index);
  operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
  static CBrush* FromHandle(HBRUSH brush);
};

class CFont : public CGdiObject {
  DECLARE_DYNAMIC(CFont)
public:
  BOOL CreateFontIndirect(const LOGFONTW* logFont);
  // The size is in tenths of a point: 90 asks for a 9-point font, 105 for 10.5 points.
  BOOL CreatePointFont(int pointSize10, LPCTSTR faceName, CDC* dc = nullptr);
  // Nonzero means that `logFont` was filled, since the result is the byte count of GetObjectW.
  int GetLogFont(LOGFONTW* logFont) const {
    return GetObjectW(m_hObject, sizeof(LOGFONTW), logFont);
  }
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }
  static CFont* FromHandle(HFONT font);
};

class CBitmap : public CGdiObject {
  DECLARE_DYNAMIC(CBitmap)
public:
  // The bitmap resource (a PNG of the application's tables).
  BOOL LoadBitmap(UINT id);
  BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
  int GetBitmap(BITMAP* bitmap) const { return GetObjectW(m_hObject, sizeof(BITMAP), bitmap); }
  CSize GetBitmapDimension() const;
  operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
};

class CPalette : public CGdiObject {
  DECLARE_DYNAMIC(CPalette)
public:
  BOOL CreatePalette(const LOGPALETTE* palette);
  operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
};

// A region object. The clip region of a device context is set from it through CDC::SelectClipRgn.
class CRgn : public CGdiObject {
  DECLARE_DYNAMIC(CRgn)
public:
  BOOL CreateRectRgn(int left, int top, int right, int bottom);
  BOOL CreateRectRgnIndirect(const RECT* rect);
  // The leading "::" is needed: inside the class the member hides the GDI function of the same
  // name, and the call with two arguments would not compile.
  int GetRgnBox(RECT* box) const { return ::GetRgnBox(static_cast<HRGN>(m_hObject), box); }
  operator HRGN() const { return static_cast<HRGN>(m_hObject); }
};

// Device contexts: output goes to m_hDC, attributes are asked of m_hAttribDC.
class CDC : public CObject {
  DECLARE_DYNAMIC(CDC)
public:
  // Usually the same handle as m_hAttribDC. SetOutputDC and SetAttribDC change one each, so that
  // drawing can go to one device while measuring follows another, as a print preview needs.
  HDC m_hDC = nullptr;
  // Getters such as GetTextColor, GetMapMode and GetTextMetrics read this handle, while the
  // setters write to m_hDC. Once the two differ, a getter does not report what the matching setter
  // has just set.
  HDC m_hAttribDC = nullptr;

  CDC() = default;
  ~CDC() override;
  // Gives the output handle, so a CDC passed straight to a GDI function is drawn on, not measured
  // with.
  operator HDC() const { return m_hDC; }
  HDC GetSafeHdc() const { return this ? m_hDC : nullptr; }
  static CDC* FromHandle(HDC hdc);
  BOOL Attach(HDC hdc);
  HDC Detach();
  BOOL CreateCompatibleDC(CDC* dc);
  BOOL DeleteDC();
  virtual void SetAttribDC(HDC hdc) { m_hAttribDC = hdc; }
  virtual void SetOutputDC(HDC hdc) { m_hDC = hdc; }
  CWnd* GetWindow() const;

  // The returned level is what RestoreDC takes; -1 restores the latest save. Both work on m_hDC
  // alone, so a different m_hAttribDC keeps its settings.
  int SaveDC() { return ::SaveDC(m_hDC); }
  BOOL RestoreDC(int level) { return ::RestoreDC(m_hDC, level); }
  CGdiObject* SelectStockObject(int index);
  // Returns the object selected before. Keep it and select it back before the new one is
  // destroyed, because GDI objects must not be deleted while a device context has them selected.
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  CFont* SelectObject(CFont* font);
  CBitmap* SelectObject(CBitmap* bitmap);
  HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
  CPalette* SelectPalette(CPalette* palette, BOOL background);
  // Reports that no palette entry was remapped, so a caller that repaints on a nonzero count does
  // nothing.
  UINT RealizePalette() { return 0; }

  COLORREF SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
  COLORREF GetTextColor() const { return ::GetTextColor(m_hAttribDC); }
  COLORREF SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
  COLORREF GetBkColor() const { return ::GetBkColor(m_hAttribDC); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  int GetBkMode() const { return ::GetBkMode(m_hAttribDC); }
  int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
  int GetMapMode() const { return ::GetMapMode(m_hAttribDC); }
  UINT SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
  // Resolution and page size come from the attribute device. With split handles, a layout computed
  // from them fits the device measured with, not the one drawn on.
  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hAttribDC, index); }
  // Whether a print job goes on: the answer of the abort procedure of the output device context
  // (TRUE without one).
  BOOL QueryAbort() const;
  CPoint SetWindowOrg(int x, int y);

  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
  BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
  // The right and bottom edges lie outside the figure, as in GDI: the rectangle 0, 0, 10, 10
  // covers the pixels 0 to 9 in each direction.
  BOOL Rectangle(const RECT* rect) {
    return Rectangle(rect->left, rect->top, rect->right, rect->bottom);
  }
  BOOL Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
  BOOL Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
  // The brush is dereferenced to get its handle, so it must not be null. The same goes for
  // FrameRect.
  void FillRect(const RECT* rect, CBrush* brush) { ::FillRect(m_hDC, rect, *brush); }
  void FillSolidRect(const RECT* rect, COLORREF color);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
  void FrameRect(const RECT* rect, CBrush* brush) { ::FrameRect(m_hDC, rect, *brush); }
  // Inverting the same rectangle twice restores the pixels. DrawFocusRect works by the same rule,
  // so a focus mark is removed by drawing it again with an unchanged rectangle.
  void InvertRect(const RECT* rect) { ::InvertRect(m_hDC, rect); }
  void DrawFocusRect(const RECT* rect) { ::DrawFocusRect(m_hDC, rect); }
  void Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight);
  BOOL PatBlt(int x, int y, int width, int height, DWORD rop) {
    return ::PatBlt(m_hDC, x, y, width, height, rop);
  }
  // `source` may be null for raster operations that read no source, such as PATCOPY or WHITENESS.
  // Otherwise the pixels come from the output handle of `source`.
  BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY,
              DWORD rop) {
    return ::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, sourceX, sourceY,
                    rop);
  }
  BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY,
                  int sourceWidth, int sourceHeight, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, sourceX,
                        sourceY, sourceWidth, sourceHeight, rop);
  }
  COLORREF SetPixel(int x, int y, COLORREF color) { return ::SetPixel(m_hDC, x, y, color); }
  // The length counts UTF-16 units, so a character written as a surrogate pair counts as two.
  BOOL TextOut(int x, int y, const CString& text) {
    return ::TextOutW(m_hDC, x, y, text, text.GetLength());
  }
  // `advances` is null for the font's own spacing, or an array with one distance for each UTF-16
  // unit of the text.
  BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, const CString& text,
                  const INT* advances) {
    return ::ExtTextOutW(m_hDC, x, y, options, rect, text, static_cast<UINT>(text.GetLength()),
                         advances);
  }
  // `rect` is not const because DT_CALCRECT draws nothing and writes the measured size back into
  // it.
  int DrawText(const CString& text, RECT* rect, UINT format) {
    return ::DrawTextW(m_hDC, text, text.GetLength(), rect, format);
  }
  CSize GetTextExtent(const CString& text) const;
  BOOL GetTextMetrics(TEXTMETRICW* metrics) const {
    return ::GetTextMetricsW(m_hAttribDC, metrics);
  }
  // This can only narrow the clip area. To widen it, select another region, or restore a state
  // saved with SaveDC.
  int IntersectClipRect(int l, int t, int r, int b) {
    return ::IntersectClipRect(m_hDC, l, t, r, b);
  }
  // A null region removes the clip region. GDI works with a copy, so the region object may be
  // changed or deleted after the call.
  int SelectClipRgn(CRgn* region) {
    return ::SelectClipRgn(m_hDC, region ? static_cast<HRGN>(region->m_hObject) : nullptr);
  }
  int GetClipBox(RECT* box) const { return ::GetClipBox(m_hDC, box); }
  // A printer device context (platform/winspool/WinSpool.h): `initData` is its DEVMODEW or null.
  BOOL CreateDC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* initData);
  // Virtual so that a derived device context can answer in its own way; this one reports the flag
  // below.
  virtual BOOL IsPrinting() const { return m_bPrinting; }

  // Set for the device contexts of printing and print preview.
  BOOL m_bPrinting = FALSE;

protected:
  bool m_owned = false; // made by CreateCompatibleDC or CreateDC: DeleteDC frees it
};

// The device context of a WM_PAINT handler. It starts painting when built and ends it when
// destroyed, so it belongs on the handler's stack. Outside WM_PAINT use CClientDC.
class CPaintDC : public CDC {
  DECLARE_DYNAMIC(CPaintDC)
public:
  explicit CPaintDC(CWnd* window);
  ~CPaintDC() override;
  // Its rcPaint is the part of the window that needs drawing, which lets a handler skip the rest.
  PAINTSTRUCT m_ps{};

protected:
  // Kept for the destructor, which must end the painting on the same window that it began on.
  HWND m_hWnd;
};

// Drawing in the client area outside WM_PAINT. The device context is held for as long as the
// object lives, so keep the scope short.
class CClientDC : public CDC {
  DECLARE_DYNAMIC(CClientDC)
public:
  explicit CClientDC(CWnd* window);
  ~CClientDC() override;

protected:
  // Remembered so that the destructor can give the device context back to its window.
  HWND m_hWnd;
};

class CWindowDC : public CDC {
  DECLARE_DYNAMIC(CWindowDC)
public:
  explicit CWindowDC(CWnd* window);
  ~CWindowDC() override;

protected:
  HWND m_hWnd;
};

// Menus.
class CMenu : public CObject {
  DECLARE_DYNAMIC(CMenu)
public:
  HMENU m_hMenu = nullptr;
  ~CMenu() override;
  operator HMENU() const { return m_hMenu; }
  HMENU GetSafeHmenu() const { return this ? m_hMenu : nullptr; }
  static CMenu* FromHandle(HMENU menu);
  BOOL Attach(HMENU menu);
  HMENU Detach();
  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  BOOL LoadMenu(UINT id);
  BOOL DestroyMenu();
  CMenu* GetSubMenu(int position) const;
  UINT GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
  UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
  // `flags` says how `id` is read: as a command with MF_BYCOMMAND, or as a zero-based index with
  // MF_BYPOSITION. The same choice applies to the other calls here that take an id or a position
  // together with flags.
  UINT GetMenuState(UINT id, UINT flags) const { return ::GetMenuState(m_hMenu, id, flags); }
  int GetMenuString(UINT id, CString& text, UINT flags) const;
  // With MF_POPUP, `id` carries the handle of the submenu, hence the pointer-sized type. A
  // separator needs neither an id nor a text, hence the defaults.
  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCTSTR text = nullptr) {
    return ::AppendMenuW(m_hMenu, flags, id, text);
  }
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCTSTR text = nullptr) {
    return ::InsertMenuW(m_hMenu, position, flags, id, text);
  }
  BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCTSTR text = nullptr) {
    return ::ModifyMenuW(m_hMenu, position, flags, id, text);
  }
  // Takes the item out but leaves its submenu alive, so the submenu can be used again. DeleteMenu
  // destroys the submenu along with the item.
  BOOL RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
  BOOL DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
  // The result is the item's earlier state, not a success flag; a missing item gives -1, which
  // reads as 0xFFFFFFFF after the cast.
  UINT EnableMenuItem(UINT id, UINT enable) {
    return static_cast<UINT>(::EnableMenuItem(m_hMenu, id, enable));
  }
  UINT CheckMenuItem(UINT id, UINT check) { return ::CheckMenuItem(m_hMenu, id, check); }
  // `x` and `y` are screen coordinates, so a client point must pass through ClientToScreen first.
  // `owner` is the window that receives the chosen command.
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect = nullptr);
};

// Windows.
class CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)
public:
  // Null until a window is created or attached. The inline wrappers below hand it to the window
  // functions without a check.
  HWND m_hWnd = nullptr;

  CWnd() = default;
  ~CWnd() override;
  operator HWND() const { return this ? m_hWnd : nullptr; }
  HWND GetSafeHwnd() const { return this ? m_hWnd : nullptr; }
  // Compares windows, not objects: two objects for the same handle are equal, and so are two
  // objects that have no window yet.
  bool operator==(const CWnd& other) const { return m_hWnd == other.m_hWnd; }

  // The window's object: the one attached to it, else a temporary one kept until the next idle
  // pass. Null for a null handle.
  static CWnd* FromHandle(HWND window);
  // Finds only an object that was attached to the window and makes no temporary one, so null here
  // means that no lasting object exists.
  static CWnd* FromHandlePermanent(HWND window);
  // The message the thread's innermost window procedure of the framework is handling; null
  // outside one.
  static const MSG* GetCurrentMessage();
  BOOL Attach(HWND window);
  HWND Detach();
  // Attaches the object to a window made elsewhere (a dialog's control); PreSubclassWindow
  // follows.
  BOOL SubclassWindow(HWND window);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  virtual void PreSubclassWindow() {}
  // Undoes SubclassWindow: the earlier procedure takes over again, and the handle is returned
  // because the object no longer holds it.
  HWND UnsubclassWindow();

  virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                      CWnd* parent, UINT id, CCreateContext* context = nullptr);
  // `idOrMenu` has two meanings: the control id cast to HMENU for a child window, and the menu for
  // a top-level one.
  virtual BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x,
                        int y, int width, int height, HWND parent, HMENU idOrMenu,
                        void* param = nullptr);
  BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                CWnd* parent, UINT id, void* param = nullptr);
  virtual BOOL DestroyWindow();
  // A control of the shell's control table (platform/shell/pdfctrl/ControlTable.h) as this
  // window, after AfxEnableControlContainer; FALSE for an unknown ProgID.
  BOOL CreateControl(LPCTSTR progId, LPCTSTR windowName, DWORD style, const RECT& rect,
                     CWnd* parent, UINT id);
  // The control's object, without a reference of the caller's; null for a window that is none.
  IUnknown* GetControlUnknown();

  // The window's procedure, message map first, then Default.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // TRUE means that a handler took the message and `result` is valid. On FALSE, WindowProc goes on
  // to DefWindowProc.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The message being handled, given to the procedure the window had before (its class's).
  LRESULT Default();
  // Called before a message is dispatched. TRUE means it was consumed, for example by an
  // accelerator, and is not dispatched any more.
  virtual BOOL PreTranslateMessage(MSG* msg);
  // The last chance to change the style, class or size before the window exists. FALSE stops the
  // creation.
  virtual BOOL PreCreateWindow(CREATESTRUCTW& cs);
  // The last call after the window is gone. The empty body suits objects on the stack or inside
  // others; CFrameWnd and CView override it.
  virtual void PostNcDestroy() {}
  // The low word of wParam is the command id and the high word the notification code. lParam is
  // the sending control, or zero for a menu or an accelerator.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  // A notification of this control sent to its parent, offered back to it first; TRUE when it
  // took it (with *result).
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual BOOL ContinueModal();
  virtual void EndModalLoop(int result);
  // Runs messages for as long as ContinueModal agrees, and returns the value that was given to
  // EndModalLoop. FALSE from ContinueModal is what ends the loop.
  int RunModalLoop(DWORD flags = 0);

  // Returns after the message has been handled, so pointers to the caller's locals may be passed.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }
  // Returns before the message is handled. Anything lParam points to must still exist when the
  // loop gets to it.
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
  }
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                                BOOL deep = TRUE, BOOL onlyPermanent = FALSE);

  // The window long is pointer-sized, but style bits fill only 32 bits, so the cast loses nothing.
  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }
  // Takes the bits of `remove` out first and then puts in those of `add`, so a bit named in both
  // ends up set.
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
  // The result can be a temporary object that goes at the next idle pass, so do not store it. The
  // other lookups through FromHandle follow the same rule.
  CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
  CWnd* SetParent(CWnd* parent);
  CWnd* GetWindow(UINT command) const { return FromHandle(::GetWindow(m_hWnd, command)); }
  CWnd* GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
  CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  // Returns the id the window had before.
  int SetDlgCtrlID(int id) { return static_cast<int>(::SetWindowLongPtrW(m_hWnd, GWLP_ID, id)); }
  BOOL IsChild(const CWnd* window) const;
  // The frame holding the window (not the window itself), null when none.
  CFrameWnd* GetParentFrame() const;
  // The top-level frame: the frame above every other frame holding the window.
  CFrameWnd* GetTopLevelFrame() const;
  CWnd* GetTopLevelParent() const;
  CWnd* GetOwner() const;
  void SetOwner(CWnd* owner);

  // Tells whether the window was visible before the call, not whether the call worked.
  BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  // Nonzero means that the window was disabled before the call.
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
  }
  // Turns edges into a size: left 10, top 20, right 110, bottom 70 becomes position 10, 20 with
  // width 100 and height 50.
  void MoveWindow(const RECT* rect, BOOL repaint = TRUE) {
    MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
  }
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags);
  void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
  void GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }
  void ClientToScreen(POINT* point) const { ::ClientToScreen(m_hWnd, point); }
  void ClientToScreen(RECT* rect) const;
  void ScreenToClient(POINT* point) const { ::ScreenToClient(m_hWnd, point); }
  void ScreenToClient(RECT* rect) const;
  void SetWindowText(LPCTSTR text) { ::SetWindowTextW(m_hWnd, text); }
  void GetWindowText(CString& text) const;
  int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
  void SetDlgItemText(int id, LPCTSTR text) { ::SetWindowTextW(::GetDlgItem(m_hWnd, id), text); }
  int GetDlgItemText(int id, CString& text) const;
  void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
  // Text that is no number gives 0, just like a real "0"; `translated` tells the two apart.
  UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
  void CheckDlgButton(int id, UINT check);
  // Checks one button and clears the rest from `first` to `last`, so the ids of a radio group must
  // be consecutive and hold no other control.
  void CheckRadioButton(int first, int last, int check);
  UINT IsDlgButtonChecked(int id) const;
  int GetCheckedRadioButton(int first, int last) const;
  // The window receives the font's handle and not a copy of the font, so `font` must live as long
  // as the window uses it.
  void SetFont(CFont* font, BOOL redraw = TRUE);
  CFont* GetFont() const;
  CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
  static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
  CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
  static CWnd* GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
  BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
  CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
  static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
  void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
  // Only marks the whole client area as needing paint. The WM_PAINT follows once the queue has
  // nothing more urgent, and several calls before it are merged.
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void InvalidateRect(const RECT* rect, BOOL erase = TRUE) {
    ::InvalidateRect(m_hWnd, rect, erase);
  }
  void ValidateRect(const RECT* rect) { ::ValidateRect(m_hWnd, rect); }
  // Sends the pending WM_PAINT at once instead of waiting for the loop, and does nothing when no
  // area is invalid.
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  // The default flags invalidate, erase and paint the whole window before the call returns.
  BOOL RedrawWindow(const RECT* rect = nullptr, CRgn* region = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  // Switches drawing on or off (WM_SETREDRAW); children are repainted when it is on again.
  void SetRedraw(BOOL redraw = TRUE) { SendMessage(WM_SETREDRAW, redraw ? TRUE : FALSE, 0); }
  CDC* GetDC();
  // The same device context as GetDC gives, so the origin is the same too; give it back through
  // ReleaseDC.
  CDC* GetWindowDC() { return GetDC(); }
  int ReleaseDC(CDC* dc);
  // With a null `procedure` the ticks arrive as WM_TIMER. Using an id again replaces that timer
  // rather than adding a second one.
  UINT_PTR SetTimer(UINT_PTR id, UINT milliseconds, TIMERPROC procedure) {
    return ::SetTimer(m_hWnd, id, milliseconds, procedure);
  }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
  CMenu* GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
  // Null takes the menu off the window. The menu that was there is not destroyed by this, so its
  // owner still has to free it.
  BOOL SetMenu(CMenu* menu) { return ::SetMenu(m_hWnd, menu ? menu->m_hMenu : nullptr); }
  void DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
  CMenu* GetSystemMenu(BOOL revert) const {
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert));
  }
  void DragAcceptFiles(BOOL accept = TRUE) { ::DragAcceptFiles(m_hWnd, accept); }
  int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);
  void CenterWindow(CWnd* alternateOwner = nullptr);
  // TRUE moves the controls' contents into the members, FALSE the members into the controls. Both
  // directions go through DoDataExchange. A FALSE result while saving means that some input did
  // not pass validation.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  virtual void DoDataExchange(class CDataExchange* exchange);
  // Sends WM_IDLEUPDATECMDUI-style updates of the command targets of the window's children.
  void UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler);

  // Handlers of the framework (afx_msg): the default processing of their message.
  afx_msg int OnCreate(LPCREATESTRUCTW /*createStruct*/) { return static_cast<int>(Default()); }
  // Parameters are left unnamed here and below because Default works from the original message. A
  // derived handler that calls its base with changed arguments does not change what the default
  // procedure sees.
  afx_msg void OnDestroy() { Default(); }
  afx_msg void OnNcDestroy();
  afx_msg void OnClose() { Default(); }
  afx_msg void OnPaint() { Default(); }
  // Nonzero tells the system that the background is done; a handler that paints all of its area in
  // OnPaint can return TRUE to avoid flicker.
  afx_msg BOOL OnEraseBkgnd(CDC* /*dc*/) { return static_cast<BOOL>(Default()); }
  afx_msg void OnSize(UINT /*type*/, int /*cx*/, int /*cy*/) { Default(); }
  afx_msg void OnMove(int /*x*/, int /*y*/) { Default(); }
  afx_msg void OnTimer(UINT_PTR /*id*/) { Default(); }
  afx_msg void OnMouseMove(UINT /*flags*/, CPoint /*point*/) { Default(); }
  afx_msg void OnLButtonDown(UINT /*flags*/, CPoint /*point*/) { Default(); }
  afx_msg void OnLButtonUp(UINT /*flags*/, CPoint /*point*/) { Default(); }
  afx_msg void OnLButtonDblClk(UINT /*flags*/, CPoint /*point*/) { Default(); }
  afx_msg void OnRButtonDown(UINT /*flags*/, CPoint /*point*/) { Default(); }
  afx_msg void OnRButtonUp(UINT /*flags*/, CPoint /*point*/) { Default(); }
  afx_msg void OnRButtonDblClk(UINT /*flags*/, CPoint /*point*/) { Default(); }
  afx_msg void OnMButtonDown(UINT /*flags*/, CPoint /*point*/) { Default(); }
  afx_msg void OnMButtonUp(UINT /*flags*/, CPoint /*point*/) { Default(); }
  afx_msg BOOL OnMouseWheel(UINT /*flags*/, short /*delta*/, CPoint /*point*/) {
    return static_cast<BOOL>(Default());
  }
  afx_msg void OnKeyDown(UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) { Default(); }
  afx_msg void OnKeyUp(UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) { Default(); }
  afx_msg void OnChar(UINT /*character*/, UINT /*repeat*/, UINT /*flags*/) { Default(); }
  afx_msg void OnSysKeyDown(UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) { Default(); }
  // The point is in screen coordinates. It is (-1, -1) when the menu was asked for by keyboard, so
  // the handler must choose a place itself.
  afx_msg void OnContextMenu(CWnd* /*window*/, CPoint /*point*/) { Default(); }
  afx_msg void OnSetFocus(CWnd* /*oldWindow*/) { Default(); }
  afx_msg void OnKillFocus(CWnd* /*newWindow*/) { Default(); }
  afx_msg BOOL OnSetCursor(CWnd* /*window*/, UINT /*hitTest*/, UINT /*message*/) {
    return static_cast<BOOL>(Default());
  }
  // The control paints with the returned brush after the handler has ended, so the brush must
  // outlive the call: a member, not a local.
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
  afx_msg void OnDropFiles(HDROP /*drop*/) { Default(); }
  afx_msg BOOL OnCopyData(CWnd* /*window*/, COPYDATASTRUCT* /*data*/) {
    return static_cast<BOOL>(Default());
  }
  afx_msg void OnActivate(UINT /*state*/, CWnd* /*other*/, BOOL /*minimized*/) { Default(); }
  afx_msg void OnShowWindow(BOOL /*show*/, UINT /*status*/) { Default(); }
  afx_msg void OnInitMenuPopup(CMenu* /*popup*/, UINT /*index*/, BOOL /*systemMenu*/) { Default(); }
  afx_msg void OnSysCommand(UINT /*id*/, LPARAM /*lParam*/) { Default(); }
  afx_msg UINT OnGetDlgCode() { return static_cast<UINT>(Default()); }
  afx_msg void OnEnable(BOOL /*enable*/) { Default(); }
  afx_msg void OnMDIActivate(BOOL /*activate*/, CWnd* /*activated*/, CWnd* /*deactivated*/) {
    Default();
  }
  // Owner drawing: offered to the control that asks (reflection), else the default.
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT drawItem);
  afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT measureItem);

protected:
  WNDPROC m_pfnSuper = nullptr; // the procedure the window had before the framework's
  int m_nModalResult = -1;
  BOOL m_bModalLoop = FALSE;
  // The owner set through SetOwner. While it is null, the parent window counts as the owner.
  HWND m_hWndOwner = nullptr;

  DECLARE_MESSAGE_MAP()

  friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  friend void AfxHookWindowCreate(CWnd*);
};

// The window of an object that may be null.
inline HWND AfxHwndOf(const CWnd* window) {
  return window ? window->m_hWnd : nullptr;
}

// The procedure of the framework's windows.
LRESULT AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Class names the framework registers: with the styles, cursor, background and icon.
LPCTSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                            HICON icon = nullptr);
BOOL AfxRegisterClass(WNDCLASSW* windowClass);
// Reports an exception a handler let out: the installed reporter, else the standard error.
void AfxReportHandlerException(const char* what, CException* exception);
using AfxExceptionReporter = void (*)(const char* what, CException* exception);
void AfxSetExceptionReporter(AfxExceptionReporter reporter);

// What a frame needs to make its view.
class CCreateContext {
public:
  // The class CreateView makes the view from. It must be creatable at run time.
  CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

// Frame styles use the low 16 bits of the style, which Windows leaves to each window class, so
// they do not collide with the general WS_ bits above.
inline constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
inline constexpr DWORD FWS_PREFIXTITLE = 0x00004000;
// The default id in CreateView. The frame tells its main view from other children by this id.
inline constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
// The id a view keeps while a print preview takes its place.
inline constexpr UINT AFX_IDW_PANE_SAVE = 0xEA21;

// Frames: a client view, the active view, the title, the menu and accelerators of a resource.
class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)
public:
  CFrameWnd();
  ~CFrameWnd() override;
  // Makes the frame from resource `id`: title (string id, its first "\n" part), menu,
  // accelerators, icon.
  virtual BOOL LoadFrame(UINT id, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                         CWnd* parent = nullptr, CCreateContext* context = nullptr);
  BOOL Create(LPCTSTR className, LPCTSTR title, DWORD style, const RECT& rect,
              CWnd* parent = nullptr, LPCTSTR menuName = nullptr, DWORD exStyle = 0,
              CCreateContext* context = nullptr);
  virtual void RecalcLayout(BOOL notify = TRUE);
  // A plain frame is its own active frame. CMDIFrameWnd overrides this to answer for its child, so
  // code that wants the active view should start from here.
  virtual CFrameWnd* GetActiveFrame() { return this; }
  CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* view, BOOL notify = TRUE);
  virtual CDocument* GetActiveDocument();
  virtual void ActivateFrame(int command = -1);
  virtual void InitialUpdateFrame(CDocument* document, BOOL makeVisible);
  virtual void OnUpdateFrameTitle(BOOL addToTitle);
  void UpdateFrameTitleForDocument(LPCTSTR documentName);
  // Stores the title only; the caption of the window is not touched here.
  void SetTitle(LPCTSTR title) { m_strTitle = title; }
  CString GetTitle() const { return m_strTitle; }
  BOOL PreTranslateMessage(MSG* msg) override;
  // Offers a command to the active view first, then to the frame itself and then to the
  // application. The first one with a handler ends the search.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  virtual BOOL OnCreateClient(LPCREATESTRUCTW cs, CCreateContext* context);
  CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
  virtual BOOL IsFrameWnd() const { return TRUE; }
  // The idle pass: update the title and the frame's bars.
  void OnIdleUpdateCmdUI();
  // Disables the frame without counting: after two calls, a single EndModalState enables it again.
  void BeginModalState() { EnableWindow(FALSE); }
  void EndModalState() { EnableWindow(TRUE); }
  void OnUpdateControlBarMenu(CCmdUI* cmdUI);
  // The print preview shown in place of the frame's view; null when none.
  CPreviewView* GetPreviewView() const { return m_pPreviewView; }

  // The frame's own menu, kept so that it can come back when no child supplies another.
  HMENU m_hMenuDefault = nullptr;
  HACCEL m_hAccelTable = nullptr;
  UINT m_nIDHelp = 0;
  // While TRUE, menu items whose command has no handler are greyed when the menu opens.
  BOOL m_bAutoMenuEnable = TRUE;
  CString m_strTitle;

  afx_msg int OnCreate(LPCREATESTRUCTW createStruct);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* oldWindow);
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL systemMenu);
  afx_msg void OnDropFiles(HDROP drop);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg LRESULT OnIdleUpdateCmdUIMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);

  // The prompt of a command: its string's text before the line break.
  virtual void GetMessageString(UINT id, CString& message) const;

protected:
  void PostNcDestroy() override;
  // A plain pointer without ownership. It must be cleared before the view goes away, or commands
  // would be routed to a dead object.
  CView* m_pViewActive = nullptr;
  CPreviewView* m_pPreviewView = nullptr;
  UINT m_nIDResource = 0;
  DWORD m_dwFrameStyle = 0;
  // Set during RecalcLayout. Moving the children can cause new size messages, and the flag keeps
  // them from starting the layout again.
  BOOL m_bInRecalcLayout = FALSE;
  DECLARE_MESSAGE_MAP()
  friend class CView;
  friend class CPreviewView;
};

// The MDI client: one tab group showing each child frame as a tab (only the active one shows).
class CMDIFrameWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMDIFrameWnd)
public:
  // Parent window of the child frames, which are therefore not direct children of this frame.
  HWND m_hWndMDIClient = nullptr;

  BOOL LoadFrame(UINT id, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* parent = nullptr, CCreateContext* context = nullptr) override;
  BOOL OnCreateClient(LPCREATESTRUCTW cs, CCreateContext* context) override;
  void RecalcLayout(BOOL notify = TRUE) override;
  CFrameWnd* GetActiveFrame() override;
  CMDIChildWnd* MDIGetActive(BOOL* maximized = nullptr) const;
  void MDIActivate(CWnd* window);
  void MDINext();
  // Commands go to the active child frame first, and through it to the view and document, before
  // this frame and the application get them.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnUpdateFrameTitle(BOOL addToTitle) override;
  CDocument* GetActiveDocument() override;
  // The menu of the active child's template, or the frame's own.
  void OnUpdateFrameMenu(HMENU menuAlt);
  afx_msg void OnWindowNew();
  afx_msg void OnUpdateWindowNew(CCmdUI* cmdUI);

protected:
  DECLARE_MESSAGE_MAP()
};

// A frame inside an MDI frame. Activation and titles have to involve the outer frame too, which is
// why those members are overridden.
class CMDIChildWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMDIChildWnd)
public:
  BOOL LoadFrame(UINT id,
                 DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* parent = nullptr, CCreateContext* context = nullptr) override;
  CMDIFrameWnd* GetMDIFrame() const;
  void MDIActivate();
  void MDIDestroy();
  void MDIMaximize();
  void ActivateFrame(int command = -1) override;
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  void OnUpdateFrameTitle(BOOL addToTitle) override;
  BOOL DestroyWindow() override;
  // The template's menu shown while this frame is active.
  HMENU m_hMenuShared = nullptr;
  // `activate` is worked out by mdiActivateThunk: it is TRUE for the child that gains activation
  // and FALSE for the one that loses it.
  afx_msg void OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated);

protected:
  DECLARE_MESSAGE_MAP()
};

// Documents, views and their templates.
class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)
public:
  CDocument() = default;
  ~CDocument() override;
  const CString& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(LPCTSTR title);
  const CString& GetPathName() const { return m_strPathName; }
  // Sets the path, the title (the file's name) and, when asked, adds it to the recent files.
  virtual void SetPathName(LPCTSTR path, BOOL addToMostRecent = TRUE);
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
  virtual BOOL IsModified() { return m_bModified; }
  virtual void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }
  void AddView(CView* view);
  void RemoveView(CView* view);
  POSITION GetFirstViewPosition() const;
  // Returns the view at `position` and moves it on; it becomes null after the last view. The views
  // are kept in a vector, so do not add or remove any during the walk.
  CView* GetNextView(POSITION& position) const;
  // Calls OnUpdate of each view except `sender`, which has already shown its own change. A null
  // `sender` updates all of them.
  void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);
  virtual BOOL OnNewDocument();
  virtual BOOL OnOpenDocument(LPCTSTR path);
  virtual BOOL OnSaveDocument(LPCTSTR path);
  virtual void OnCloseDocument();
  // Called to empty the document before it is filled again or closed. An override must cope with a
  // document that is already empty.
  virtual void DeleteContents() {}
  // FALSE means that the user cancelled or the save failed, and the caller must then give up
  // closing.
  virtual BOOL SaveModified();
  virtual BOOL CanCloseFrame(CFrameWnd* frame);
  // A null or empty `path` asks the user for a name. With `replace` FALSE a copy is written and
  // the document keeps its own path.
  virtual BOOL DoSave(LPCTSTR path, BOOL replace = TRUE);
  virtual BOOL DoFileSave();
  virtual void OnChangedViewList();
  virtual void PreCloseFrame(CFrameWnd*) {}
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  afx_msg void OnFileClose();
  afx_msg void OnFileSave();
  afx_msg void OnFileSaveAs();

  // While TRUE, the document is deleted when it closes, so pointers to it are dead after
  // OnCloseDocument.
  BOOL m_bAutoDelete = TRUE;
  BOOL m_bEmbedded = FALSE;

protected:
  friend class CDocTemplate;
  CString m_strTitle;
  CString m_strPathName;
  CDocTemplate* m_pDocTemplate = nullptr;
  // The views attached through AddView. They are windows with their own lifetime, and the document
  // does not own them.
  std::vector<CView*> m_viewList;
  BOOL m_bModified = FALSE;
  DECLARE_MESSAGE_MAP()
};

class CPrintInfo;

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)
public:
  CDocument* GetDocument() const { return m_pDocument; }
  // Pure, so a view class must supply it. It serves both the screen and, through OnPrint, the
  // printer, so it should draw through `dc` and not assume screen resolution.
  virtual void OnDraw(CDC* dc) = 0;
  // Called once after the view is attached and before it is first shown. The base version passes
  // on to OnUpdate with no sender and no hint.
  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
  virtual void OnActivateView(BOOL activate, CView* activateView, CView* deactivateView);
  virtual void OnActivateFrame(UINT, CFrameWnd*) {}
  // The print protocol (platform/mfc/AfxPrint.h). OnPreparePrinting calls DoPreparePrinting;
  // OnPrepareDC ends printing after page 1 unless SetMaxPage set a last page; OnPrint calls
  // OnDraw.
  virtual BOOL OnPreparePrinting(CPrintInfo* info);
  virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info);
  // `info` is null when preparing for the screen, so an override must test it before reading page
  // numbers.
  virtual void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr);
  virtual void OnPrint(CDC* dc, CPrintInfo* info);
  // The counterpart of OnBeginPrinting: fonts and other objects made there for the printer are
  // released here.
  virtual void OnEndPrinting(CDC* dc, CPrintInfo* info);
  // The printer's device context into the job's PRINTDLGW: for a preview or a direct print from
  // its blocks (else the application's printer), otherwise from the print dialog, whose choice
  // becomes the application's printer. FALSE when cancelled or without any printer.
  BOOL DoPreparePrinting(CPrintInfo* info);
  // ID_FILE_PRINT, and ID_FILE_PRINT_DIRECT without the dialog: the whole job.
  afx_msg void OnFilePrint();
  // ID_FILE_PRINT_PREVIEW: the preview in the frame, in place of the view.
  afx_msg void OnFilePrintPreview();
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  CFrameWnd* GetParentFrame() const { return CWnd::GetParentFrame(); }

  afx_msg int OnCreate(LPCREATESTRUCTW createStruct);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);

protected:
  void PostNcDestroy() override;
  // Filled in by CDocument, a friend, when the view is added; null before that and after removal.
  CDocument* m_pDocument = nullptr;
  friend class CDocument;
  DECLARE_MESSAGE_MAP()
};

class CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)
public:
  // The seven parts of the document string.
  enum DocStringIndex {
    // The values are positions in the document string, whose parts are separated by line breaks.
    // In "Main\nDoc\nDrawing", docName (1) picks "Doc". Changing the order would make the
    // resources be read wrongly.
    windowTitle,
    docName,
    fileNewName,
    filterName,
    filterExt,
    regFileTypeId,
    regFileTypeName
  };
  // Ordered from weakest to strongest so that matches can be compared by value: yesAlreadyOpen (5)
  // beats yesAttemptNative (4).
  enum Confidence {
    noAttempt,
    maybeAttemptForeign,
    maybeAttemptNative,
    yesAttemptForeign,
    yesAttemptNative,
    yesAlreadyOpen
  };

  // Only the class records are stored. Document, frame and view are made from them later, each
  // time a document is opened.
  CDocTemplate(UINT resourceId, CRuntimeClass* documentClass, CRuntimeClass* frameClass,
               CRuntimeClass* viewClass);
  ~CDocTemplate() override;
  virtual BOOL GetDocString(CString& text, DocStringIndex index) const;
  virtual void LoadTemplate();
  virtual POSITION GetFirstDocPosition() const = 0;
  virtual CDocument* GetNextDoc(POSITION& position) const = 0;
  virtual void AddDocument(CDocument* document);
  virtual void RemoveDocument(CDocument* document);
  virtual CDocument* CreateNewDocument();
  // Puts the document, the view class and this template into a CCreateContext, from which the
  // frame makes its view while it loads.
  virtual CFrameWnd* CreateNewFrame(CDocument* document, CFrameWnd* other);
  virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible = TRUE);
  virtual void SetDefaultTitle(CDocument* document) = 0;
  virtual CDocument* OpenDocumentFile(LPCTSTR path, BOOL makeVisible = TRUE) = 0;
  virtual void CloseAllDocuments(BOOL endSession);
  // Asks each document in turn and stops with FALSE at the first one that refuses.
  virtual BOOL SaveAllModified();
  UINT GetResourceId() const { return m_nIDResource; }
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

  HMENU m_hMenuShared = nullptr;
  HACCEL m_hAccelTable = nullptr;

protected:
  UINT m_nIDResource;
  CRuntimeClass* m_pDocClass;
  CRuntimeClass* m_pFrameClass;
  CRuntimeClass* m_pViewClass;
  CString m_strDocStrings;
  // Numbers the untitled documents, so that two new ones get different titles.
  UINT m_nUntitledCount = 0;
};

class CMultiDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CMultiDocTemplate)
public:
  CMultiDocTemplate(UINT resourceId, CRuntimeClass* documentClass, CRuntimeClass* frameClass,
                    CRuntimeClass* viewClass);
  ~CMultiDocTemplate() override;
  POSITION GetFirstDocPosition() const override;
  CDocument* GetNextDoc(POSITION& position) const override;
  void AddDocument(CDocument* document) override;
  void RemoveDocument(CDocument* document) override;
  void SetDefaultTitle(CDocument* document) override;
  CDocument* OpenDocumentFile(LPCTSTR path, BOOL makeVisible = TRUE) override;

protected:
  // The open documents of this template. GetFirstDocPosition and GetNextDoc walk this vector, so
  // closing a document during a walk shifts those behind it.
  std::vector<CDocument*> m_docList;
};

// Threads.
using AFX_THREADPROC = UINT (*)(void* parameter);

class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)
public:
  CWinThread() = default;
  // For a worker thread: the procedure runs in place of InitInstance and Run, and its return value
  // is the exit code.
  CWinThread(AFX_THREADPROC procedure, void* parameter);
  ~CWinThread() override;
  BOOL CreateThread(DWORD flags = 0, UINT stackSize = 0);
  // FALSE ends the thread without entering Run, so a thread that needs a message loop must
  // override this and return TRUE.
  virtual BOOL InitInstance() { return FALSE; }
  virtual int ExitInstance();
  // The message loop: GetMessageW, the idle pass when the queue empties; ends on WM_QUIT.
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* msg);
  // Takes and dispatches one message. FALSE means that WM_QUIT came and the loop must end.
  virtual BOOL PumpMessage();
  // `count` grows with each pass while the queue stays empty. TRUE asks for another pass, FALSE
  // lets the loop wait for the next message.
  virtual BOOL OnIdle(LONG count);
  virtual BOOL IsIdleMessage(MSG* msg);
  virtual CWnd* GetMainWnd() { return m_pMainWnd; }
  int GetThreadPriority() const { return 0; }
  // Reports success and changes nothing; GetThreadPriority answers 0 whatever was set.
  BOOL SetThreadPriority(int) { return TRUE; }
  operator HANDLE() const { return m_hThread; }

  CWnd* m_pMainWnd = nullptr;
  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  // While TRUE, the object deletes itself at the end of its thread. Code that wants to wait on
  // m_hThread must clear it before the thread can end.
  BOOL m_bAutoDelete = TRUE;
  MSG m_msgCur{};

protected:
  AFX_THREADPROC m_pfnThreadProc = nullptr;
  void* m_pThreadParams = nullptr;
  HANDLE m_hStarted = nullptr; // set once the maker stored the handle and the id
  friend DWORD afxThreadEntry(void*);
};

// Starts the procedure on a new thread whose CWinThread deletes itself when it ends; the
// priority is not applied.
CWinThread* AfxBeginThread(AFX_THREADPROC procedure, void* parameter, int priority = 0,
                           UINT stackSize = 0, DWORD flags = 0,
                           SECURITY_ATTRIBUTES* security = nullptr);

// The command line.
class CCommandLineInfo : public CObject {
public:
  enum {
    FileNew,
    FileOpen,
    FilePrint,
    FilePrintTo,
    FileDDE,
    AppRegister,
    AppUnregister,
    FileNothing = -1
  };
  ~CCommandLineInfo() override = default;
  // A switch starts with "-" only; a plain parameter is the file name.
  virtual void ParseParam(const char16_t* param, BOOL flag, BOOL last);
  BOOL m_bShowSplash = TRUE;
  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
  // A command line without parameters therefore asks for a new document.
  int m_nShellCommand = FileNew;
  CString m_strFileName;
};

// The application.
class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)
public:
  explicit CWinApp(LPCTSTR appName = nullptr);
  ~CWinApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  int Run() override;
  BOOL OnIdle(LONG count) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  virtual CDocument* OpenDocumentFile(LPCTSTR path);
  virtual void AddToRecentFileList(LPCTSTR path);
  virtual BOOL SaveAllModified();
  void CloseAllDocuments(BOOL endSession);
  void AddDocTemplate(CDocTemplate* docTemplate);
  // Closes the documents and deletes the templates (AfxWinTerm does, at the end of the run).
  void DeleteDocTemplates();
  POSITION GetFirstDocTemplatePosition() const;
  // Works like CDocument::GetNextView: returns the template at `position` and moves on, with null
  // after the last.
  CDocTemplate* GetNextDocTemplate(POSITION& position) const;
  int GetOpenDocumentCount();
  void ParseCommandLine(CCommandLineInfo& info);
  BOOL ProcessShellCommand(CCommandLineInfo& info);
  // 1 begins a wait, -1 ends one and 0 shows the cursor again after something else changed it.
  // These are the codes CWaitCursor passes.
  virtual void DoWaitCursor(int code);

  // The profile: HKEY_CURRENT_USER\Software\<key>\<application title>\<section>.
  void SetRegistryKey(LPCTSTR key);
  void SetRegistryKey(UINT id);
  // Call it after SetRegistryKey, since the recent files are read from the profile that the key
  // selects.
  void LoadStdProfileSettings(UINT maxRecentFiles = 4);
  void SaveStdProfileSettings();
  UINT GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue);
  BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value);
  CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue = nullptr);
  // A null `value` deletes the entry, and a null `entry` deletes the whole section.
  BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);
  // *data is new[]'d and the caller's to delete[].
  BOOL GetProfileBinary(LPCTSTR section, LPCTSTR entry, BYTE** data, UINT* bytes);
  BOOL WriteProfileBinary(LPCTSTR section, LPCTSTR entry, const BYTE* data, UINT bytes);
  // The caller closes the returned key. The same holds for GetSectionKey.
  HKEY GetAppRegistryKey();
  HKEY GetSectionKey(LPCTSTR section);

  HCURSOR LoadCursor(UINT id) const;
  // The null instance selects the system's predefined cursors rather than the application's
  // resources.
  HCURSOR LoadStandardCursor(LPCTSTR name) const { return ::LoadCursorW(nullptr, name); }
  HICON LoadIcon(UINT id) const;
  HICON LoadStandardIcon(LPCTSTR name) const { return ::LoadIconW(nullptr, name); }
  CWnd* GetMainWnd() override { return m_pMainWnd; }

  afx_msg void OnFileNew();
  afx_msg void OnFileOpen();
  afx_msg void OnAppExit();

  // The application's printer (platform/mfc/AfxPrint.h): its DEVNAMES and DEVMODE blocks, owned
  // by the application once selected and freed at the end of the run.
  void SelectPrinter(HGLOBAL devNames, HGLOBAL devMode, BOOL freeOld = TRUE);
  // The application's printer (the backend's default one when none was chosen) into `pd`'s
  // blocks; FALSE without any printer.
  BOOL GetPrinterDeviceDefaults(PRINTDLGW* pd);
  BOOL CreatePrinterDC(CDC& dc);
  // Runs the dialog on the application's printer; OK makes its choice the application's.
  virtual INT_PTR DoPrintDialog(CPrintDialog* dialog);
  // ID_FILE_PRINT_SETUP: the dialog in set-up mode.
  afx_msg void OnFilePrintSetup();
  HGLOBAL m_hDevMode = nullptr;
  HGLOBAL m_hDevNames = nullptr;
  afx_msg BOOL OnOpenRecentFile(UINT id);
  afx_msg void OnUpdateRecentFileMenu(CCmdUI* cmdUI);

  // The command line (UTF-16) after the program's name, and its arguments.
  CString m_lpCmdLine;
  std::vector<CString> m_arguments;
  int m_nCmdShow = SW_SHOWNORMAL;
  HINSTANCE m_hInstance = nullptr;
  CString m_pszAppName;
  CString m_pszRegistryKey;
  CString m_pszProfileName;
  CString m_pszExeName;
  // The recent files, newest first.
  std::vector<CString> m_recentFiles;
  // Zero until LoadStdProfileSettings sets a limit.
  UINT m_nMaxRecentFiles = 0;

protected:
  std::vector<CDocTemplate*> m_templateList;
  // Counts nested waits: with two CWaitCursor objects alive, the end of the inner one leaves the
  // wait cursor showing.
  int m_nWaitCursorCount = 0;
  HCURSOR m_hcurWaitCursorRestore = nullptr;
  DECLARE_MESSAGE_MAP()
  friend class CFrameWnd;
};

CWinApp* AfxGetApp();
CWinThread* AfxGetThread();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
LPCTSTR AfxGetAppName();
// A message box captioned with the application's title.
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT textId, UINT type = MB_OK, UINT helpId = -1);
// COM and the common controls need nothing started here: both succeed (the first starts COM).
BOOL AfxOleInit();
// Lets CWnd::CreateControl host controls (platform/mfc/AfxDisp.cpp).
void AfxEnableControlContainer();
struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* info);
// Drops the temporary objects FromHandle made (the idle pass does).
void AfxDeleteTempMaps();
// The end of the run: the documents close, the templates go.
void AfxWinTerm();
// Shows the wait cursor while it lives.
class CWaitCursor {
public:
  CWaitCursor() { wait(1); }
  ~CWaitCursor() { wait(-1); }
  void Restore() { wait(0); }

private:
  // Without an application object the call does nothing, so a CWaitCursor may also be used before
  // one exists.
  static void wait(int code) {
    if (CWinApp* app = AfxGetApp())
      app->DoWaitCursor(code);
  }
};

// Handlers of window messages: each entry calls the handler of the class that writes it, with
// the message's parameters decoded as the framework decodes them.
namespace lumdex::mfc {

// Takes a WPARAM because most handles arrive there; thunks that find the handle in lParam cast it
// first.
CWnd* windowOf(WPARAM handle);
CDC* dcOf(WPARAM handle);
CMenu* menuOf(WPARAM handle);

template <auto Member>
BOOL voidThunk(CCmdTarget* target, AFX_CALL&) {
  (self<Member>(target)->*Member)();
  return TRUE;
}
// The result matters: -1 from OnCreate makes the window's creation fail, 0 lets it go on.
template <auto Member>
BOOL createThunk(CCmdTarget* target, AFX_CALL& call) {
  call.result = (self<Member>(target)->*Member)(reinterpret_cast<LPCREATESTRUCTW>(call.lParam));
  return TRUE;
}
// Width and height share lParam: 0x01E00280 gives a width of 0x0280 (640) and a height of 0x01E0
// (480).
template <auto Member>
BOOL sizeThunk(CCmdTarget* target, AFX_CALL& call) {
  (self<Member>(target)->*Member)(static_cast<UINT>(call.wParam), GET_X_LPARAM(call.lParam),
                                  GET_Y_LPARAM(call.lParam));
  return TRUE;
}
// The coordinates are taken as signed. A window at x = -8 arrives as the low word 0xFFF8, which an
// unsigned reading would turn into 65528.
template <auto Member>
BOOL moveThunk(CCmdTarget* target, AFX_CALL& call) {
  (self<Member>(target)->*Member)(GET_X_LPARAM(call.lParam), GET_Y_LPARAM(call.lParam));
  return TRUE;
}
template <auto Member>
BOOL timerThunk(CCmdTarget* target, AFX_CALL& call) {
  (self<Member>(target)->*Member)(static_cast<UINT_PTR>(call.wParam));
  return TRUE;
}
// wParam holds the key and button flags. The point must be read as signed, since it goes negative
// left of or above the client area while the mouse is captured.
template <auto Member>
BOOL mouseThunk(CCmdTarget* target, AFX_CALL& call) {
  (self<Member>(target)->*Member)(static_cast<UINT>(call.wParam),
                                  CPoint(GET_X_LPARAM(call.lParam), GET_Y_LPARAM(call.lParam)));
  return TRUE;
}
// The high word of wParam is the signed distance and the low word the key flags: 0xFF880008 gives
// a delta of -120 and the flags 0x0008.
template <auto Member>
BOOL wheelThunk(CCmdTarget* target, AFX_CALL& call) {
  call.result =
      (self<Member>(target)->*Member)(LOWORD(call.wParam), GET_WHEEL_DELTA_WPARAM(call.wParam),
                                      CPoint(GET_X_LPARAM(call.lParam), GET_Y_LPARAM(call.lParam)));
  return TRUE;
}
// lParam holds the repeat count in its low word and the key flags in its high word: 0x001E0001
// gives a repeat of 1 and the flags 0x1E.
template <auto Member>
BOOL keyThunk(CCmdTarget* target, AFX_CALL& call) {
  (self<Member>(target)->*Member)(static_cast<UINT>(call.wParam),
                                  LOWORD(static_cast<std::uintptr_t>(call.lParam)),
                                  HIWORD(static_cast<std::uintptr_t>(call.lParam)));
  return TRUE;
}
template <auto Member>
BOOL contextMenuThunk(CCmdTarget* target, AFX_CALL& call) {
  (self<Member>(target)->*Member)(windowOf(call.wParam),
                                  CPoint(GET_X_LPARAM(call.lParam), GET_Y_LPARAM(call.lParam)));
  return TRUE;
}
template <auto Member>
BOOL focusThunk(CCmdTarget* target, AFX_CALL& call) {
  (self<Member>(target)->*Member)(windowOf(call.wParam));
  return TRUE;
}
template <auto Member>
BOOL eraseThunk(CCmdTarget* target, AFX_CALL& call) {
  call.result = (self<Member>(target)->*Member)(dcOf(call.wParam));
  return TRUE;
}
// The low word of lParam is the hit-test code and the high word the mouse message that caused the
// call. A nonzero result stops further processing.
template <auto Member>
BOOL setCursorThunk(CCmdTarget* target, AFX_CALL& call) {
  call.result = (self<Member>(target)->*Member)(windowOf(call.wParam),
                                                LOWORD(static_cast<std::uintptr_t>(call.lParam)),
                                                HIWORD(static_cast<std::uintptr_t>(call.lParam)));
  return TRUE;
}
// WM_CTLCOLOR* arrive folded: wParam the device context, lParam the control, `extra` the kind.
template <auto Member>
BOOL ctlColorThunk(CCmdTarget* target, AFX_CALL& call) {
  call.result = reinterpret_cast<LRESULT>((self<Member>(target)->*Member)(
      dcOf(call.wParam), windowOf(static_cast<WPARAM>(call.lParam)),
      static_cast<UINT>(reinterpret_cast<std::uintptr_t>(call.extra))));
  return TRUE;
}
// A null brush makes the thunk return FALSE, so the message counts as not taken and the parent can
// still choose the colours. With a brush, the control has decided for itself.
template <auto Member>
BOOL ctlColorReflectThunk(CCmdTarget* target, AFX_CALL& call) {
  call.result = reinterpret_cast<LRESULT>((self<Member>(target)->*Member)(
      dcOf(call.wParam), static_cast<UINT>(reinterpret_cast<std::uintptr_t>(call.extra))));
  return call.result != 0;
}
template <auto Member>
BOOL dropThunk(CCmdTarget* target, AFX_CALL& call) {
  (self<Member>(target)->*Member)(reinterpret_cast<HDROP>(call.wParam));
  return TRUE;
}
// The structure belongs to the sender and is valid only during the call, so a handler copies what
// it wants to keep.
template <auto Member>
BOOL copyDataThunk(CCmdTarget* target, AFX_CALL& call) {
  call.result = (self<Member>(target)->*Member)(windowOf(call.wParam),
                                                reinterpret_cast<COPYDATASTRUCT*>(call.lParam));
  return TRUE;
}
// wParam 0x00010002 gives the state 2 (activated by a click) and a nonzero `minimized`; lParam is
// the other window, which can be null.
template <auto Member>
BOOL activateThunk(CCmdTarget* target, AFX_CALL& call) {
  (self<Member>(target)->*Member)(LOWORD(call.wParam), windowOf(static_cast<WPARAM>(call.lParam)),
                                  HIWORD(call.wParam));
  return TRUE;
}
template <auto Member>
BOOL showThunk(CCmdTarget* target, AFX_CALL& call) {
  (self<Member>(target)->*Member)(static_cast<BOOL>(call.wParam), static_cast<UINT>(call.lParam));
  return TRUE;
}
// The low word of lParam is the popup's position in its parent menu. The high word is nonzero for
// the window menu.
template <auto Member>
BOOL initMenuPopupThunk(CCmdTarget* target, AFX_CALL& call) {
  (self<Member>(target)->*Member)(menuOf(call.wParam), LOWORD(call.lParam), HIWORD(call.lParam));
  return TRUE;
}
// The system uses the low four bits of the id for itself, so a handler compares `id & 0xFFF0` with
// the SC_ values.
template <auto Member>
BOOL sysCommandThunk(CCmdTarget* target, AFX_CALL& call) {
  (self<Member>(target)->*Member)(static_cast<UINT>(call.wParam), call.lParam);
  return TRUE;
}
template <auto Member>
BOOL dlgCodeThunk(CCmdTarget* target, AFX_CALL& call) {
  call.result = (self<Member>(target)->*Member)();
  return TRUE;
}
template <auto Member>
BOOL enableThunk(CCmdTarget* target, AFX_CALL& call) {
  (self<Member>(target)->*Member)(static_cast<BOOL>(call.wParam));
  return TRUE;
}
// The handler returns nothing, so the thunk sets the TRUE that tells the sender its item was
// drawn.
template <auto Member>
BOOL drawItemThunk(CCmdTarget* target, AFX_CALL& call) {
  (self<Member>(target)->*Member)(static_cast<int>(call.wParam),
                                  reinterpret_cast<LPDRAWITEMSTRUCT>(call.lParam));
  call.result = TRUE;
  return TRUE;
}
// The handler answers by writing the item's size into the structure behind lParam, which the
// sender reads after the call.
template <auto Member>
BOOL measureItemThunk(CCmdTarget* target, AFX_CALL& call) {
  (self<Member>(target)->*Member)(static_cast<int>(call.wParam),
                                  reinterpret_cast<LPMEASUREITEMSTRUCT>(call.lParam));
  call.result = TRUE;
  return TRUE;
}
template <auto Member>
BOOL mdiActivateThunk(CCmdTarget* target, AFX_CALL& call) {
  // A child learns whether it is the one activated.
  auto* child = lumdex::mfc::self<Member>(target);
  // A CWnd pointer is enough for reading the handle, whatever class the handler belongs to.
  const CWnd* me = child;
  // The activated window comes in lParam and the deactivated one in wParam, while the handler
  // takes the activated one first. With no activated window the flag is FALSE.
  CWnd* activated = windowOf(static_cast<WPARAM>(call.lParam));
  CWnd* deactivated = windowOf(call.wParam);
  (child->*Member)(activated && activated->m_hWnd == me->m_hWnd, activated, deactivated);
  return TRUE;
}

} // namespace lumdex::mfc

// One row of a message map. The trailing comma lets the ON_WM_ lines follow each other without
// punctuation. The handler's name is fixed by the macro, and a handler whose parameters do not fit
// the thunk fails to compile.
#define AFX_WM_ENTRY(message, thunk, memberFxn)                                                    \
  {message, 0, 0, 0, nullptr, &lumdex::mfc::thunk<&ThisClass::memberFxn>},
#define ON_WM_CREATE() AFX_WM_ENTRY(WM_CREATE, createThunk, OnCreate)
#define ON_WM_DESTROY() AFX_WM_ENTRY(WM_DESTROY, voidThunk, OnDestroy)
// The last message a window gets. An override must call the base OnNcDestroy, which detaches the
// object and leads to PostNcDestroy.
#define ON_WM_NCDESTROY() AFX_WM_ENTRY(WM_NCDESTROY, voidThunk, OnNcDestroy)
#define ON_WM_CLOSE() AFX_WM_ENTRY(WM_CLOSE, voidThunk, OnClose)
#define ON_WM_PAINT() AFX_WM_ENTRY(WM_PAINT, voidThunk, OnPaint)
#define ON_WM_ERASEBKGND() AFX_WM_ENTRY(WM_ERASEBKGND, eraseThunk, OnEraseBkgnd)
#define ON_WM_SIZE() AFX_WM_ENTRY(WM_SIZE, sizeThunk, OnSize)
#define ON_WM_MOVE() AFX_WM_ENTRY(WM_MOVE, moveThunk, OnMove)
#define ON_WM_TIMER() AFX_WM_ENTRY(WM_TIMER, timerThunk, OnTimer)
#define ON_WM_MOUSEMOVE() AFX_WM_ENTRY(WM_MOUSEMOVE, mouseThunk, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_WM_ENTRY(WM_LBUTTONDOWN, mouseThunk, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_WM_ENTRY(WM_LBUTTONUP, mouseThunk, OnLButtonUp)
// Double clicks reach only windows whose class has the CS_DBLCLKS style; others see a second
// button-down instead.
#define ON_WM_LBUTTONDBLCLK() AFX_WM_ENTRY(WM_LBUTTONDBLCLK, mouseThunk, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_WM_ENTRY(WM_RBUTTONDOWN, mouseThunk, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_WM_ENTRY(WM_RBUTTONUP, mouseThunk, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_WM_ENTRY(WM_RBUTTONDBLCLK, mouseThunk, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_WM_ENTRY(WM_MBUTTONDOWN, mouseThunk, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_WM_ENTRY(WM_MBUTTONUP, mouseThunk, OnMButtonUp)
#define ON_WM_MOUSEWHEEL() AFX_WM_ENTRY(WM_MOUSEWHEEL, wheelThunk, OnMouseWheel)
#define ON_WM_KEYDOWN() AFX_WM_ENTRY(WM_KEYDOWN, keyThunk, OnKeyDown)
#define ON_WM_KEYUP() AFX_WM_ENTRY(WM_KEYUP, keyThunk, OnKeyUp)
#define ON_WM_CHAR() AFX_WM_ENTRY(WM_CHAR, keyThunk, OnChar)
#define ON_WM_SYSKEYDOWN() AFX_WM_ENTRY(WM_SYSKEYDOWN, keyThunk, OnSysKeyDown)
#define ON_WM_CONTEXTMENU() AFX_WM_ENTRY(WM_CONTEXTMENU, contextMenuThunk, OnContextMenu)
#define ON_WM_SETFOCUS() AFX_WM_ENTRY(WM_SETFOCUS, focusThunk, OnSetFocus)
#define ON_WM_KILLFOCUS() AFX_WM_ENTRY(WM_KILLFOCUS, focusThunk, OnKillFocus)
#define ON_WM_SETCURSOR() AFX_WM_ENTRY(WM_SETCURSOR, setCursorThunk, OnSetCursor)
#define ON_WM_CTLCOLOR() AFX_WM_ENTRY(WM_CTLCOLOR, ctlColorThunk, OnCtlColor)
// The offset WM_REFLECT_BASE keeps a control's own row apart from the ON_WM_CTLCOLOR row, which
// serves the children of a window. CWnd declares no CtlColor, so the class that uses this macro
// must supply it.
#define ON_WM_CTLCOLOR_REFLECT()                                                                   \
  AFX_WM_ENTRY(WM_REFLECT_BASE + WM_CTLCOLOR, ctlColorReflectThunk, CtlColor)
#define ON_WM_DROPFILES() AFX_WM_ENTRY(WM_DROPFILES, dropThunk, OnDropFiles)
#define ON_WM_COPYDATA() AFX_WM_ENTRY(WM_COPYDATA, copyDataThunk, OnCopyData)
#define ON_WM_ACTIVATE() AFX_WM_ENTRY(WM_ACTIVATE, activateThunk, OnActivate)
#define ON_WM_SHOWWINDOW() AFX_WM_ENTRY(WM_SHOWWINDOW, showThunk, OnShowWindow)
#define ON_WM_INITMENUPOPUP() AFX_WM_ENTRY(WM_INITMENUPOPUP, initMenuPopupThunk, OnInitMenuPopup)
#define ON_WM_SYSCOMMAND() AFX_WM_ENTRY(WM_SYSCOMMAND, sysCommandThunk, OnSysCommand)
#define ON_WM_GETDLGCODE() AFX_WM_ENTRY(WM_GETDLGCODE, dlgCodeThunk, OnGetDlgCode)
#define ON_WM_ENABLE() AFX_WM_ENTRY(WM_ENABLE, enableThunk, OnEnable)
// Both the child losing activation and the one gaining it get this message, so one handler covers
// both cases through its flag.
#define ON_WM_MDIACTIVATE() AFX_WM_ENTRY(WM_MDIACTIVATE, mdiActivateThunk, OnMDIActivate)
// Reaches the parent of an owner-drawn control. CWnd::OnDrawItem offers it back to the control, so
// an override that skips the base takes over the drawing for its children.
#define ON_WM_DRAWITEM() AFX_WM_ENTRY(WM_DRAWITEM, drawItemThunk, OnDrawItem)
#define ON_WM_MEASUREITEM() AFX_WM_ENTRY(WM_MEASUREITEM, measureItemThunk, OnMeasureItem)
