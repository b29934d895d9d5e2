/*
 * Builds the plot-style colour entries, matches a style's colour to one of them and paints them in
 * an owner-drawn combo. BuildColorItems makes the list, FillColorCombo inserts it and leaves
 * pointers to the swatches as item data, and DrawItem later paints through those pointers, so the
 * entries have to outlive the combo's drawing. A PsColorSelection looks its colour up in the same
 * list and owns a custom entry when nothing matches. The list's last entry is special: it is the
 * command, and its bitmap gives the other swatches their size.
 */
#include "app/plotstyle/BitmapPickerCombo.h"

#include "graphics/vectorise/plotstyles/OdPsPlotStyle.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleValues.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "platform/gdi/WinGdi.h"
#include "platform/user/widgets/WinImages.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kSwatchTemplate = 386;

// Copies at most 25 characters, as the 26th place of the array is kept for the terminator; a
// longer name is cut.
void setName(PsColorItem& item, const char16_t* name) {
  std::size_t i = 0;
  for (; name[i] && i < 25; ++i)
    item.name[i] = name[i];
  item.name[i] = 0;
}

// A COLORREF has red in its lowest byte and an entry has blue there, so the two change places:
// RGB(255, 0, 0) with top 255 becomes 0xFFFF0000.
OdUInt32 itemColor(COLORREF colour, OdUInt8 top) {
  return OdUInt32(GetBValue(colour)) | OdUInt32(GetGValue(colour)) << 8 |
         OdUInt32(GetRValue(colour)) << 16 | OdUInt32(top) << 24;
}

// A bitmap of the template's size and bits, every pixel then set to the colour.
void makeSwatch(CBitmap& swatch, HBITMAP templ, COLORREF colour) {
  BITMAP facts{};
  // Without a readable template the swatch stays empty, and PaintItem then draws the entry as text
  // alone.
  if (!templ || !GetObjectW(templ, sizeof facts, &facts))
    return;
  HDC screen = GetDC(nullptr);
  swatch.Attach(CreateCompatibleBitmap(screen, facts.bmWidth, facts.bmHeight));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = facts.bmWidth;
  // The negative height asks for rows from the top down; at 32 bits a pixel no row needs padding,
  // so width times height words hold the picture.
  info.bmiHeader.biHeight = -facts.bmHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> bits(std::size_t(facts.bmWidth) * std::size_t(facts.bmHeight));
  GetDIBits(screen, templ, 0, UINT(facts.bmHeight), bits.data(), &info, DIB_RGB_COLORS);
  SetDIBits(screen, swatch, 0, UINT(facts.bmHeight), bits.data(), &info, DIB_RGB_COLORS);
  GetDIBits(screen, swatch, 0, UINT(facts.bmHeight), bits.data(), &info, DIB_RGB_COLORS);
  std::fill(bits.begin(), bits.end(), itemColor(colour, 0));
  SetDIBits(screen, swatch, 0, UINT(facts.bmHeight), bits.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
}

// A style's colour as the editor shows it: a true colour as stored, an index colour (a table's
// reader stores palette colours, the named ones among them, by index) as its palette entry.
COLORREF rgbOf(const OdCmPackedColor& color) {
  const OdUInt32 word = color.color();
  if (color.colorMethod() == OdCmPackedColor::kByACI) {
    const OdCmRgb& entry = odcmAciPalette()[word & 0xFF];
    return RGB(entry.red, entry.green, entry.blue);
  }
  // The stored word has red in bits 16 to 23, so 0xFF8000 gives RGB(255, 128, 0).
  return RGB((word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF);
}

// Relies on BuildColorItems putting the command last; an empty list gives null, which makeSwatch
// accepts.
HBITMAP templateOf(const PsColorItemArray& items) {
  return items.isEmpty() ? nullptr : static_cast<HBITMAP>(items.last()->swatch.m_hObject);
}

} // namespace

// The colour list.

void BuildColorItems(PsColorItemArray& items) {
  static const struct {
    const char16_t* name;
    COLORREF colour;
  } kNamed[] = {{u"Use object color", RGB(255, 255, 255)},
                {u"Red", RGB(255, 0, 0)},
                {u"Yellow", RGB(255, 255, 0)},
                {u"Green", RGB(0, 255, 0)},
                {u"Cyan", RGB(0, 255, 255)},
                {u"Blue", RGB(0, 0, 255)},
                {u"Magenta", RGB(255, 0, 255)},
                {u"Black", RGB(0, 0, 0)}};
  // The command is made first because its bitmap is the template for the named swatches, but
  // appended last, where LookupColorItem passes over it and templateOf finds it.
  auto* command = new PsColorItem;
  setName(*command, u"Select true color...");
  command->color = 0xFF000000u;
  command->swatch.Attach(LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kSwatchTemplate),
                                    IMAGE_BITMAP, 13, 13, LR_CREATEDIBSECTION));
  for (const auto& named : kNamed) {
    auto* item = new PsColorItem;
    setName(*item, named.name);
    item->color = itemColor(named.colour, 255);
    makeSwatch(item->swatch, static_cast<HBITMAP>(command->swatch.m_hObject), named.colour);
    items.append(item);
  }
  items.append(command);
}

// The swatches go with their entries, so a combo filled from this list must not paint them
// afterwards.
void FreeColorItems(PsColorItemArray& items) {
  for (PsColorItem* item : items)
    delete item;
  items.clear();
}

// Compares the three colour bytes only, since the top byte holds 255 or a tag. White finds entry
// 0, "Use object color".
int LookupColorItem(const PsColorItemArray& items, COLORREF colour) {
  for (int i = 0; i + 1 < int(items.length()); ++i)
    if ((items[i]->color & 0xFFFFFF) == (itemColor(colour, 0) & 0xFFFFFF))
      return i;
  return -1;
}

// The caller owns the new entry; it is not added to the list.
PsColorItem* MakeCustomColorItem(const PsColorItemArray& items, COLORREF colour, OdUInt8 tag) {
  auto* item = new PsColorItem;
  setName(*item, u"Custom Color");
  item->tag = tag;
  item->color = itemColor(colour, tag);
  makeSwatch(item->swatch, templateOf(items), colour);
  return item;
}

void FillColorCombo(CBitmapPickerCombo& combo, PsColorItemArray& items) {
  for (int i = 0; i < int(items.length()); ++i) {
    PsColorItem* item = items[i];
    // Entry 0 gets no bitmap, so no item data is set for it and it shows as text.
    const int position = combo.InsertBitmapItem(-1, i == 0 ? nullptr : &item->swatch, item->name);
    item->tag = OdUInt8(position);
  }
  combo.SetCurSel(0);
}

PsColorSelection::PsColorSelection(OdPsPlotStyle* style_, PsColorItemArray* items_, OdUInt8 tag)
    : style(style_), items(items_) {
  // With a null style the default-constructed values supply the colour.
  OdPsPlotStyleValues values;
  if (style)
    style->getValues(values);
  SetSelectionColor(*this, rgbOf(values.m_color), tag);
}

PsColorSelection::~PsColorSelection() {
  delete custom;
}

void SetSelectionColor(PsColorSelection& selection, COLORREF colour, OdUInt8 tag) {
  // The old custom entry goes first, so at most one exists and it is there only while index is -1.
  delete selection.custom;
  selection.custom = nullptr;
  selection.index = LookupColorItem(*selection.items, colour);
  if (selection.index < 0)
    selection.custom = MakeCustomColorItem(*selection.items, colour, tag);
}

// An index past the list's end counts as white. For the entry "Red", 0xFFFF0000 loses its top byte
// and the result is 0xC2FF0000.
OdUInt32 SelectionColor(const PsColorSelection& selection) {
  const PsColorItem* item = selection.index < 0 ? selection.custom
                            : selection.index < int(selection.items->length())
                                ? (*selection.items)[selection.index]
                                : nullptr;
  return 0xC2000000u | (item ? item->color & 0xFFFFFF : 0xFFFFFF);
}

// The combo.

IMPLEMENT_DYNAMIC(CBitmapPickerCombo, CComboBox)

void CBitmapPickerCombo::TakeBitmapSize(CBitmap* bitmap) {
  BITMAP facts{};
  if (!bitmap || !bitmap->m_hObject || !bitmap->GetBitmap(&facts))
    return;
  // The sizes only grow, so a smaller bitmap added later does not shrink the rows.
  m_nItemWidth = std::max(m_nItemWidth, OdInt32(facts.bmWidth));
  m_nItemHeight = std::max(m_nItemHeight, OdInt32(facts.bmHeight));
  // Index -1 addresses the combo's selection field, which needs the height as well; a 13-pixel
  // swatch gives rows of 19.
  for (int i = -1; i < GetCount(); ++i)
    SetItemHeight(i, UINT(m_nItemHeight + 6));
}

int CBitmapPickerCombo::InsertBitmapItem(int index, CBitmap* bitmap, LPCTSTR text) {
  const int position = InsertString(index, text ? text : u"");
  // A failed insertion returns a negative position and leaves the sizes alone. The size is taken
  // after the insertion so that the new row gets its height too.
  if (bitmap && position >= 0) {
    SetItemData(position, reinterpret_cast<DWORD_PTR>(bitmap));
    TakeBitmapSize(bitmap);
  }
  return position;
}

// Before a bitmap has been taken both sizes are 0 and this answers 2 by 2; TakeBitmapSize sets the
// row heights later.
void CBitmapPickerCombo::MeasureItem(LPMEASUREITEMSTRUCT measureItem) {
  measureItem->itemWidth = UINT(m_nItemWidth + 2);
  measureItem->itemHeight = UINT(m_nItemHeight + 2);
}

void CBitmapPickerCombo::DrawItem(LPDRAWITEMSTRUCT drawItem) {
  CDC* dc = CDC::FromHandle(drawItem->hDC);
  if (!dc)
    return;
  const CRect rect(drawItem->rcItem);
  const int index = int(drawItem->itemID);
  const DWORD_PTR data = drawItem->itemData;
  if (!IsWindowEnabled()) {
    CBrush brush(RGB(192, 192, 192));
    CPen pen(PS_SOLID, 1, RGB(192, 192, 192));
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&pen);
    PaintItem(dc, rect, index, data);
    // The previous objects go back before the local brush and pen are destroyed, because GDI
    // objects must not be deleted while selected.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    return;
  }
  const bool selected = (drawItem->itemState & ODS_SELECTED) != 0;
  if (drawItem->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    const COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    const COLORREF text = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    dc->FillSolidRect(rect, back);
    dc->SetBkColor(back);
    dc->SetTextColor(text);
    PaintItem(dc, rect, index, data);
  }
  // DrawFocusRect inverts pixels, so the same call draws the frame when focus arrives and removes
  // it when focus leaves.
  if (drawItem->itemAction & ODA_FOCUS)
    dc->DrawFocusRect(rect);
}

void CBitmapPickerCombo::PaintItem(CDC* dc, const CRect& rect, int index, DWORD_PTR data) {
  // Item data of -1 equals CB_ERR and stands for no entry, so it must not be used as a pointer.
  if (data == DWORD_PTR(-1))
    return;
  CString text;
  if (index >= 0 && index < GetCount())
    GetLBText(index, text);
  auto* bitmap = reinterpret_cast<CBitmap*>(data);
  BITMAP facts{};
  if (bitmap && bitmap->m_hObject && bitmap->GetBitmap(&facts)) {
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* old = memory.SelectObject(bitmap);
    if (!text.IsEmpty()) {
      // Centres the bitmap in the row: 13 pixels high in a row of 19, with 13 the largest height,
      // it starts 0 + 3 pixels down.
      const int top =
          rect.top + (m_nItemHeight - facts.bmHeight) / 2 + (rect.Height() - m_nItemHeight) / 2;
      dc->BitBlt(rect.left + 2, top, facts.bmWidth, facts.bmHeight, &memory, 0, 0, SRCCOPY);
      CRect textRect = rect;
      // Uses the largest width, not this bitmap's own, so that the names beside swatches line up.
      textRect.left = rect.left + m_nItemWidth + 4;
      dc->DrawText(text, textRect, DT_SINGLELINE | DT_VCENTER);
    } else {
      dc->BitBlt(rect.left + (rect.Width() - facts.bmWidth) / 2,
                 rect.top + (rect.Height() - facts.bmHeight) / 2, facts.bmWidth, facts.bmHeight,
                 &memory, 0, 0, SRCCOPY);
    }
    // The bitmap has to leave the memory context, as it can be selected into only one at a time
    // and the next paint needs it again.
    memory.SelectObject(old);
    return;
  }
  CRect textRect = rect;
  dc->DrawText(text, textRect, DT_SINGLELINE | DT_VCENTER);
}
