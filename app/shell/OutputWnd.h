#pragma once
// The output pane: a read-only list of lines above a command row (prompt and input line) on
// which the user types the keywords of the typed commands.

#include "platform/mfc/featurepack/AfxFeaturePack.h"

// What the input line has taken since the last submission: the characters in the order typed,
// whether a double quote is open, and the parenthesis depth outside quotes.
class CommandBuffer {
public:
  // Takes one character; true when it submits (Enter or line feed always; space or tab outside
  // quotes at depth 0), the text before it then in `submitted` and the buffer empty.
  bool take(char16_t unit, CString& submitted);
  // Backspace: the last character goes, and its effect on the quote flag and the depth.
  void removeLast();
  void clear();
  const CString& text() const { return m_text; }

private:
  CString m_text;
  bool m_inQuotes = false;
  int m_depth = 0;
};

// The colours of a control with a background of its own: at first the button face and black
// text.
class ControlColours {
public:
  ControlColours();
  // A new background redraws the control at once.
  void setBack(CWnd& control, COLORREF colour);
  COLORREF back() const { return m_crBack; }
  // The answer to the reflected control-colour message.
  HBRUSH apply(CDC* dc) const;

private:
  CBrush m_brush;
  COLORREF m_crBack;
  COLORREF m_crText = 0;
};

class CColorStatic : public CStatic {
public:
  void SetBackColor(COLORREF colour) { m_colours.setBack(*this, colour); }
  COLORREF GetBackColor() const { return m_colours.back(); }
  afx_msg HBRUSH CtlColor(CDC* dc, UINT) { return m_colours.apply(dc); }

protected:
  ControlColours m_colours;
  DECLARE_MESSAGE_MAP()
};

class CColorEdit : public CEdit {
public:
  void SetBackColor(COLORREF colour) { m_colours.setBack(*this, colour); }
  COLORREF GetBackColor() const { return m_colours.back(); }
  afx_msg HBRUSH CtlColor(CDC* dc, UINT) { return m_colours.apply(dc); }

protected:
  ControlColours m_colours;
  DECLARE_MESSAGE_MAP()
};

class COutputList : public CColorEdit {
public:
  afx_msg void OnContextMenu(CWnd* window, CPoint point);
  afx_msg void OnEditCopy();
  afx_msg void OnEditClear();
  afx_msg void OnViewOutput();
  afx_msg void OnChar(UINT unit, UINT repeat, UINT flags);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);

protected:
  DECLARE_MESSAGE_MAP()
};

class CInputEdit : public CColorEdit {
public:
  afx_msg void OnChar(UINT unit, UINT repeat, UINT flags);
  afx_msg void OnContextMenu(CWnd* window, CPoint point);
  BOOL PreTranslateMessage(MSG* msg) override;
  CommandBuffer m_buffer;
  CString m_strSubmit;

protected:
  DECLARE_MESSAGE_MAP()
};

class COutputWnd : public CDockablePane {
public:
  COutputWnd();
  void AppendLine(LPCTSTR text);
  void EchoAndPrompt(LPCTSTR prompt);
  int GetTextWidth(const CString& text);
  void LayoutCommandRow(const CString& prompt, int cx, int cy);
  afx_msg int OnCreate(LPCREATESTRUCTW createStruct);
  afx_msg void OnSize(UINT type, int cx, int cy);

  CFont m_font;
  CColorStatic m_wndPrompt;
  CColorStatic m_wndBackdrop;
  CInputEdit m_wndInput;
  COutputList m_wndOutput;

protected:
  DECLARE_MESSAGE_MAP()
};

// Appends the text and a line end at the end of an edit control and scrolls it into view.
void AppendEditLine(CEdit& edit, LPCTSTR text);
