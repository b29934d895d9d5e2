#pragma once
// The layer manager: every layer of a drawing with its state in an owner-drawn list, clicks that
// switch layers on and off, freeze, lock and exclude them from plotting, the current layer, and
// the layer filter tree with Del removing a filter. Every change goes to the database at once;
// Cancel takes them back.

#include "database/core/OdDbObjectId.h"
#include "platform/mfc/featurepack/AfxFeaturePack.h"
#include "runtime/objects/SmartPtr.h"

#include <utility>
#include <vector>

class OdDbDatabase;
class OdLyLayerFilter;

// "Default", "Block", "Layer" for -3, -2, -1, else "%1.2f mm" of the hundredths.
CString FormatLineWeight(int lineWeight);

class CLayerManagerDlg : public CDialog {
public:
  static constexpr int kColumnCount = 11;
  static constexpr int kDescriptionColumn = 10;

  explicit CLayerManagerDlg(OdDbDatabase* database, CWnd* parent = nullptr);
  ~CLayerManagerDlg() override;
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void DoDataExchange(CDataExchange* exchange) override;

  void FillFilterTree();
  void ShowCurrentLayer();
  // The layer manager shown now, or null.
  static CLayerManagerDlg* Shown();
  // Each row's layer name and the screen rectangle of its on/off cell.
  std::vector<std::pair<CString, CRect>> OnOffCells() const;
  // The visible row and the column under a point of the list's client area; false for none.
  bool HitTestCell(CPoint point, int& row, int& column);
  // The click's action on a cell (name column: the name-column flag only).
  void ToggleCell(int row, int column);
  void DrawCell(CDC* dc, int row, int column, const CRect& cell, bool selected);
  void DrawColourCell(CDC* dc, const OdDbObjectId& layer, const CRect& cell);

  afx_msg int OnCreate(LPCREATESTRUCTW createStruct);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT drawItem);
  afx_msg void OnSetCurrentLayer();
  afx_msg void OnClickLayerList(NMHDR* header, LRESULT* result);
  afx_msg void OnDblClickLayerList(NMHDR* header, LRESULT* result);
  afx_msg void OnKeyDownFilterTree(NMHDR* header, LRESULT* result);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnShown(WPARAM, LPARAM);
  // Removes the filter of the tree item (not the root) after the question; whether it went.
  bool DeleteFilterItem(HTREEITEM item);

  CTreeCtrl m_wndFilterTree;
  CListCtrl m_wndLayerList;
  CImageList m_imgTree;
  CImageList m_imgCells;
  OdDbDatabase* m_pDatabase = nullptr;
  OdSmartPtr<OdLyLayerFilter> m_pRootFilter;
  int m_bNameColumn = 0;
  CSize m_sizeInitial;
  CSize m_sizeLast;

protected:
  void AddFilterItem(OdLyLayerFilter* filter, HTREEITEM parent, OdLyLayerFilter* current);
  // Remembers a layer's four flags before its first change, and the current layer.
  void RememberLayer(const OdDbObjectId& layer);
  // Puts back what the dialog changed: the engine's undo may be unavailable, and it does not
  // cover the stored layer filters.
  void RestoreOwnRecord();

  struct LayerFlags {
    bool off, frozen, locked, plottable;
  };
  struct RemovedFilter {
    OdSmartPtr<OdLyLayerFilter> parent;
    OdSmartPtr<OdLyLayerFilter> filter;
    unsigned index; // its place among the parent's nested filters
  };
  // The first state of every layer the dialog changed, the current layer at opening, the
  // filters removed (in order).
  std::vector<std::pair<OdDbObjectId, LayerFlags>> m_original;
  OdDbObjectId m_originalCurrent;
  std::vector<RemovedFilter> m_removedFilters;
  DECLARE_MESSAGE_MAP()
};
