// The layer manager on a drawing's database: rows, cells, toggles, the current layer, filters,
// and Cancel taking every change back.

#include "app/drawing/LayerManagerDlg.h"
#include "app/drawing/LayerTable.h"
#include "app/shell/MainFrm.h"
#include "app/tests/AppTestSupport.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/layerfilters/OdLyLayerFilter.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "platform/user/WinResponder.h"
#include "platform/user/widgets/testsupport/WidgetTestSupport.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Drives the layer manager dialog against a database read fresh from a corpus drawing and checks
// that its controls, the layer records and the painted list agree. LayerRecordIds gives the layers
// in row order, so a test can act on a row and then look at the record behind it. The dialog's
// handlers are called directly or reached by messages, and OnCancel has to put the database back
// as it was when the dialog opened. The database is declared before the dialog that works on it,
// and so outlives it.
OdSmartPtr<OdDbDatabase> readSample() {
  const std::string path = std::string(LUMDEX_CORPUS_DIR) + "/acadsharp/sample_AC1018.dwg";
  const std::u16string wide(path.begin(), path.end());
  return apptest::startedApp().readDrawing(OdString(wide.c_str()), true, false, 0x40, OdString());
}

// Gives a null pointer when the object is missing or is not a layer record. The callers
// dereference the result unchecked, so they pass only ids of existing layers.
OdSmartPtr<OdDbLayerTableRecord> layer(const OdDbObjectId& id) {
  OdSmartPtr<OdDbObject> object = id.openObjectOrNull();
  return OdSmartPtr<OdDbLayerTableRecord>(dynamic_cast<OdDbLayerTableRecord*>(object.get()));
}

// The four switches that a click can change, through columns 2, 3, 4 and 9. The defaulted
// comparison covers them all, so one inequality shows that something changed and one equality that
// nothing did.
struct Flags {
  bool off, frozen, locked, plottable;
  bool operator==(const Flags&) const = default;
};

// Copies the values out, so an earlier snapshot stays as it was when the record changes later.
Flags flagsOf(const OdDbObjectId& id) {
  auto record = layer(id);
  return {record->isOff(), record->isFrozen(), record->isLocked(), record->isPlottable()};
}

CString dlgText(CWnd& dialog, int id) {
  CString text;
  dialog.GetDlgItem(id)->GetWindowText(text);
  return text;
}

// The dialog made modeless over the frame (OnInitDialog runs), for the test to act on.
struct OpenManager {
  // Creation can fail without throwing; the outcome is kept in ok, which a test asserts before it
  // touches any control.
  explicit OpenManager(OdDbDatabase* database) : dialog(database) {
    ok = dialog.Create(368, apptest::startedApp().mainFrame());
  }
  ~OpenManager() {
    // A window that was never created, or is already gone, leaves nothing to destroy.
    if (dialog.m_hWnd)
      dialog.DestroyWindow();
  }
  CLayerManagerDlg dialog;
  BOOL ok = FALSE;
};

} // namespace

TEST(LayerManager, LineWeightTexts) {
  // Widths are in hundredths of a millimetre, so 25 reads 0.25 mm and 211 reads 2.11 mm; the three
  // negative values are shown as words instead.
  const std::pair<int, const char16_t*> cases[] = {{-3, u"Default"}, {-2, u"Block"},
                                                   {-1, u"Layer"},   {0, u"0.00 mm"},
                                                   {25, u"0.25 mm"}, {211, u"2.11 mm"}};
  for (const auto& [weight, shown] : cases)
    EXPECT_EQ(FormatLineWeight(weight), CString(shown)) << weight;
}

TEST(LayerManager, RowsColumnsCountAndCurrentLayer) {
  OdSmartPtr<OdDbDatabase> database = readSample();
  ASSERT_FALSE(database.isNull());
  const auto ids = LayerRecordIds(database.get());
  // Row 1 is used further down, so one layer would not be enough.
  ASSERT_GT(ids.size(), 1u);
  OpenManager manager(database.get());
  ASSERT_TRUE(manager.ok);
  CLayerManagerDlg& dialog = manager.dialog;
  CString expected;
  expected.Format(u"共有%d个图层", int(ids.size()));
  EXPECT_EQ(dlgText(dialog, 1051), expected);
  EXPECT_EQ(dlgText(dialog, 1050), CString(layer(database->getCLAYER())->getName().wideChars()));
  ASSERT_EQ(dialog.m_wndLayerList.GetItemCount(), static_cast<int>(ids.size()));
  // Each row carries its layer's stub pointer as item data, which is the link from a row back to
  // the database whatever the row displays.
  for (std::size_t i = 0; i < ids.size(); ++i)
    EXPECT_EQ(dialog.m_wndLayerList.GetItemData(static_cast<int>(i)),
              reinterpret_cast<DWORD_PTR>(ids[i].stub()));
  // Widths and titles are indexed by the same column numbers that ToggleCell takes: 1 is the name,
  // 2 to 4 and 9 the switches, 5 the colour.
  const int widths[] = {45, 120, 45, 45, 45, 45, 85, 50, 80, 45, 120};
  const char16_t* titles[] = {u"状态", u"层名称", u"显示",     u"冻结", u"锁定", u"颜色",
                              u"线型", u"线宽",   u"打印风格", u"打印", u"描述"};
  for (int column = 0; column < 11; ++column) {
    EXPECT_EQ(dialog.m_wndLayerList.GetColumnWidth(column), widths[column]);
    char16_t buffer[64] = {};
    LVCOLUMN description{};
    // GetColumn copies the title into the caller's buffer, so the mask, the pointer and the
    // capacity must all be set before the call.
    description.mask = LVCF_TEXT;
    description.pszText = buffer;
    description.cchTextMax = 64;
    ASSERT_TRUE(dialog.m_wndLayerList.GetColumn(column, &description));
    EXPECT_EQ(CString(buffer), CString(titles[column]));
  }
  // Double-clicking a name makes that layer current; after a click on another column it does not.
  dialog.m_wndLayerList.SetSelectionMark(1);
  dialog.ToggleCell(1, 5);
  // With null arguments the handler learns nothing from the notification and has to rely on the
  // row and column the dialog remembers.
  dialog.OnDblClickLayerList(nullptr, nullptr);
  // This holds only if layer 1 was not current to begin with, which also keeps the equality below
  // from passing by itself.
  EXPECT_NE(database->getCLAYER(), ids[1]);
  dialog.ToggleCell(1, 1);
  EXPECT_EQ(dialog.m_bNameColumn, 1);
  dialog.OnDblClickLayerList(nullptr, nullptr);
  EXPECT_EQ(database->getCLAYER(), ids[1]);
  EXPECT_EQ(dlgText(dialog, 1050), CString(layer(ids[1])->getName().wideChars()));
  dialog.OnCancel();
}

TEST(LayerManager, TogglesThenCancelTakesThemBack) {
  OdSmartPtr<OdDbDatabase> database = readSample();
  const auto ids = LayerRecordIds(database.get());
  const OdDbObjectId current = database->getCLAYER();
  // Taken before any dialog opens, this is the state that both Cancels below must bring back.
  std::vector<Flags> before;
  for (const auto& id : ids)
    before.push_back(flagsOf(id));
  {
    OpenManager manager(database.get());
    ASSERT_TRUE(manager.ok);
    CLayerManagerDlg& dialog = manager.dialog;
    // A click on the bulb, the snowflake, the padlock and the printer of row 0.
    for (int column : {2, 3, 4, 9}) {
      // Taken again for each column, because the earlier toggles are left in place; Cancel then
      // has all four to take back at once.
      const Flags was = flagsOf(ids[0]);
      dialog.ToggleCell(0, column);
      const Flags now = flagsOf(ids[0]);
      EXPECT_NE(now, was) << column;
    }
    // Other columns change nothing.
    for (int column : {0, 5, 6, 7, 8, 10})
      dialog.ToggleCell(1, column);
    EXPECT_EQ(flagsOf(ids[1]), before[1]);
    dialog.m_wndLayerList.SetSelectionMark(static_cast<int>(ids.size()) - 1);
    dialog.OnSetCurrentLayer();
    EXPECT_EQ(database->getCLAYER(), ids.back());
    dialog.OnCancel();
  }
  // Goes over every layer, so a Cancel that restored row 0 but disturbed another one would fail
  // too.
  for (std::size_t i = 0; i < ids.size(); ++i)
    EXPECT_EQ(flagsOf(ids[i]), before[i]) << i;
  EXPECT_EQ(database->getCLAYER(), current);

  // The engine's undo used up behind the dialog's back: its own record still takes the changes
  // back, and no engine error escapes.
  {
    OpenManager manager(database.get());
    ASSERT_TRUE(manager.ok);
    // Runs after the dialog has opened, so any undo steps made by opening it are used up as well.
    while (database->hasUndo())
      database->undo();
    manager.dialog.ToggleCell(0, 2);
    // Shows that the toggle took effect; without it the last comparison could pass with nothing
    // taken back.
    EXPECT_NE(flagsOf(ids[0]), before[0]);
    EXPECT_NO_THROW(manager.dialog.OnCancel());
  }
  EXPECT_EQ(flagsOf(ids[0]), before[0]);
}

// A click on a row's bulb, as the list control tells it (the cell and the point with the
// notification), switches that layer off and a second one on again, whatever position the last
// message of the queue had.
TEST(LayerManager, AClickTogglesTheCellItNames) {
  OdSmartPtr<OdDbDatabase> database = readSample();
  const auto ids = LayerRecordIds(database.get());
  ASSERT_GT(ids.size(), 2u);
  OpenManager manager(database.get());
  ASSERT_TRUE(manager.ok);
  CLayerManagerDlg& dialog = manager.dialog;
  dialog.ShowWindow(SW_SHOW);
  CListCtrl& list = dialog.m_wndLayerList;
  const auto click = [&](int row, int column) {
    // A message far from the list was the last one dispatched.
    MSG earlier{};
    earlier.hwnd = dialog.m_hWnd;
    earlier.message = WM_NULL;
    earlier.pt = {5, 5};
    DispatchMessageW(&earlier);
    CRect cell;
    // A failed ASSERT leaves only this lambda, not the test; the checks after each click then
    // report the unchanged layer.
    ASSERT_TRUE(list.GetSubItemRect(row, column, LVIR_BOUNDS, cell));
    NMITEMACTIVATE note{};
    note.hdr.hwndFrom = list.m_hWnd;
    note.hdr.idFrom = static_cast<UINT_PTR>(list.GetDlgCtrlID());
    note.hdr.code = NM_CLICK;
    note.iItem = row;
    note.iSubItem = column;
    // The cell's rectangle and the action point are both in the list's client coordinates, so the
    // centre needs no conversion.
    note.ptAction = {cell.CenterPoint().x, cell.CenterPoint().y};
    dialog.SendMessage(WM_NOTIFY, note.hdr.idFrom, reinterpret_cast<LPARAM>(&note));
  };
  const int row = 2;
  // The id comes from the row's own item data, so the test does not lean on rows and ids having
  // the same order.
  const OdDbObjectId shown(reinterpret_cast<OdDbStub*>(list.GetItemData(row)));
  std::vector<Flags> before;
  for (const auto& id : ids)
    before.push_back(flagsOf(id));
  const bool off = layer(shown)->isOff();
  click(row, 2);
  EXPECT_EQ(layer(shown)->isOff(), !off);
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (ids[i] != shown)
      EXPECT_EQ(flagsOf(ids[i]), before[i]) << i;
  click(row, 2);
  EXPECT_EQ(layer(shown)->isOff(), off);
  dialog.OnCancel();
}

TEST(LayerManager, FilterTreeAndDeletingAFilter) {
  OdSmartPtr<OdDbDatabase> database = readSample();
  OdLyLayerFilterManagerPtr filters = oddbGetLayerFilterManager(database.get());
  ASSERT_FALSE(filters.isNull());
  OdLyLayerFilterPtr root;
  OdLyLayerFilterPtr current;
  ASSERT_EQ(filters->getFilters(root, current), eOk);
  // Counted before the group is added. With n filters here, the dialog opens on n + 1, deleting
  // leaves n, and Cancel must return to n + 1, not to n.
  const std::size_t nestedBefore = root->nestedFilters().length();
  OdLyLayerFilterPtr group(
      static_cast<OdLyLayerFilter*>(OdLyLayerGroup::pseudoConstructor().get()));
  group->setName(u"Chosen");
  root->addNested(group.get());
  // Stored before the dialog is made, so the tree already holds the group when it is filled.
  filters->setFilters(root.get(), root.get());

  OpenManager manager(database.get());
  ASSERT_TRUE(manager.ok);
  CTreeCtrl& tree = manager.dialog.m_wndFilterTree;
  HTREEITEM top = tree.GetRootItem();
  ASSERT_NE(top, nullptr);
  // Starting from -1 keeps a call that fills in nothing from passing for image 0.
  int image = -1;
  int selected = -1;
  tree.GetItemImage(top, image, selected);
  EXPECT_EQ(image, 0);
  HTREEITEM chosen = nullptr;
  for (HTREEITEM item = tree.GetChildItem(top); item; item = tree.GetNextSiblingItem(item))
    if (tree.GetItemText(item) == CString(u"Chosen"))
      chosen = item;
  ASSERT_NE(chosen, nullptr);
  tree.GetItemImage(chosen, image, selected);
  EXPECT_EQ(image, 2);
  // Del on the root does nothing; No keeps the filter; Yes removes it.
  EXPECT_FALSE(manager.dialog.DeleteFilterItem(top));
  {
    apptest::ScriptedAnswers answers({u"IDNO"});
    EXPECT_FALSE(manager.dialog.DeleteFilterItem(chosen));
  }
  {
    apptest::ScriptedAnswers answers({u"IDYES"});
    EXPECT_TRUE(manager.dialog.DeleteFilterItem(chosen));
  }
  ASSERT_EQ(filters->getFilters(root, current), eOk);
  EXPECT_EQ(root->nestedFilters().length(), nestedBefore);
  manager.dialog.OnCancel();
  ASSERT_EQ(filters->getFilters(root, current), eOk);
  EXPECT_EQ(root->nestedFilters().length(), nestedBefore + 1);
}

TEST(LayerManager, DocumentCommandOpensItOnTheDrawing) {
  CLumdexApp& app = apptest::startedApp();
  const std::string sample = std::string(LUMDEX_CORPUS_DIR) + "/acadsharp/sample_AC1018.dwg";
  CDocument* document = app.OpenFileByType(std::u16string(sample.begin(), sample.end()).c_str());
  ASSERT_NE(document, nullptr);
  const std::string log = apptest::tempFolder() + "/layers.log";
  std::vector<std::u16string> cancel{u"Cancel"};
  lumdex::user::setResponderForTesting(&cancel, log);
  // SendMessage returns only once the command has been handled, so the dialog has been answered
  // and the log can be read.
  app.mainFrame()->SendMessage(WM_COMMAND, 32804);
  // Static because its address is handed to the responder, which stays installed after this test
  // returns.
  static const std::vector<std::u16string> none;
  lumdex::user::setResponderForTesting(&none, apptest::tempFolder() + "/responder.log");
  QFile asked(QString::fromStdString(log));
  ASSERT_TRUE(asked.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(asked.readAll()).contains(QStringLiteral("图层管理")));
  document->OnCloseDocument();
}

TEST(LayerManager, RowsAreDrawnWithTheirImages) {
  OdSmartPtr<OdDbDatabase> database = readSample();
  const auto ids = LayerRecordIds(database.get());
  OpenManager manager(database.get());
  ASSERT_TRUE(manager.ok);
  CLayerManagerDlg& dialog = manager.dialog;
  dialog.ShowWindow(SW_SHOW);
  CListCtrl& list = dialog.m_wndLayerList;
  // Counts the pixels of a cell near a colour.
  auto countNear = [&list](int column, QRgb colour) {
    lumdex::widgets::test::pump(50);
    const QImage image = lumdex::widgets::test::grab(list.m_hWnd);
    CRect cell;
    // EXPECT rather than ASSERT, since ASSERT returns without a value and this lambda returns a
    // count.
    EXPECT_TRUE(list.GetSubItemRect(0, column, LVIR_LABEL, cell));
    int count = 0;
    for (int y = cell.top; y < cell.bottom; ++y)
      for (int x = cell.left; x < cell.right; ++x) {
        if (!image.rect().contains(x, y))
          continue;
        const QRgb pixel = image.pixel(x, y);
        // Each channel may differ by up to 23: for the lit bulb's red of 255, 232 counts and 231
        // does not.
        if (std::abs(qRed(pixel) - qRed(colour)) < 24 &&
            std::abs(qGreen(pixel) - qGreen(colour)) < 24 &&
            std::abs(qBlue(pixel) - qBlue(colour)) < 24)
          ++count;
      }
    return count;
  };
  const QRgb litBulb = qRgb(0xFF, 0xE0, 0x20);
  const QRgb greyBulb = qRgb(0x90, 0x90, 0x90);
  const bool wasOff = flagsOf(ids[0]).off;
  // The drawing may have the layer off already; switching it on first gives both halves of the
  // test a known start.
  if (wasOff)
    dialog.ToggleCell(0, 2);
  // Both bulbs stand on a grey base; only the unlit one is grey all over.
  EXPECT_GT(countNear(2, litBulb), 20);
  EXPECT_LT(countNear(2, greyBulb), 15);
  dialog.ToggleCell(0, 2);
  EXPECT_EQ(countNear(2, litBulb), 0);
  EXPECT_GT(countNear(2, greyBulb), 30);
  // The colour cell's square has the layer's colour.
  const COLORREF colour = [&] {
    auto record = layer(ids[0]);
    const OdUInt16 index = record->colorIndex();
    // Only indices 7 and 1 are given a colour here. Any other yields -1, which no RGB value
    // equals, and the square is then not checked.
    return index == 7 ? RGB(255, 255, 255) : index == 1 ? RGB(255, 0, 0) : COLORREF(-1);
  }();
  if (colour != COLORREF(-1))
    EXPECT_GT(countNear(5, qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour))), 20);
  dialog.OnCancel();
}

TEST(LayerManager, ResizingMovesTheControlsAndKeepsTheFirstSize) {
  OdSmartPtr<OdDbDatabase> database = readSample();
  OpenManager manager(database.get());
  ASSERT_TRUE(manager.ok);
  CLayerManagerDlg& dialog = manager.dialog;
  auto place = [&dialog](int id) {
    CRect rect;
    dialog.GetDlgItem(id)->GetWindowRect(&rect);
    // Client coordinates make the places comparable before and after, wherever the dialog stands
    // on the screen.
    dialog.ScreenToClient(&rect);
    return rect;
  };
  CRect window;
  dialog.GetWindowRect(&window);
  const CSize first = window.Size();
  const CRect list = place(321);
  const CRect ok = place(IDOK);
  const CRect count = place(1051);
  const CRect tree = place(1128);
  // With 100 more in width and 50 in height, the list grows by both, OK moves by both, the count
  // line moves down and widens, and the tree stays put.
  dialog.SetWindowPos(nullptr, 0, 0, first.cx + 100, first.cy + 50, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(place(321).Width(), list.Width() + 100);
  EXPECT_EQ(place(321).Height(), list.Height() + 50);
  EXPECT_EQ(place(IDOK).TopLeft(), ok.TopLeft() + CPoint(100, 50));
  EXPECT_EQ(place(1051).top, count.top + 50);
  EXPECT_EQ(place(1051).Width(), count.Width() + 100);
  EXPECT_EQ(place(1128), tree);
  // Never smaller than it opened.
  dialog.SetWindowPos(nullptr, 0, 0, first.cx - 80, first.cy - 40, SWP_NOMOVE | SWP_NOZORDER);
  // The size is read back because the request may be overruled: a dialog opened 800 wide and asked
  // for 720 must still measure at least 800.
  dialog.GetWindowRect(&window);
  EXPECT_GE(window.Width(), first.cx);
  EXPECT_GE(window.Height(), first.cy);
  dialog.OnCancel();
}
