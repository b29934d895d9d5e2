#pragma once
// The drawing document (least form): it reads the drawing into its database.

#include "platform/mfc/featurepack/AfxFeaturePack.h"
#include "runtime/objects/SmartPtr.h"

class OdDbDatabase;

class CDwgDoc : public CDocument {
  DECLARE_DYNCREATE(CDwgDoc)
public:
  CDwgDoc();
  ~CDwgDoc() override;
  BOOL OnOpenDocument(LPCTSTR path) override;
  // Writes the drawing as DWG of the file's release; FALSE (with text 632 in the output pane)
  // while the engine cannot write drawings.
  BOOL OnSaveDocument(LPCTSTR path) override;
  void DeleteContents() override;
  // Reads the file; any engine error shows message 397 and gives FALSE.
  BOOL LoadDrawing(LPCTSTR path);
  OdDbDatabase* database() const { return m_database.get(); }
  // The layer manager on the drawing; OK redraws every view of the document.
  afx_msg void OnLayerManager();

  OdSmartPtr<OdDbDatabase> m_database;

protected:
  DECLARE_MESSAGE_MAP()
};
