// The ribbon's layer list: filling from the active drawing view, switching layers, and how an
// entry is drawn (bulb, swatch, name) on a bitmap.

#include "app/drawing/RibbonLayerList.h"
#include "app/drawing/DwgDoc.h"
#include "app/drawing/LayerTable.h"
#include "app/shell/MainFrm.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/BitmapCanvas.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

namespace {

std::vector<OdSmartPtr<OdDbLayerTableRecord>> layersOf(OdDbDatabase* database) {
  std::vector<OdSmartPtr<OdDbLayerTableRecord>> layers;
  for (const OdDbObjectId& id : LayerRecordIds(database)) {
    OdSmartPtr<OdDbObject> record = id.openObjectOrNull();
    layers.emplace_back(dynamic_cast<OdDbLayerTableRecord*>(record.get()));
  }
  return layers;
}

} // namespace

TEST(RibbonLayerList, EntriesAreDrawnWithBulbSwatchAndName) {
  apptest::startedApp();
  CMFCRibbonLayerComboBox list;
  EXPECT_EQ(list.GetID(), 321u);
  EXPECT_FALSE(list.HasEditBox());
  EXPECT_EQ(list.GetImageIndex(FALSE), 27);
  list.AddItem(u"红色层", reinterpret_cast<DWORD_PTR>(new CMFCLayerDesc(u"红色层", 1, 0)));
  list.AddItem(u"暗层", reinterpret_cast<DWORD_PTR>(new CMFCLayerDesc(u"暗层", 255, 1)));
  list.AddItem(u"无描述", 0);
  list.MakeImageLists();
  EXPECT_EQ(list.m_imgSwatches.GetImageCount(), 255);
  EXPECT_EQ(list.m_imgBulbs.GetImageCount(), 2);
  EXPECT_EQ(list.OnGetDropListItemSize(nullptr, 0, nullptr, CSize(100, 20)), CSize(138, 20));

  apptest::Canvas canvas(200, 20);
  CMFCToolBarMenuButton item;
  item.SetRect(CRect(0, 0, 200, 20));
  ASSERT_TRUE(list.OnDrawDropListItem(canvas.dc(), 0, &item, FALSE));
  // Swatch 1 at (22, 5): a light-blue border round red.
  EXPECT_EQ(canvas.at(22, 5), RGB(185, 208, 237));
  EXPECT_EQ(canvas.at(31, 14), RGB(185, 208, 237));
  EXPECT_EQ(canvas.at(26, 9), RGB(255, 0, 0));
  // The lit bulb at (2, 2): yellow at its middle.
  const COLORREF bulb = canvas.at(9, 8);
  EXPECT_GT(GetRValue(bulb), 200);
  EXPECT_GT(GetGValue(bulb), 180);
  EXPECT_LT(GetBValue(bulb), 100);
  // The name right of 38.
  bool inked = false;
  for (int x = 38; x < 200 && !inked; ++x)
    for (int y = 0; y < 20 && !inked; ++y)
      inked = canvas.at(x, y) != RGB(255, 255, 255);
  EXPECT_TRUE(inked);

  // Colour index 255 has no swatch: the place stays white; the bulb is the grey one.
  apptest::Canvas second(200, 20);
  ASSERT_TRUE(list.OnDrawDropListItem(second.dc(), 1, &item, FALSE));
  for (int x = 22; x < 32; ++x)
    for (int y = 5; y < 15; ++y)
      ASSERT_EQ(second.at(x, y), RGB(255, 255, 255)) << x << "," << y;
  const COLORREF grey = second.at(9, 8);
  EXPECT_EQ(GetRValue(grey), GetGValue(grey));
  // An entry without a descriptor is left to the list's own painting.
  EXPECT_FALSE(list.OnDrawDropListItem(second.dc(), 2, &item, FALSE));
}

TEST(RibbonLayerList, FillsFromTheActiveViewAndSwitchesLayers) {
  CLumdexApp& app = apptest::startedApp();
  CMFCRibbonLayerComboBox list;
  EXPECT_EQ(list.GetCount(), 0); // no drawing view at first
  const std::string sample = std::string(LUMDEX_CORPUS_DIR) + "/acadsharp/sample_AC1018.dwg";
  CDocument* document = app.OpenFileByType(std::u16string(sample.begin(), sample.end()).c_str());
  ASSERT_NE(document, nullptr);
  OdDbDatabase* database = static_cast<CDwgDoc*>(document)->database();
  const auto layers = layersOf(database);
  list.FillLayers();
  ASSERT_EQ(list.GetCount(), static_cast<INT_PTR>(layers.size()));
  for (int i = 0; i < list.GetCount(); ++i) {
    EXPECT_EQ(CString(list.GetItem(i)), CString(layers[i]->getName().wideChars()));
    EXPECT_EQ(list.DescriptorOf(i)->m_nColorIndex, layers[i]->colorIndex());
  }
  EXPECT_EQ(list.m_pDatabase.get(), database);
  // Closed, the box names the drawing's current layer.
  int current = -1;
  for (int i = 0; i < static_cast<int>(layers.size()); ++i)
    if (layers[i]->objectId() == database->getCLAYER())
      current = i;
  ASSERT_GE(current, 0);
  EXPECT_EQ(list.GetCurSel(), current);
  EXPECT_EQ(list.GetEditText(), CString(layers[current]->getName().wideChars()));

  // Choosing an entry twice switches its layer off and on again; the bulb follows.
  const bool off = layers[0]->isOff();
  list.OnSelectItem(0);
  EXPECT_EQ(layers[0]->isOff(), !off);
  EXPECT_EQ(list.DescriptorOf(0)->m_bOff != 0, !off);
  list.OnSelectItem(0);
  EXPECT_EQ(layers[0]->isOff(), off);
  EXPECT_EQ(list.DescriptorOf(0)->m_bOff != 0, off);

  // The same view is not listed again: a change made elsewhere is not shown.
  {
    OdSmartPtr<OdDbObject> writable = layers[1]->objectId().openObjectOrNull(OdDb::kForWrite);
    auto* layer = dynamic_cast<OdDbLayerTableRecord*>(writable.get());
    layer->setIsOff(!layer->isOff());
  }
  const int shown = list.DescriptorOf(1)->m_bOff;
  list.FillLayers();
  EXPECT_EQ(list.DescriptorOf(1)->m_bOff, shown);

  // A name no longer in the table flips the entry's flag only.
  list.DescriptorOf(2)->m_strName = u"没有这个图层";
  const bool thirdOff = layers[2]->isOff();
  list.OnSelectItem(2);
  EXPECT_EQ(layers[2]->isOff(), thirdOff);
  document->OnCloseDocument();
}
