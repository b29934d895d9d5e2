#pragma once
// Least forms of the picture, PSD, PDF and conversion documents with their views: opening a file
// with them gives no document until their readers exist.

#include "platform/mfc/featurepack/AfxFeaturePack.h"

class CImageDoc : public CDocument {
  DECLARE_DYNCREATE(CImageDoc)
public:
  BOOL OnOpenDocument(LPCTSTR) override { return FALSE; }
};

class CImageViewer : public CView {
  DECLARE_DYNCREATE(CImageViewer)
public:
  void OnDraw(CDC*) override {}
};

class CImagePSDDoc : public CDocument {
  DECLARE_DYNCREATE(CImagePSDDoc)
public:
  BOOL OnOpenDocument(LPCTSTR) override { return FALSE; }
};

class CImagePSDViewer : public CView {
  DECLARE_DYNCREATE(CImagePSDViewer)
public:
  void OnDraw(CDC*) override {}
};

class CPDFDoc : public CDocument {
  DECLARE_DYNCREATE(CPDFDoc)
public:
  BOOL OnOpenDocument(LPCTSTR) override { return FALSE; }
};

class CPDFViewer : public CView {
  DECLARE_DYNCREATE(CPDFViewer)
public:
  void OnDraw(CDC*) override {}
};

class CConvertDoc : public CDocument {
  DECLARE_DYNCREATE(CConvertDoc)
public:
  BOOL OnOpenDocument(LPCTSTR) override { return FALSE; }
};

class CConvertView : public CView {
  DECLARE_DYNCREATE(CConvertView)
public:
  void OnInitialUpdate() override;
  void OnDraw(CDC*) override {}
  // The kind of conversion (0 version, 1 pictures, 2 DWF, 3 PDF), read when the view is set up.
  int m_nConvertType = 0;
};
