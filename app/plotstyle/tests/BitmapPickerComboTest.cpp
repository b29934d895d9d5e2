// The colour field of the plot-style editor: its nine entries and their swatches, the lookup of a
// style's colour (a custom entry for an unlisted one) and the entries as the combo draws them.
#include "app/plotstyle/BitmapPickerCombo.h"
#include "app/shell/MainFrm.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/BitmapCanvas.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleServices.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleTable.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleValues.h"
#include "platform/gdi/WinGdi.h"
#include "runtime/system/RxDynamicLinker.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// 65001 is the UTF-8 code page, so the wide names can be compared with plain narrow literals.
std::string nameOf(const PsColorItem& item) {
  return CString(item.name).toNarrow(65001);
}

// Every pixel of a bitmap as 0x00RRGGBB.
std::vector<std::uint32_t> pixelsOf(HBITMAP bitmap, int& width, int& height) {
  BITMAP facts{};
  GetObjectW(bitmap, sizeof facts, &facts);
  width = facts.bmWidth;
  height = facts.bmHeight;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height asks GetDIBits for top-down rows, so bits[0] is the top left pixel. At 32
  // bits a pixel the rows need no padding, and width * height words hold the whole image.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> bits(std::size_t(width) * std::size_t(height));
  HDC dc = CreateCompatibleDC(nullptr);
  GetDIBits(dc, bitmap, 0, UINT(height), bits.data(), &info, DIB_RGB_COLORS);
  DeleteDC(dc);
  // GetDIBits gives no meaning to the fourth byte of a BI_RGB pixel. Masking it off lets a pixel
  // be compared directly with a 0xRRGGBB value.
  for (std::uint32_t& bit : bits)
    bit &= 0xFFFFFF;
  return bits;
}

// Gives a null table when the module does not offer the plot-style services, so a test must check
// the result before using it.
OdPsPlotStyleTablePtr newTable() {
  const OdPsPlotStyleServicesPtr services = OdPsPlotStyleServices::cast(
      odrxGetDynamicLinker()->loadModule(OdString(OdPsPlotStyleServices::kModuleName)).get());
  return services.isNull() ? OdPsPlotStyleTablePtr() : services->createPlotStyleTable();
}

// Every test gets its own freshly built entries, freed again after it. Selections and combos are
// given the entries or pointers into them, so neither may be used after TearDown.
class BitmapPickerCombo : public ::testing::Test {
protected:
  void SetUp() override {
    apptest::startedApp();
    BuildColorItems(items);
  }
  void TearDown() override { FreeColorItems(items); }
  PsColorItemArray items;
};

TEST_F(BitmapPickerCombo, NineEntriesWithFilledSwatches) {
  // The rows stand in list order, with the colour as 0xRRGGBB. There are eight for nine entries,
  // because the last entry is a command and is checked by its name alone.
  const struct {
    const char* name;
    std::uint32_t rgb;
  } expected[] = {{"Use object color", 0xFFFFFF},
                  {"Red", 0xFF0000},
                  {"Yellow", 0xFFFF00},
                  {"Green", 0x00FF00},
                  {"Cyan", 0x00FFFF},
                  {"Blue", 0x0000FF},
                  {"Magenta", 0xFF00FF},
                  {"Black", 0x000000}};
  // This has to be an ASSERT: the next lines index up to items[8], which a shorter array would not
  // have.
  ASSERT_EQ(items.length(), 9u);
  EXPECT_EQ(nameOf(*items[8]), "Select true color...");
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(nameOf(*items[i]), expected[i].name);
    // An entry's own colour has 0xFF in its top byte, so Red is 0xFFFF0000. The swatch pixels
    // below are compared without that byte.
    EXPECT_EQ(items[i]->color, 0xFF000000u | expected[i].rgb) << expected[i].name;
    int width = 0, height = 0;
    const auto pixels = pixelsOf(static_cast<HBITMAP>(items[i]->swatch.m_hObject), width, height);
    EXPECT_EQ(width, 13);
    EXPECT_EQ(height, 13);
    // ASSERT stops at the first wrong pixel; with EXPECT a badly filled swatch could report 169
    // failures.
    for (std::uint32_t pixel : pixels)
      ASSERT_EQ(pixel, expected[i].rgb) << expected[i].name;
  }
}

TEST_F(BitmapPickerCombo, StyleColoursFindTheirEntryOrACustomOne) {
  const OdPsPlotStyleTablePtr table = newTable();
  ASSERT_FALSE(table.isNull());
  // index is the position expected in items, and -1 stands for a colour that no entry has. White
  // finds entry 0, the object's colour.
  const struct {
    COLORREF colour;
    int index;
  } cases[] = {
      {RGB(255, 255, 255), 0}, {RGB(255, 0, 0), 1}, {RGB(0, 0, 0), 7}, {RGB(12, 34, 56), -1}};
  // The counter names the styles "0" to "3", so each case adds a style of its own to the shared
  // table.
  int n = 0;
  for (const auto& row : cases) {
    OdPsPlotStylePtr style = table->addNewPlotStyle(OdString(std::to_string(n++).c_str(), 65001));
    OdPsPlotStyleValues values;
    style->getValues(values);
    // A COLORREF keeps red in its lowest byte, while the packed colour wants it in bits 16 to 23,
    // so the channels are taken apart and reassembled. RGB(12, 34, 56) becomes 0xC20C2238.
    values.m_color = OdCmPackedColor(0xC2000000u | OdUInt32(GetRValue(row.colour)) << 16 |
                                     OdUInt32(GetGValue(row.colour)) << 8 | GetBValue(row.colour));
    style->setValues(values);
    // The 7 is the tag for a custom entry, should the style's colour need one; it is checked on
    // the last case below.
    PsColorSelection selection(style.get(), &items, 7);
    EXPECT_EQ(selection.index, row.index);
    EXPECT_EQ(selection.custom != nullptr, row.index < 0);
    EXPECT_EQ(SelectionColor(selection), values.m_color.color());
    if (selection.custom) {
      EXPECT_EQ(nameOf(*selection.custom), "Custom Color");
      EXPECT_EQ(selection.custom->tag, 7);
    }
  }
  // Setting a listed colour frees the custom entry.
  PsColorSelection selection(nullptr, &items, 0);
  // Without a style there is no colour to look up, and the selection must still point at a valid
  // entry.
  EXPECT_EQ(selection.index, 0) << "no style: the object's colour";
  // The same selection now goes from a listed colour to an unlisted one and back, to show that
  // index and custom entry change together: first -1 with an entry, then 5 with none.
  SetSelectionColor(selection, RGB(1, 2, 3), 4);
  EXPECT_EQ(selection.index, -1);
  EXPECT_EQ(SelectionColor(selection), 0xC2010203u);
  SetSelectionColor(selection, RGB(0, 0, 255), 4);
  EXPECT_EQ(selection.index, 5);
  EXPECT_EQ(selection.custom, nullptr);
}

TEST_F(BitmapPickerCombo, EntriesDrawSwatchesBesideTheirNames) {
  CMainFrame* frame = apptest::startedApp().mainFrame();
  ASSERT_NE(frame, nullptr);
  CBitmapPickerCombo combo;
  // CBS_HASSTRINGS makes the combo keep the names itself, although it is owner-drawn. That leaves
  // the item data free for the swatch pointer checked below.
  ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS,
                           CRect(0, 0, 200, 300), frame, 4711));
  FillColorCombo(combo, items);
  EXPECT_EQ(combo.GetCount(), 9);
  EXPECT_EQ(combo.GetCurSel(), 0);
  EXPECT_EQ(combo.GetItemData(0), 0u) << "the object's colour is text only";
  // The item data is the address of the entry's own bitmap and no copy of it, so the entries must
  // outlive the combo's use of them.
  EXPECT_EQ(combo.GetItemData(1), reinterpret_cast<DWORD_PTR>(&items[1]->swatch));
  EXPECT_EQ(combo.itemHeight(), 13);
  EXPECT_EQ(combo.GetItemHeight(0), 19);
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(items[i]->tag, i);
  // A custom colour goes before the command entry.
  PsColorItem* custom = MakeCustomColorItem(items, RGB(12, 34, 56), 3);
  // The new entry is not part of items, so FreeColorItems will not release it and the test deletes
  // it at the end. Inserting at 8 moves the command entry to 9.
  EXPECT_EQ(combo.InsertBitmapItem(8, &custom->swatch, custom->name), 8);
  EXPECT_EQ(combo.GetCount(), 10);

  // Draws one row into a canvas of its own by filling in the structure Windows would send with
  // WM_DRAWITEM. The pixels can then be checked without showing the combo or waiting for a paint.
  const auto drawn = [&](int index, bool selected) {
    auto canvas = std::make_unique<apptest::Canvas>(200, 19);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.itemID = UINT(index);
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = selected ? ODS_SELECTED : 0;
    item.hDC = canvas->dc()->GetSafeHdc();
    item.rcItem = CRect(0, 0, 200, 19);
    // Windows passes an item's data along when it asks for drawing, so the hand-made request has
    // to carry it too.
    item.itemData = combo.GetItemData(index);
    combo.DrawItem(&item);
    return canvas;
  };
  const auto red = drawn(1, false);
  // The swatch covers columns 2 to 14: x = 8 lies in its middle, and x = 15, checked next, is the
  // first column past it.
  EXPECT_EQ(red->at(2 + 6, 9), RGB(255, 0, 0)) << "the swatch 2 px from the left";
  EXPECT_EQ(red->at(2 + 13, 9), GetSysColor(COLOR_WINDOW)) << "13 px wide";
  // Glyph shapes depend on the font, so the test only counts pixels right of the swatch that
  // differ from the background, from x = 17 on.
  int ink = 0;
  for (int x = 13 + 4; x < 200; ++x)
    for (int y = 0; y < 19; ++y)
      ink += red->at(x, y) != GetSysColor(COLOR_WINDOW);
  EXPECT_GT(ink, 0) << "the name beside it";
  const auto object = drawn(0, true);
  // The point (195, 2) is near the right edge, far from the short name, so it shows the row's
  // background.
  EXPECT_EQ(object->at(195, 2), GetSysColor(COLOR_HIGHLIGHT)) << "highlighted";
  int swatchLike = 0;
  for (int x = 2; x < 15; ++x)
    swatchLike += object->at(x, 2) != GetSysColor(COLOR_HIGHLIGHT);
  EXPECT_EQ(swatchLike, 0) << "no swatch";
  EXPECT_EQ(drawn(8, false)->at(2 + 6, 9), RGB(12, 34, 56));
  // The window goes first, because its item 8 still points at the custom entry's swatch.
  combo.DestroyWindow();
  delete custom;
}

} // namespace
