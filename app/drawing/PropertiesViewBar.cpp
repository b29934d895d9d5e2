/*
 * Shows an entity's values in a dockable pane with a combo box on top, a toolbar under it and a
 * property grid filling the rest. OnCreate builds the three controls, then sets the fonts, loads
 * the toolbar and lays everything out. ShowEntityProperties turns the entity into a kind text and
 * lists of name and value strings, then replaces the contents of the box and the grid. The kind
 * text also steers which rows are built, so kindOf, kindRows and ShowEntityProperties have to
 * agree on its spelling.
 */
#include "app/drawing/PropertiesViewBar.h"

#include "app/shell/LumdexApp.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/text/OdDbText.h"

#include <vector>

namespace {

constexpr UINT kToolBarId = 433;
constexpr UINT kHiColorImages = 427;
constexpr UINT kCategorized = 32874;
constexpr UINT kSettingChange = 0x001A; // WM_SETTINGCHANGE

using Rows = std::vector<std::pair<CString, CString>>;

CString text(const OdString& value) {
  return CString(value.wideChars());
}

CString number(double value) {
  CString shown;
  shown.Format(u"%.4f", value);
  return shown;
}

// Empty when the id opens no object or one that is not a symbol table record. The smart pointer
// holds the object while its name is copied.
CString styleName(const OdDbObjectId& id) {
  OdSmartPtr<OdDbObject> object = id.openObjectOrNull();
  auto* style = dynamic_cast<OdDbSymbolTableRecord*>(object.get());
  return style ? text(style->getName()) : CString();
}

// The kind text of the entity's class (a derived class counts as its base).
CString kindOf(const OdDbEntity* entity) {
  if (dynamic_cast<const OdDbPolyline*>(entity))
    return u"Polyline";
  if (dynamic_cast<const OdDbLine*>(entity))
    return u"Line";
  if (dynamic_cast<const OdDb2dPolyline*>(entity))
    return u"Polyline(2d)";
  if (dynamic_cast<const OdDb3dPolyline*>(entity))
    return u"Polyline(3d)";
  if (dynamic_cast<const OdDbText*>(entity))
    return u"Text";
  if (dynamic_cast<const OdDbMText*>(entity))
    return u"MText";
  // Doubles as a marker: ShowEntityProperties compares with this exact text to leave out the group
  // of kind values.
  return u"Unknow";
}

// Takes the distance along the curve at its end parameter as the length; a curve that reports no
// end parameter gives 0.
double curveLength(const OdDbCurve* curve) {
  double end = 0;
  double length = 0;
  if (curve->getEndParam(end) == eOk)
    curve->getDistAtParam(end, length);
  return length;
}

Rows commonRows(const OdDbEntity* entity) {
  CString colour;
  colour.Format(u"%d", int(static_cast<OdUInt16>(entity->colorIndex())));
  CString weight;
  // The signed 16-bit cast keeps a negative line weight code negative in the list.
  weight.Format(u"%d", int(static_cast<OdInt16>(entity->lineWeight())));
  return {{u"颜色", colour},
          {u"图层", text(entity->layer())},
          {u"打印样式", text(entity->plotStyleName())},
          {u"线宽", weight},
          {u"线形", text(entity->linetype())}};
}

// The kind must come from kindOf for the same entity, because the casts to a curve are unchecked
// and rely on it.
Rows kindRows(const OdDbEntity* entity, const CString& kind) {
  Rows rows;
  if (kind == u"Line") {
    rows.emplace_back(u"长度", number(curveLength(static_cast<const OdDbCurve*>(entity))));
  } else if (kind.Find(u"Polyline") >= 0) {
    const auto* curve = static_cast<const OdDbCurve*>(entity);
    // Set to zero so that a defined number is shown even if getArea stores nothing.
    double area = 0;
    curve->getArea(area);
    rows.emplace_back(u"长度", number(curveLength(curve)));
    rows.emplace_back(u"面积", number(area));
    rows.emplace_back(u"是否闭合", curve->isClosed() ? u"是" : u"否");
  } else if (kind.Find(u"Text") >= 0) {
    if (const auto* single = dynamic_cast<const OdDbText*>(entity)) {
      rows = {{u"内容", text(single->textString())},
              {u"样式", styleName(single->textStyle())},
              {u"高度", number(single->height())},
              {u"旋转", number(single->rotation())},
              {u"宽度因子", number(single->widthFactor())}};
    } else if (const auto* multi = dynamic_cast<const OdDbMText*>(entity)) {
      rows = {{u"内容", text(multi->contents())},
              {u"样式", styleName(multi->textStyle())},
              {u"高度", number(multi->textHeight())},
              {u"旋转", number(multi->rotation())},
              {u"宽度因子", number(0.0)}};
    }
  }
  return rows;
}

} // namespace

BEGIN_MESSAGE_MAP(CPropertiesViewBar, CDockablePane)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_MESSAGE(kSettingChange, &CPropertiesViewBar::OnSettingChangeMessage)
ON_COMMAND(kCategorized, &CPropertiesViewBar::OnCategorized)
ON_UPDATE_COMMAND_UI(kCategorized, &CPropertiesViewBar::OnUpdateCategorized)
END_MESSAGE_MAP()

int CPropertiesViewBar::OnCreate(LPCREATESTRUCTW createStruct) {
  // Returning -1 makes the creation of the window fail, here and when either child control cannot
  // be made.
  if (CDockablePane::OnCreate(createStruct) == -1)
    return -1;
  const CRect empty(0, 0, 0, 0);
  if (!m_wndObjectCombo.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | CBS_SORT | CBS_DROPDOWNLIST |
                                   WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                               empty, this, 1) ||
      !m_wndPropList.Create(WS_VISIBLE | WS_CHILD, empty, this, 2))
    return -1;
  // Runs after the grid exists, since UpdateGridFont hands the font only to a list that has a
  // window.
  UpdateGridFont();
  m_wndPropList.EnableHeaderCtrl(FALSE, u"Property", u"Value");
  m_wndPropList.EnableDescriptionArea();
  m_wndPropList.SetVSDotNetLook();
  m_wndPropList.MarkModifiedProperties();
  m_wndObjectCombo.SetFont(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
  m_wndToolBar.Create(this, AFX_DEFAULT_TOOLBAR_STYLE, kToolBarId);
  m_wndToolBar.LoadToolBar(kToolBarId, 0, 0, TRUE);
  // Follows LoadToolBar, which brings in the buttons with their default bitmap; this call then
  // picks the images to show.
  LoadToolbarImages();
  m_wndToolBar.SetPaneStyle(m_wndToolBar.GetPaneStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
  m_wndToolBar.SetPaneStyle(m_wndToolBar.GetPaneStyle() &
                            ~(CBRS_GRIPPER | CBRS_SIZE_DYNAMIC | CBRS_BORDER_TOP |
                              CBRS_BORDER_BOTTOM | CBRS_BORDER_LEFT | CBRS_BORDER_RIGHT));
  m_wndToolBar.SetOwner(this);
  // Together with the owner set above, this sends the toolbar's commands and their update requests
  // to this pane instead of the frame, so the handlers in the message map receive them.
  m_wndToolBar.SetRouteCommandsViaFrame(FALSE);
  AdjustLayout();
  return 0;
}

void CPropertiesViewBar::LoadToolbarImages() {
  CLumdexApp* app = lumdexApp();
  const UINT bitmap = app && app->m_bHiColorIcons ? kHiColorImages : kToolBarId;
  // The images are loaded as a locked set (the last argument), so the old locked set is dropped
  // before the new bitmap comes in.
  m_wndToolBar.CleanUpLockedImages();
  m_wndToolBar.LoadBitmap(bitmap, 0, 0, TRUE);
}

void CPropertiesViewBar::AdjustLayout() {
  // A size message can arrive before the children exist; OnCreate calls this again once they do.
  if (!m_hWnd || !m_wndObjectCombo.m_hWnd || !m_wndPropList.m_hWnd)
    return;
  CRect client;
  GetClientRect(&client);
  CRect combo;
  m_wndObjectCombo.GetWindowRect(&combo);
  // The height of the closed box. The 200 passed below covers the dropped list as well and does
  // not make the closed box taller.
  const int comboHeight = combo.Height();
  const int toolHeight = m_wndToolBar.m_hWnd ? m_wndToolBar.CalcFixedLayout(FALSE, TRUE).cy : 0;
  m_wndObjectCombo.SetWindowPos(nullptr, client.left, client.top, client.Width(), 200,
                                SWP_NOACTIVATE | SWP_NOZORDER);
  if (m_wndToolBar.m_hWnd)
    m_wndToolBar.SetWindowPos(nullptr, client.left, client.top + comboHeight, client.Width(),
                              toolHeight, SWP_NOACTIVATE | SWP_NOZORDER);
  // The grid takes what is left: in a client area 500 high, a box of 21 and a toolbar of 26 put it
  // at 47 with a height of 453.
  m_wndPropList.SetWindowPos(nullptr, client.left, client.top + comboHeight + toolHeight,
                             client.Width(), client.Height() - (comboHeight + toolHeight),
                             SWP_NOACTIVATE | SWP_NOZORDER);
}

void CPropertiesViewBar::UpdateGridFont() {
  // The CFont has to be empty before CreateFontIndirect can attach a new font to it, and this
  // method runs again on each settings change.
  m_fntPropList.DeleteObject();
  LOGFONTW font{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  // Height, weight and italic follow the system's menu font, while the face stays that of the
  // stock font. If the query fails, the stock values remain.
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0)) {
    font.lfHeight = metrics.lfMenuFont.lfHeight;
    font.lfWeight = metrics.lfMenuFont.lfWeight;
    font.lfItalic = metrics.lfMenuFont.lfItalic;
  }
  m_fntPropList.CreateFontIndirect(&font);
  if (m_wndPropList.m_hWnd)
    m_wndPropList.SetFont(&m_fntPropList);
}

void CPropertiesViewBar::OnSize(UINT type, int cx, int cy) {
  CDockablePane::OnSize(type, cx, cy);
  AdjustLayout();
}

void CPropertiesViewBar::OnSetFocus(CWnd* oldWindow) {
  CDockablePane::OnSetFocus(oldWindow);
  if (m_wndPropList.m_hWnd)
    m_wndPropList.SetFocus();
}

LRESULT CPropertiesViewBar::OnSettingChangeMessage(WPARAM, LPARAM) {
  // The standard handling comes first; then the grid font is rebuilt, as the menu font may have
  // changed.
  Default();
  UpdateGridFont();
  return 0;
}

void CPropertiesViewBar::OnCategorized() {
  m_wndPropList.SetAlphabeticMode(FALSE);
}

void CPropertiesViewBar::OnUpdateCategorized(CCmdUI* cmdUI) {
  // The check mark is read from the grid itself, so there is no separate flag to keep in step.
  cmdUI->SetCheck(!m_wndPropList.IsAlphabeticMode());
}

void CPropertiesViewBar::ShowEntityProperties(const OdDbEntity* entity) {
  if (!entity || !m_wndPropList.m_hWnd)
    return;
  const CString kind = kindOf(entity);
  const Rows kindValues = kind == u"Unknow" ? Rows() : kindRows(entity, kind);
  const Rows common = commonRows(entity);

  // The box holds one entry at most. On the first call it is empty and the deletion just returns
  // an error.
  m_wndObjectCombo.DeleteString(0);
  m_wndObjectCombo.AddString(kind);
  m_wndObjectCombo.SetCurSel(0);
  m_wndPropList.RemoveAll();
  auto addGroup = [this](const CString& name, const Rows& rows) {
    // The group takes over its sub-items and the grid takes over the group, which is why nothing
    // is deleted here; RemoveAll disposes of them on the next call.
    auto* group = new CMFCPropertyGridProperty(name);
    for (const auto& [row, value] : rows)
      group->AddSubItem(new CMFCPropertyGridProperty(row, COleVariant(value), u""));
    m_wndPropList.AddProperty(group, TRUE, TRUE);
  };
  addGroup(u"基本信息", common);
  if (kind != u"Unknow")
    addGroup(u"实体属性", kindValues);
}
