// The properties pane filled from entities handed to it: the kind box and both groups.

#include "app/shell/MainFrm.h"
#include "app/tests/AppTestSupport.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "geometry/values/OdGePoint2d.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Group = std::vector<std::pair<CString, CString>>;

// The groups of the grid by name, their rows in order.
std::vector<std::pair<CString, Group>> gridOf(CPropertiesViewBar& pane) {
  std::vector<std::pair<CString, Group>> groups;
  for (int i = 0; i < pane.m_wndPropList.GetPropertyCount(); ++i) {
    CMFCPropertyGridProperty* group = pane.m_wndPropList.GetProperty(i);
    Group rows;
    for (int j = 0; j < group->GetSubItemsCount(); ++j) {
      // Values are compared as the text the grid formats for display, so the expectations below
      // depend on the number of decimals as well as on the number itself.
      CMFCPropertyGridProperty* row = group->GetSubItem(j);
      rows.emplace_back(row->GetName(), CMFCPropertyGridCtrl::FormatValue(*row));
    }
    groups.emplace_back(group->GetName(), rows);
  }
  return groups;
}

// The count of one makes this a check as well as a read: a pane that added a kind on each call
// without emptying the box would fail here from the second entity on.
CString kindShown(CPropertiesViewBar& pane) {
  EXPECT_EQ(pane.m_wndObjectCombo.GetCount(), 1);
  CString kind;
  pane.m_wndObjectCombo.GetLBText(0, kind);
  return kind;
}

// Each byte of the path is widened to one UTF-16 unit, which is right only for ASCII, so the
// corpus directory and file names must stay within it.
OdSmartPtr<OdDbDatabase> readCorpus(const std::string& name) {
  const std::string path = std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2000/" + name;
  const std::u16string wide(path.begin(), path.end());
  return apptest::startedApp().readDrawing(OdString(wide.c_str()), true, false, 0x40, OdString());
}

// The first entity of model space.
OdSmartPtr<OdDbObject> firstEntity(OdDbDatabase* database) {
  // The result is null if model space does not open as a block table record; callers test for that
  // before using the entity.
  OdSmartPtr<OdDbObject> space = database->getModelSpaceId().openObjectOrNull();
  auto* block = dynamic_cast<OdDbBlockTableRecord*>(space.get());
  if (!block)
    return {};
  return block->newIterator()->entity();
}

// The tests fill the pane through one call and read it through the next, so they rely on both
// reaching the same object.
CPropertiesViewBar& pane() {
  return apptest::startedApp().mainFrame()->m_wndProperties;
}

} // namespace

TEST(PropertiesPane, PaneHasItsControls) {
  CPropertiesViewBar& bar = pane();
  EXPECT_EQ(bar.m_wndObjectCombo.GetDlgCtrlID(), 1);
  EXPECT_EQ(bar.m_wndPropList.GetDlgCtrlID(), 2);
  EXPECT_FALSE(bar.m_wndPropList.IsHeaderCtrl());
  EXPECT_TRUE(bar.m_wndPropList.IsDescriptionArea());
  EXPECT_TRUE(bar.m_wndPropList.IsMarkModifiedProperties());
  // Fatal on a mismatch, because the next check reads button 0.
  ASSERT_EQ(bar.m_wndToolBar.GetCount(), 1);
  EXPECT_EQ(bar.m_wndToolBar.GetItemID(0), 32874u);
  // Alphabetic mode is switched on first so that the command has something to undo. SendMessage
  // returns only after the handler has run, so the mode can be checked straight away.
  bar.m_wndPropList.SetAlphabeticMode(TRUE);
  bar.SendMessage(WM_COMMAND, 32874);
  EXPECT_FALSE(bar.m_wndPropList.IsAlphabeticMode());
}

TEST(PropertiesPane, CorpusEntitiesShowTheirDumpsValues) {
  struct Case {
    const char* file;
    const char16_t* kind;
    // Only the rows worth pinning for this file; other rows may exist without failing the case.
    std::map<CString, CString> values;
    // False when the pane should show the common group alone, as it does for the circle, whose
    // kind is not recognised.
    bool kindGroup;
  } cases[] = {
      {"Line.dwg",
       u"Line",
       {{u"长度", u"17.4075"}, {u"图层", u"0"}, {u"线宽", u"-1"}, {u"颜色", u"256"}},
       true},
      {"Polyline.dwg",
       u"Polyline",
       {{u"长度", u"32.2673"}, {u"面积", u"54.3027"}, {u"是否闭合", u"否"}},
       true},
      {"Text.dwg",
       u"MText",
       {{u"样式", u"Standard"}, {u"高度", u"0.2000"}, {u"宽度因子", u"0.0000"}},
       true},
      {"circle.dwg", u"Unknow", {{u"图层", u"0"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    OdSmartPtr<OdDbDatabase> database = readCorpus(c.file);
    ASSERT_FALSE(database.isNull());
    OdSmartPtr<OdDbObject> object = firstEntity(database.get());
    // A borrowed pointer: object has to stay in scope for as long as entity is used.
    auto* entity = dynamic_cast<OdDbEntity*>(object.get());
    ASSERT_NE(entity, nullptr);
    pane().ShowEntityProperties(entity);
    EXPECT_EQ(kindShown(pane()), CString(c.kind));
    const auto groups = gridOf(pane());
    // Fatal on a mismatch, since the groups are indexed below.
    ASSERT_EQ(groups.size(), c.kindGroup ? 2u : 1u);
    EXPECT_EQ(groups[0].first, CString(u"基本信息"));
    std::vector<CString> common;
    // Rows of both groups are merged here, so a case can name a row without saying which group
    // holds it.
    std::map<CString, CString> all;
    for (const auto& [name, value] : groups[0].second) {
      common.push_back(name);
      all[name] = value;
    }
    // A vector comparison, so the order of the common rows is fixed too, as is the absence of
    // extras.
    EXPECT_EQ(common, (std::vector<CString>{u"颜色", u"图层", u"打印样式", u"线宽", u"线形"}));
    if (c.kindGroup) {
      EXPECT_EQ(groups[1].first, CString(u"实体属性"));
      for (const auto& [name, value] : groups[1].second)
        all[name] = value;
    }
    // Indexing adds an empty value for a missing row, which then shows up as a mismatch under the
    // row's name.
    for (const auto& [name, value] : c.values)
      EXPECT_EQ(all[name], value) << name.toNarrow(65001);
  }
}

TEST(PropertiesPane, MadeEntitiesAndKindRows) {
  // A line 10 long: its length and no area; a closed lightweight polyline; a second entity
  // replaces the first one's rows.
  OdSmartPtr<OdDbLine> line = OdDbLine::createObject();
  line->setStartPoint(OdGePoint3d(0, 0, 0));
  // The length is sqrt(6*6 + 8*8) = 10.
  line->setEndPoint(OdGePoint3d(6, 8, 0));
  pane().ShowEntityProperties(line.get());
  auto groups = gridOf(pane());
  ASSERT_EQ(groups.size(), 2u);
  ASSERT_EQ(groups[1].second.size(), 1u);
  EXPECT_EQ(groups[1].second[0], std::make_pair(CString(u"长度"), CString(u"10.0000")));

  OdSmartPtr<OdDbPolyline> square = OdDbPolyline::createObject();
  // The index gives the corners (0,0), (2,0), (2,2) and (0,2) in turn.
  for (int i = 0; i < 4; ++i)
    square->addVertexAt(i, OdGePoint2d(i == 1 || i == 2 ? 2 : 0, i >= 2 ? 2 : 0));
  // Closing adds the fourth side: the length is 8, where the open path would measure 6.
  square->setClosed(true);
  pane().ShowEntityProperties(square.get());
  EXPECT_EQ(kindShown(pane()), CString(u"Polyline"));
  groups = gridOf(pane());
  ASSERT_EQ(groups.size(), 2u);
  // The whole group is compared, so order, formatting and the number of rows all count.
  const Group expected{{u"长度", u"8.0000"}, {u"面积", u"4.0000"}, {u"是否闭合", u"是"}};
  EXPECT_EQ(groups[1].second, expected);
}
