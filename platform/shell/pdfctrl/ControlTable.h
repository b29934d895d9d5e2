#pragma once
// The controls that windows may host by ProgID, each a child window with an object behind it
// whose IUnknown gives its IDispatch. The table holds the PDF control under "PDF.PdfCtrl.5",
// "PDF.PdfCtrl.6" and "AcroPDF.PDF.1" (letter case ignored): a multi-page PDF view with these
// members, on the user interface thread only:
//   1 (property put, BSTR)  shows that PDF file; a file it cannot read shows nothing;
//   3 (method, VT_BOOL)     the toolbar: there is none, so nothing happens;
//   16 (method, VT_R4)      zoom in per cent (10 to 6400: below shows at 10 %, above at 6400 %);
//   18 (method, BSTR "Fit") fits the page into the view.
// Other members answer DISP_E_MEMBERNOTFOUND, other argument types DISP_E_TYPEMISMATCH.
//
// Test hook: with LUMDEX_NO_CONTROLS=1 in the environment the table is empty.

#include "platform/user/WinUser.h"
#include "platform/win32/com/WinCom.h"

namespace lumdex::shell {

// Creates the control of `progId` as a child window of `parent` with the style, rectangle and id
// given. Null when the table has no such control, or without the widget binding.
HWND createControl(LPCWSTR progId, LPCWSTR windowName, DWORD style, const RECT& rect, HWND parent,
                   UINT id);

// The object of a control window, without a reference of its own (it lives as long as the
// window, or longer while references to it are held); null for any other window.
IUnknown* controlOf(HWND window);

} // namespace lumdex::shell
