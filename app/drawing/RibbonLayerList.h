#pragma once
// The ribbon's layer list: the layers of the drawing in the active drawing view, each with a
// bulb, a colour swatch and its name; choosing one switches that layer on or off.

#include "platform/mfc/featurepack/AfxFeaturePack.h"
#include "runtime/objects/SmartPtr.h"

class OdDbDatabase;

class CMFCLayerDesc : public CObject {
public:
  CMFCLayerDesc(const CString& name, int colorIndex, int off)
      : m_strName(name), m_nColorIndex(colorIndex), m_bOff(off) {}
  CString m_strName;
  int m_nColorIndex = 0;
  int m_bOff = 0;
};

class CMFCRibbonLayerComboBox : public CMFCRibbonComboBox {
  DECLARE_DYNCREATE(CMFCRibbonLayerComboBox)
public:
  static constexpr UINT kCommand = 321;
  // The swatch strip holds colour indices 0 to 254.
  static constexpr int kSwatchCount = 255;

  CMFCRibbonLayerComboBox();
  ~CMFCRibbonLayerComboBox() override;

  // Refills the list from the active drawing view (not again for the view listed last) and
  // selects the drawing's current layer; with no drawing view active the list is emptied.
  void FillLayers();
  // Every layer list lets go of `database` (a drawing whose document closes).
  static void ForgetDatabase(const OdDbDatabase* database);
  // The two image lists, made once.
  void MakeImageLists();
  CMFCLayerDesc* DescriptorOf(int index) const;

  void CopyFrom(const CMFCRibbonBaseElement& source) override;
  void DropDownList() override;
  void OnSelectItem(int index) override;
  void ClearData() override;
  BOOL OnDrawDropListItem(CDC* dc, int index, CMFCToolBarMenuButton* item, BOOL highlight) override;
  CSize OnGetDropListItemSize(CDC* dc, int index, CMFCToolBarMenuButton* item,
                              CSize defaultSize) override;

  // Empties the list and lets go of the drawing listed.
  void ReleaseDrawing();

  OdSmartPtr<OdDbDatabase> m_pDatabase;
  HWND m_hLastView = nullptr;
  CImageList m_imgSwatches;
  CImageList m_imgBulbs;
};
