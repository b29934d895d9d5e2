#pragma once
// The colour field of the plot-style editor: a drop-down list that shows a swatch beside each
// name, the colour entries it shows (seven named colours, the object's colour, the command that
// opens the colour dialog and at most one custom colour), and the record of which entry a style
// uses.

#include "platform/mfc/AfxDialog.h"
#include "runtime/OdTypes.h"
#include "runtime/containers/OdArray.h"

class OdPsPlotStyle;

// One colour entry; the page that shows it owns it.
struct PsColorItem {
  // A named entry's position in the combo (255 before it is placed); a custom colour's row.
  OdUInt8 tag = 255;
  // Blue, green, red from the lowest byte, then 255 for named entries or the tag for custom ones.
  OdUInt32 color = 0;
  CBitmap swatch;
  OdChar name[26] = {};

  COLORREF rgb() const { return RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF); }
};

using PsColorItemArray = OdArray<PsColorItem*, OdMemoryAllocator<PsColorItem*>>;

// Which colour entry a style uses: an entry of the page's list, or its own custom entry.
struct PsColorSelection {
  // Reads the style's colour and looks it up; an unlisted colour gets a custom entry.
  PsColorSelection(OdPsPlotStyle* style, PsColorItemArray* items, OdUInt8 tag);
  ~PsColorSelection();
  PsColorSelection(const PsColorSelection&) = delete;
  PsColorSelection& operator=(const PsColorSelection&) = delete;

  OdPsPlotStyle* style;
  PsColorItemArray* items;
  PsColorItem* custom = nullptr;
  // The entry used; -1 when the custom entry holds the colour.
  OdInt32 index = -1;
};

// The combo: every entry's item data is its bitmap (a CBitmap*) or 0 for text only.
class CBitmapPickerCombo : public CComboBox {
  DECLARE_DYNAMIC(CBitmapPickerCombo)
public:
  // Inserts the text (-1: at the end) with the bitmap as its picture; the entry's position.
  int InsertBitmapItem(int index, CBitmap* bitmap, LPCTSTR text);
  void MeasureItem(LPMEASUREITEMSTRUCT measureItem) override;
  void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
  int itemWidth() const { return m_nItemWidth; }
  int itemHeight() const { return m_nItemHeight; }

protected:
  // Grows the largest picture size to the bitmap's and sets every entry's height by it.
  void TakeBitmapSize(CBitmap* bitmap);
  void PaintItem(CDC* dc, const CRect& rect, int index, DWORD_PTR data);

  OdInt32 m_nItemWidth = 0;
  OdInt32 m_nItemHeight = 0;
};

// The page's nine colour entries; FreeColorItems deletes them.
void BuildColorItems(PsColorItemArray& items);
void FreeColorItems(PsColorItemArray& items);
// The position of the first entry (before the last, the command) of the colour; -1 for none.
int LookupColorItem(const PsColorItemArray& items, COLORREF colour);
// A new custom entry "Custom Color" of the colour with the tag.
PsColorItem* MakeCustomColorItem(const PsColorItemArray& items, COLORREF colour, OdUInt8 tag);
// The entries into the combo in order (the first without a swatch), their tags set; entry 0
// selected.
void FillColorCombo(CBitmapPickerCombo& combo, PsColorItemArray& items);
// The selection's colour becomes `colour`: a listed entry, else a new custom entry with the tag.
void SetSelectionColor(PsColorSelection& selection, COLORREF colour, OdUInt8 tag);
// The selection's colour as a plot-style colour word: 0xC2 (by colour), red, green, blue.
OdUInt32 SelectionColor(const PsColorSelection& selection);
