#pragma once
// The properties pane: the kind of the entity picked in a drawing view in a box at the top, its
// common properties and those of its kind in a property grid below. It only shows values.

#include "platform/mfc/featurepack/AfxFeaturePack.h"

class OdDbEntity;

class CPropertiesToolBar : public CMFCToolBar {};

class CPropertiesViewBar : public CDockablePane {
public:
  // Fills the pane from the entity (open for reading); the caller shows the pane first.
  void ShowEntityProperties(const OdDbEntity* entity);
  void AdjustLayout();
  void UpdateGridFont();
  void LoadToolbarImages();

  afx_msg int OnCreate(LPCREATESTRUCTW createStruct);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* oldWindow);
  afx_msg LRESULT OnSettingChangeMessage(WPARAM wParam, LPARAM lParam);
  afx_msg void OnCategorized();
  afx_msg void OnUpdateCategorized(CCmdUI* cmdUI);

  CComboBox m_wndObjectCombo;
  CPropertiesToolBar m_wndToolBar;
  CMFCPropertyGridCtrl m_wndPropList;
  CFont m_fntPropList;

protected:
  DECLARE_MESSAGE_MAP()
};
