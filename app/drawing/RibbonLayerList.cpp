/*
 * Lists the active drawing's layers in a ribbon drop-down, where picking a layer switches it on or
 * off. FillLayers reads the layers of the active view's database and ties a descriptor to each
 * item; drawing and picking use those descriptors. The view's window handle is remembered, so the
 * list is rebuilt only when another view is active or ReleaseDrawing has cleared it. Each list
 * also registers itself in a shared registry, through which ForgetDatabase makes them let go of a
 * drawing.
 */
#include "app/drawing/RibbonLayerList.h"

#include "app/drawing/DwgDoc.h"
#include "app/drawing/DwgViewer.h"
#include "app/drawing/LayerTable.h"
#include "app/resources/Resource.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"

#include <vector>

namespace {

// The main window's active drawing view, or null.
CDwgViewer* activeDrawingView() {
  auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  CFrameWnd* active = frame ? frame->GetActiveFrame() : nullptr;
  // Null also when the active view is of another kind.
  return active ? dynamic_cast<CDwgViewer*>(active->GetActiveView()) : nullptr;
}

CString text(const OdString& value) {
  return CString(value.wideChars());
}

// The layer lists alive (the ribbon's element and the copies it makes), for ForgetDatabase.
std::vector<CMFCRibbonLayerComboBox*>& liveLists() {
  static std::vector<CMFCRibbonLayerComboBox*> lists;
  return lists;
}

} // namespace

IMPLEMENT_DYNCREATE(CMFCRibbonLayerComboBox, CMFCRibbonComboBox)

CMFCRibbonLayerComboBox::CMFCRibbonLayerComboBox()
    : CMFCRibbonComboBox(kCommand, FALSE, -1, nullptr, 27) {
  liveLists().push_back(this);
  FillLayers();
}

CMFCRibbonLayerComboBox::~CMFCRibbonLayerComboBox() {
  // Leaves the registry first, so that ForgetDatabase cannot reach a list that is being destroyed.
  std::erase(liveLists(), this);
  ClearData();
  m_imgSwatches.DeleteImageList();
  m_imgBulbs.DeleteImageList();
  m_pDatabase = nullptr;
}

void CMFCRibbonLayerComboBox::CopyFrom(const CMFCRibbonBaseElement& source) {
  // Only the base class's state is copied. The database, last view and image lists remain this
  // object's own.
  CMFCRibbonComboBox::CopyFrom(source);
}

CMFCLayerDesc* CMFCRibbonLayerComboBox::DescriptorOf(int index) const {
  if (index < 0 || index >= GetCount())
    return nullptr;
  return reinterpret_cast<CMFCLayerDesc*>(GetItemData(index));
}

void CMFCRibbonLayerComboBox::ClearData() {
  // A copy made by the ribbon shares the descriptors of the element it copies.
  if (GetOriginal())
    return;
  for (auto& [name, data] : m_items) {
    delete reinterpret_cast<CMFCLayerDesc*>(data);
    // Zeroed so that a second call deletes null pointers, which does nothing.
    data = 0;
  }
}

void CMFCRibbonLayerComboBox::MakeImageLists() {
  if (!m_imgSwatches.GetSafeHandle())
    m_imgSwatches.Create(IDB_LAYER_SWATCHES, 10, 0, CLR_NONE);
  if (!m_imgBulbs.GetSafeHandle())
    m_imgBulbs.Create(IDB_LAYER_BULBS, 16, 0, CLR_NONE);
}

void CMFCRibbonLayerComboBox::ReleaseDrawing() {
  RemoveAllItems();
  m_pDatabase = nullptr;
  // Without this reset, FillLayers would take the same view for already listed and leave the list
  // empty.
  m_hLastView = nullptr;
}

void CMFCRibbonLayerComboBox::ForgetDatabase(const OdDbDatabase* database) {
  if (!database)
    return;
  // The smart pointer in each list holds a reference to the database, so lists showing it have to
  // drop it.
  for (CMFCRibbonLayerComboBox* list : liveLists())
    if (list->m_pDatabase.get() == database)
      list->ReleaseDrawing();
}

void CMFCRibbonLayerComboBox::FillLayers() {
  CDwgViewer* view = activeDrawingView();
  if (!view) {
    if (m_hLastView || !m_pDatabase.isNull())
      ReleaseDrawing();
    return;
  }
  // Same view, nothing reread. OnSelectItem therefore has to update the descriptor itself when it
  // switches a layer.
  if (view->m_hWnd == m_hLastView)
    return;
  m_hLastView = view->m_hWnd;
  CDwgDoc* document = view->GetDocument();
  m_pDatabase = document ? document->m_database : OdSmartPtr<OdDbDatabase>();
  RemoveAllItems();
  if (m_pDatabase.isNull())
    return;
  const OdDbObjectId current = m_pDatabase->getCLAYER();
  int currentIndex = -1;
  for (const OdDbObjectId& id : LayerRecordIds(m_pDatabase.get())) {
    OdSmartPtr<OdDbObject> record = id.openObjectOrNull();
    auto* layer = dynamic_cast<OdDbLayerTableRecord*>(record.get());
    if (!layer)
      continue;
    // The item carries the descriptor as a number; ClearData turns it back into a pointer and
    // deletes it.
    auto* desc = new CMFCLayerDesc(text(layer->getName()), layer->colorIndex(), layer->isOff());
    const INT_PTR index = AddItem(desc->m_strName, reinterpret_cast<DWORD_PTR>(desc));
    if (id == current)
      currentIndex = static_cast<int>(index);
  }
  // The closed box names the drawing's current layer.
  SelectItem(currentIndex);
}

void CMFCRibbonLayerComboBox::DropDownList() {
  MakeImageLists();
  FillLayers();
  CMFCRibbonComboBox::DropDownList();
}

void CMFCRibbonLayerComboBox::OnSelectItem(int index) {
  CMFCRibbonComboBox::OnSelectItem(index);
  CMFCLayerDesc* desc = DescriptorOf(index);
  if (!desc)
    return;
  // Flipped even without a database, so that the bulb drawn for this item changes.
  desc->m_bOff = !desc->m_bOff;
  if (m_pDatabase.isNull())
    return;
  for (const OdDbObjectId& id : LayerRecordIds(m_pDatabase.get())) {
    OdSmartPtr<OdDbObject> record = id.openObjectOrNull();
    auto* named = dynamic_cast<OdDbSymbolTableRecord*>(record.get());
    // The name must match exactly, letter case included.
    if (!named || text(named->getName()) != desc->m_strName)
      continue;
    // The read access has to end before the same record can be opened for writing.
    record = nullptr;
    OdSmartPtr<OdDbObject> writable = id.openObjectOrNull(OdDb::kForWrite);
    if (auto* layer = dynamic_cast<OdDbLayerTableRecord*>(writable.get()))
      layer->setIsOff(!layer->isOff());
    // Closes the record before the view is asked to redraw.
    writable = nullptr;
    if (CDwgViewer* view = activeDrawingView())
      view->Invalidate();
    break;
  }
}

BOOL CMFCRibbonLayerComboBox::OnDrawDropListItem(CDC* dc, int index, CMFCToolBarMenuButton* item,
                                                 BOOL) {
  CMFCLayerDesc* desc = DescriptorOf(index);
  if (!dc || !item || !desc || CString(GetItem(index)).IsEmpty())
    return FALSE;
  MakeImageLists();
  const CRect rect = item->Rect();
  // Image 0 is a layer that is on, image 1 one that is off. In a row 20 high the bulb sits 2
  // pixels down and the 10-pixel swatch 5.
  m_imgBulbs.Draw(dc, desc->m_bOff ? 1 : 0,
                  CPoint(rect.left + 2, rect.top + (rect.Height() - 16) / 2), ILD_NORMAL);
  // A colour index without a swatch (outside 0 to 254) shows none.
  if (desc->m_nColorIndex >= 0 && desc->m_nColorIndex < kSwatchCount)
    m_imgSwatches.Draw(dc, desc->m_nColorIndex,
                       CPoint(rect.left + 22, rect.top + (rect.Height() - 10) / 2), ILD_NORMAL);
  CRect textRect = rect;
  textRect.left += 38;
  dc->SetBkMode(TRANSPARENT);
  // DT_NOPREFIX keeps an ampersand in a layer name visible instead of turning it into an
  // underline.
  dc->DrawText(GetItem(index), textRect, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  return TRUE;
}

CSize CMFCRibbonLayerComboBox::OnGetDropListItemSize(CDC*, int, CMFCToolBarMenuButton*,
                                                     CSize defaultSize) {
  // The same 38 pixels by which the text is indented when drawn; the two have to change together.
  return CSize(defaultSize.cx + 38, defaultSize.cy);
}
