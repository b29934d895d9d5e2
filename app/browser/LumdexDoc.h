#pragma once
// The file browser's document, frame and view (least forms: the browser list comes later).

#include "platform/mfc/featurepack/AfxFeaturePack.h"

class CLumdexDoc : public CDocument {
  DECLARE_DYNCREATE(CLumdexDoc)
public:
  // Titled "图纸文件列表".
  BOOL OnNewDocument() override;
};

class CSeeFrame : public CMDIChildWndEx {
  DECLARE_DYNCREATE(CSeeFrame)
public:
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
};

class CLumdexView : public CView {
  DECLARE_DYNCREATE(CLumdexView)
public:
  void OnDraw(CDC* dc) override;
};
