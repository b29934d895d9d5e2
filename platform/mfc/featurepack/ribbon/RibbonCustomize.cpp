// The ribbon's customisation page: the commands of a chosen category beside the quick access
// toolbar's, with add and remove.

#include "platform/mfc/featurepack/ribbon/AfxRibbon.h"

#include "platform/mfc/featurepack/internal/FeaturePackInternal.h"
#include "platform/mfc/featurepack/ribbon/internal/RibbonInternal.h"
#include "platform/user/WinResources.h"

#include <algorithm>

namespace {

using Page = CMFCRibbonCustomizePropertyPage;

constexpr lumdex::user::DialogItemResource kItems[] = {
    {-1, u"Static", u"从下列位置选择命令(&C):", 7, 7, 140, 9, WS_VISIBLE},
    {Page::IDC_CATEGORY, u"ComboBox", u"", 7, 18, 140, 100,
     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
    {Page::IDC_COMMANDS, u"ListBox", u"", 7, 36, 140, 150,
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY},
    {Page::IDC_ADD, u"Button", u"添加(&A) >>", 154, 80, 50, 14, WS_VISIBLE | WS_TABSTOP},
    {Page::IDC_REMOVE, u"Button", u"<< 删除(&R)", 154, 98, 50, 14, WS_VISIBLE | WS_TABSTOP},
    {-1, u"Static", u"快速访问工具栏:", 211, 7, 140, 9, WS_VISIBLE},
    {Page::IDC_QUICK_ACCESS, u"ListBox", u"", 211, 18, 140, 168,
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY}};
const lumdex::user::DialogResource kTemplate{
    DS_SETFONT | DS_CONTROL | WS_CHILD, 0, 0, 0, 358, 193, u"自定义", 9, u"MS Shell Dlg", kItems};

// The page's template, registered on first use.
UINT pageTemplate() {
  // The lambda runs once, on the first call, because it initialises a function-local static; later
  // pages get the same id without registering the template again. The constructor calls this in
  // its base initialiser, so the template is registered before CPropertyPage receives the id.
  static const UINT id = [] {
    lumdex::user::registerDialog(Page::kTemplateId, kTemplate);
    return Page::kTemplateId;
  }();
  return id;
}

} // namespace

IMPLEMENT_DYNAMIC(CMFCRibbonCustomizePropertyPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CMFCRibbonCustomizePropertyPage, CPropertyPage)
ON_CBN_SELCHANGE(IDC_CATEGORY, &CMFCRibbonCustomizePropertyPage::OnCategoryChanged)
ON_BN_CLICKED(IDC_ADD, &CMFCRibbonCustomizePropertyPage::OnAdd)
ON_BN_CLICKED(IDC_REMOVE, &CMFCRibbonCustomizePropertyPage::OnRemove)
END_MESSAGE_MAP()

CMFCRibbonCustomizePropertyPage::CMFCRibbonCustomizePropertyPage(CMFCRibbonBar* ribbon)
    : CPropertyPage(pageTemplate()), m_pRibbonBar(ribbon) {
  m_strCaption = kTemplate.caption;
  // The page edits its own copy of the ids in m_quickAccess. The ribbon's toolbar stays as it is
  // until OnOK writes the list back.
  if (ribbon) {
    CList<UINT, UINT> commands;
    ribbon->GetQuickAccessCommands(commands);
    for (POSITION position = commands.GetHeadPosition(); position;)
      m_quickAccess.push_back(commands.GetNext(position));
  }
}

CMFCRibbonCustomizePropertyPage::~CMFCRibbonCustomizePropertyPage() = default;

// Copies the ids into a new entry of m_categories. The combo box is filled from there only in
// OnInitDialog, so a category has to be added before the page is created to appear in it.
void CMFCRibbonCustomizePropertyPage::AddCustomCategory(LPCTSTR name,
                                                        const CList<UINT, UINT>& commands) {
  std::vector<UINT> ids;
  for (POSITION position = commands.GetHeadPosition(); position;)
    ids.push_back(commands.GetNext(position));
  m_categories.emplace_back(name, std::move(ids));
}

BOOL CMFCRibbonCustomizePropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (auto* categories = static_cast<CComboBox*>(GetDlgItem(IDC_CATEGORY))) {
    for (const auto& [name, ids] : m_categories)
      categories->AddString(name);
    // The first category is chosen at the start, or no row (-1) when there are none. Setting the
    // selection from code sends no CBN_SELCHANGE, which is why FillCommands is called directly
    // below.
    categories->SetCurSel(m_categories.empty() ? -1 : 0);
  }
  FillCommands();
  FillQuickAccess();
  return TRUE;
}

// Tries the sources in turn: the element's text, its tooltip, the command's prompt, and at last
// the id as a decimal number, so a row still has something to show when a command has no text.
CString CMFCRibbonCustomizePropertyPage::LabelOf(UINT id) const {
  if (id == 0)
    return u"<分隔符>";
  if (CMFCRibbonBaseElement* element =
          m_pRibbonBar ? m_pRibbonBar->FindByID(id, FALSE, TRUE) : nullptr) {
    CString text = element->GetText();
    // A line break separates the label from the key tip, so "Save\nS" is listed as "Save".
    if (const int end = text.Find(u'\n'); end >= 0)
      text = text.Left(end);
    if (!text.IsEmpty())
      return text;
    if (*element->GetToolTipText())
      return element->GetToolTipText();
  }
  CString prompt = lumdex::featurepack::commandTip(id);
  return prompt.IsEmpty() ? CString(std::to_string(id).c_str()) : prompt;
}

void CMFCRibbonCustomizePropertyPage::FillCommands() {
  // m_shown mirrors the rows of the command list, and OnAdd turns a row number into an id through
  // it. Clearing it first leaves both empty when no category is chosen.
  m_shown.clear();
  auto* categories = static_cast<CComboBox*>(GetDlgItem(IDC_CATEGORY));
  const int chosen = categories ? categories->GetCurSel() : -1;
  if (chosen >= 0 && chosen < static_cast<int>(m_categories.size()))
    m_shown = m_categories[static_cast<std::size_t>(chosen)].second;
  if (auto* list = static_cast<CListBox*>(GetDlgItem(IDC_COMMANDS))) {
    list->ResetContent();
    for (UINT id : m_shown)
      list->AddString(LabelOf(id));
  }
}

void CMFCRibbonCustomizePropertyPage::FillQuickAccess() {
  if (auto* list = static_cast<CListBox*>(GetDlgItem(IDC_QUICK_ACCESS))) {
    list->ResetContent();
    for (UINT id : m_quickAccess)
      list->AddString(LabelOf(id));
  }
}

void CMFCRibbonCustomizePropertyPage::OnCategoryChanged() {
  FillCommands();
}

void CMFCRibbonCustomizePropertyPage::OnAdd() {
  auto* list = static_cast<CListBox*>(GetDlgItem(IDC_COMMANDS));
  const int chosen = list ? list->GetCurSel() : -1;
  if (chosen < 0 || chosen >= static_cast<int>(m_shown.size()))
    return;
  const UINT id = m_shown[static_cast<std::size_t>(chosen)];
  // A command already on the toolbar is not added twice; the page then stays unmodified.
  if (std::find(m_quickAccess.begin(), m_quickAccess.end(), id) != m_quickAccess.end())
    return;
  m_quickAccess.push_back(id);
  FillQuickAccess();
  SetModified();
}

void CMFCRibbonCustomizePropertyPage::OnRemove() {
  auto* list = static_cast<CListBox*>(GetDlgItem(IDC_QUICK_ACCESS));
  const int chosen = list ? list->GetCurSel() : -1;
  if (chosen < 0 || chosen >= static_cast<int>(m_quickAccess.size()))
    return;
  m_quickAccess.erase(m_quickAccess.begin() + chosen);
  FillQuickAccess();
  // Refilling the list drops its selection, so the row that moved into the gap is selected, or the
  // new last one. Removing row 2 of 3 leaves two rows and selects min(2, 1) = 1; removing the only
  // row gives -1, which selects nothing.
  if (list)
    list->SetCurSel(std::min(chosen, static_cast<int>(m_quickAccess.size()) - 1));
  SetModified();
}

// Hands the whole edited list to the ribbon in its displayed order, replacing the commands read in
// the constructor. Without a ribbon only the base class's work is done.
void CMFCRibbonCustomizePropertyPage::OnOK() {
  if (m_pRibbonBar) {
    CList<UINT, UINT> commands;
    for (UINT id : m_quickAccess)
      commands.AddTail(id);
    m_pRibbonBar->SetQuickAccessCommands(commands);
  }
  CPropertyPage::OnOK();
}
