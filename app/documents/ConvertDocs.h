#pragma once
// The documents and views other than drawings: pictures (PictureView.h), conversion windows
// (ConvertView.h), and the least form of the PDF document, whose open gives no document yet.

#include "app/documents/ConvertView.h"
#include "app/documents/PictureView.h"
#include "platform/mfc/featurepack/AfxFeaturePack.h"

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
