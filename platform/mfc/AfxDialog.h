#pragma once
// Data exchange between a window's controls and its members, with validation.

#include "platform/mfc/AfxWin.h"

class CDataExchange {
public:
  CDataExchange(CWnd* window, BOOL saveAndValidate)
      : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(window) {}
  // The control of the id, remembered for a validation failure; null when there is none.
  HWND PrepareCtrl(int id);
  HWND PrepareEditCtrl(int id);
  // Gives the focus back to the last control and throws CUserException, which UpdateData
  // answers with FALSE.
  [[noreturn]] void Fail();

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  HWND m_hWndLastControl = nullptr;
  BOOL m_bEditLastControl = FALSE;
};

void DDX_Text(CDataExchange* exchange, int id, int& value);
void DDX_Text(CDataExchange* exchange, int id, UINT& value);
void DDX_Text(CDataExchange* exchange, int id, short& value);
void DDX_Text(CDataExchange* exchange, int id, double& value);
void DDX_Text(CDataExchange* exchange, int id, CString& value);
void DDX_Check(CDataExchange* exchange, int id, int& value);
// The group's checked radio button as an index from the button `id` (-1 for none).
void DDX_Radio(CDataExchange* exchange, int id, int& value);
void DDX_CBIndex(CDataExchange* exchange, int id, int& index);
void DDX_CBString(CDataExchange* exchange, int id, CString& value);
// Subclasses the control of the id with `control` the first time.
void DDX_Control(CDataExchange* exchange, int id, CWnd& control);

// A value outside the range shows the framework's range message, focuses the control and fails
// the exchange.
void DDV_MinMaxInt(CDataExchange* exchange, int value, int minimum, int maximum);
void DDV_MinMaxUInt(CDataExchange* exchange, UINT value, UINT minimum, UINT maximum);
void DDV_MinMaxShort(CDataExchange* exchange, short value, short minimum, short maximum);
void DDV_MinMaxDouble(CDataExchange* exchange, const double& value, double minimum, double maximum);
void DDV_MaxChars(CDataExchange* exchange, const CString& value, int count);
