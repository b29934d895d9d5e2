#pragma once
// Least forms of the picture, PSD and PDF documents with their views: opening a file with them
// gives no document until their readers exist. The conversion window is in ConvertView.h.

#include "app/documents/ConvertView.h"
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
