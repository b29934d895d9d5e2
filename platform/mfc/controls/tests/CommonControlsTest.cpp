/*
 * Drives the list, tree, image-list and owner-drawn combo controls through their MFC wrappers,
 * checking both the values they return and the Qt widgets behind their windows. The fixture starts
 * the application, registers the control classes and makes a fresh parent for each test; that
 * order matters, since a control cannot be created before its class is known. Notifications from
 * the controls arrive in CRecorder::OnNotify, which stores them in `notes` and answers from flags
 * the test has set. A typical step clears `notes`, acts through the API or a simulated mouse or
 * key event, pumps the event loop, then counts or searches what was recorded.
 */
#include "platform/mfc/controls/AfxCmn.h"

#include "platform/mfc/tests/MfcTestApp.h"
#include "platform/user/WinUserHost.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "platform/user/widgets/testsupport/WidgetTestSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using lumdex::widgets::test::pump;
using lumdex::widgets::test::pumpUntil;
using mfctest::testApp;

// A parent that records the notifications of its controls and answers them.
class CRecorder : public CWnd {
public:
  // One notification flattened to the fields the tests look at. Fields that a code does not carry
  // keep their defaults, so `item` stays -1 when no row is known. The text is a copy because the
  // control's buffer need not outlive the call.
  struct Note {
    int code;
    int item;
    UINT newState;
    UINT oldState;
    std::u16string text;
    UINT action;
    HTREEITEM treeItem;
    WORD key;
  };
  // A visible popup without an owner, large enough to hold the biggest control made here (400 x
  // 300), so that rows are really laid out and can take clicks.
  BOOL Make() {
    return CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE, 0, 0, 480, 320, nullptr,
                    nullptr);
  }
  // Handles every notification itself and never calls the base class; the answer for the control
  // travels in `*result`, not in the return value.
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // NMHDR holds the code unsigned; the cast to int matches what `count` and the searches compare
    // with.
    Note note{static_cast<int>(header->code), -1, 0, 0, {}, 0, nullptr, 0};
    const int code = static_cast<int>(header->code);
    if (code == LVN_ITEMCHANGING || code == LVN_ITEMCHANGED || code == LVN_COLUMNCLICK) {
      const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
      // A header click names its column in `iSubItem`, so for LVN_COLUMNCLICK `item` is a column:
      // a click on the second header records 1.
      note.item = code == LVN_COLUMNCLICK ? change->iSubItem : change->iItem;
      note.newState = change->uNewState;
      note.oldState = change->uOldState;
    } else if (code == NM_CLICK || code == NM_DBLCLK || code == NM_RCLICK) {
      // Trees send NM_CLICK too, but with a plain NMHDR. Reading an NMITEMACTIVATE there would run
      // past the structure, so the sender's class is checked first.
      if (lumdex::user::className(header->hwndFrom) == u"SysListView32")
        note.item = reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem;
    } else if (code == LVN_ENDLABELEDITW) {
      const auto* info = reinterpret_cast<const NMLVDISPINFOW*>(lParam);
      note.item = info->item.iItem;
      // The text pointer is null when an edit is cancelled; the marker keeps that apart from a
      // label edited to nothing, and a string cannot be built from null.
      note.text = info->item.pszText ? info->item.pszText : u"<none>";
    } else if (code == LVN_KEYDOWN) {
      note.key = reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey;
    } else if (code == LVN_GETINFOTIPW) {
      // The tip names the row and the column; row 1 has none.
      auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(lParam);
      note.item = tip->iItem;
      note.action = tip->dwFlag;
      // For row 1 the buffer is left as the control passed it, yet the note is still recorded, so
      // a test can tell "asked and got nothing" from "not asked".
      if (tip->iItem != 1) {
        // A single character per number, so this works for rows and columns 0 to 9. Row 2, column
        // 1 gives 7 characters, 8 with the terminator.
        const std::u16string text = u"行 " + std::u16string(1, u'0' + tip->iItem) + u"\n列 " +
                                    std::u16string(1, u'0' + tip->iSubItem);
        // The count includes the terminator and is capped at the control's buffer size, so the
        // copy cannot write past it.
        std::copy_n(text.c_str(), std::min<std::size_t>(text.size() + 1, tip->cchTextMax),
                    tip->pszText);
      }
    } else if (code == TVN_KEYDOWN) {
      note.key = reinterpret_cast<const NMTVKEYDOWN*>(lParam)->wVKey;
    } else if (code == TVN_SELCHANGEDW || code == TVN_SELCHANGINGW || code == TVN_ITEMEXPANDINGW ||
               code == TVN_ITEMEXPANDEDW) {
      const auto* tree = reinterpret_cast<const NMTREEVIEWW*>(lParam);
      note.action = tree->action;
      // `itemNew` is the item being selected or expanded; the item losing the selection is not
      // recorded.
      note.treeItem = tree->itemNew.hItem;
    }
    // Stored before the answer is worked out, so refused changes are counted as well, and notes
    // caused by items that `onExpanding` inserts come after the one that led to them.
    notes.push_back(note);
    if (code == LVN_ITEMCHANGING)
      *result = refuseChanges ? 1 : 0;
    else if (code == LVN_ENDLABELEDITW)
      *result = acceptEdits ? 1 : 0;
    else if (code == TVN_SELCHANGINGW)
      *result = refuseChanges ? 1 : 0;
    else if (code == TVN_ITEMEXPANDINGW && onExpanding)
      *result = onExpanding(reinterpret_cast<const NMTREEVIEWW*>(lParam));
    else
      *result = 0;
    return TRUE;
  }
  // Counts since `notes` was last cleared; creating and filling a control may already have added
  // some.
  int count(int code) const {
    return static_cast<int>(std::count_if(notes.begin(), notes.end(),
                                          [code](const Note& n) { return n.code == code; }));
  }
  // In order of arrival. `back()` is only the expected note when nothing else was sent after it;
  // where that is uncertain the tests search by code.
  std::vector<Note> notes;
  // Read for both list item changes and tree selection changes, where a nonzero answer forbids the
  // change.
  bool refuseChanges = false;
  // The sense is the reverse of `refuseChanges`: for the end of a label edit a nonzero answer
  // accepts the new text.
  bool acceptEdits = true;
  // When empty, expansions are allowed. A function that captures a test's locals must be cleared
  // before they go, because the parent is destroyed later, in TearDown.
  std::function<LRESULT(const NMTREEVIEWW*)> onExpanding;
};

class CommonControls : public ::testing::Test {
protected:
  // A failed ASSERT here keeps the test body from running, so the tests can rely on a live parent
  // and registered classes.
  void SetUp() override {
    ASSERT_TRUE(testApp().StartForTest());
    AfxRegisterCommonControlClasses();
    ASSERT_TRUE(parent.Make());
  }
  // Runs after the test's local controls have gone out of scope. The pump gives Qt objects that
  // are deleted later a chance to go before the next test.
  void TearDown() override {
    parent.DestroyWindow();
    pump(5);
  }
  // The item view the list shows now.
  static QAbstractItemView* viewOf(HWND list) {
    // The list's widget is a stack with one page current, so a view fetched before a change of
    // view style may be the hidden one afterwards. Null means the widget is no stack or its page
    // is no item view.
    auto* stack = dynamic_cast<QStackedWidget*>(lumdex::widgets::widgetOf(list));
    return stack ? dynamic_cast<QAbstractItemView*>(stack->currentWidget()) : nullptr;
  }
  CRecorder parent;
};

using ImageLists = CommonControls;
using ListControls = CommonControls;
using TreeControls = CommonControls;
using OwnerDrawCombo = CommonControls;

// A bitmap strip of 4 x 4 images of one colour each; `bits`, when given, receives its pixels.
HBITMAP strip(const std::vector<COLORREF>& colours, std::uint32_t** bitsOut = nullptr) {
  // Two colours make a strip 8 pixels wide, which an image list with 4-pixel images cuts into two.
  const int width = 4 * static_cast<int>(colours.size());
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < width; ++x) {
      // Columns 0 to 3 take the first colour, 4 to 7 the second, and so on.
      const COLORREF c = colours[static_cast<std::size_t>(x / 4)];
      // COLORREF keeps red in its lowest byte while the 32-bit bitmap keeps blue there, so the
      // channels are swapped and alpha is set to opaque: RGB(0x12, 0x34, 0xFF) is stored as
      // 0xFF1234FF.
      pixels[static_cast<std::size_t>(y * width + x)] =
          0xFF000000u | GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
    }
  BITMAPINFO info{};
  // The negative height makes the rows run from top to bottom, so y * width + x finds a pixel. At
  // 32 bits a row has no padding, which lets the pixels be copied in one block.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  // The bitmap owns the memory `bits` points to, so a pointer handed out through `bitsOut` is good
  // only while the bitmap lives. The caller owns the bitmap; the tests attach it to a CBitmap.
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::memcpy(bits, pixels.data(), pixels.size() * 4);
  if (bitsOut)
    *bitsOut = static_cast<std::uint32_t*>(bits);
  return bitmap;
}

// Undoes the channel swap of `strip`. `width` is that of the whole bitmap, not of one image: in a
// strip 12 wide, (5, 1) is element 17 and lies in the second image.
COLORREF pixelOf(const std::uint32_t* bits, int width, int x, int y) {
  const std::uint32_t p = bits[y * width + x];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

TEST_F(ImageLists, ImagesKeepTheDepthAskedAndDrawWithTheirMask) {
  // At 16 bits a channel keeps its upper five bits: 0x12 is 00010010, which leaves 00010 and reads
  // back as 0x10. Full blue must still read as 0xFF, so the lost low bits are not simply filled
  // with zeros.
  const struct {
    UINT depth;
    int channel; // what 0x12 becomes
  } cases[] = {{ILC_COLOR16, 0x10}, {ILC_COLOR24, 0x12}, {ILC_COLOR32, 0x12}};
  for (const auto& row : cases) {
    CImageList list;
    // Starts with no images and grows by one, so adding the strip also makes the list enlarge
    // itself.
    ASSERT_TRUE(list.Create(4, 4, row.depth | ILC_MASK, 0, 1));
    CBitmap bitmap;
    bitmap.Attach(strip({RGB(0x12, 0x34, 0xFF), RGB(255, 0, 255)}));
    // Add answers the index of the first image it added, not how many there were.
    EXPECT_EQ(list.Add(&bitmap, RGB(255, 0, 255)), 0);
    EXPECT_EQ(list.GetImageCount(), 2) << "a strip of two images";
    const QImage first = lumdex::mfc::imageListImage(list, 0);
    EXPECT_EQ(qRed(first.pixel(1, 1)), row.channel) << row.depth;
    EXPECT_EQ(qBlue(first.pixel(1, 1)), 0xFF) << row.depth;
    EXPECT_EQ(qAlpha(lumdex::mfc::imageListImage(list, 1).pixel(1, 1)), 0)
        << "the mask colour is transparent";
  }
  // Drawn transparently on white: the masked image leaves the white.
  CImageList list;
  // The initial size of 1 only reserves room and adds no image: the strip's green image still
  // becomes index 0.
  ASSERT_TRUE(list.Create(4, 4, ILC_COLOR24 | ILC_MASK, 1, 1));
  CBitmap bitmap;
  bitmap.Attach(strip({RGB(0, 128, 0), RGB(255, 0, 255)}));
  list.Add(&bitmap, RGB(255, 0, 255));
  // Grows the list from two images to five and keeps the first two. Of the new ones only index 4
  // is given a picture before it is drawn.
  EXPECT_TRUE(list.SetImageCount(5));
  EXPECT_EQ(list.GetImageCount(), 5);
  CBitmap replacement;
  replacement.Attach(strip({RGB(0, 0, 200)}));
  EXPECT_TRUE(list.Replace(4, &replacement, nullptr));
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap target;
  std::uint32_t* bits = nullptr;
  // Three white tiles side by side, one for each draw below. `bits` lets the test read the result
  // straight from the bitmap's memory.
  target.Attach(strip({RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)}, &bits));
  CBitmap* old = dc.SelectObject(&target);
  EXPECT_TRUE(list.Draw(&dc, 0, CPoint(0, 0), ILD_TRANSPARENT));
  EXPECT_TRUE(list.Draw(&dc, 1, CPoint(4, 0), ILD_TRANSPARENT));
  EXPECT_TRUE(list.Draw(&dc, 4, CPoint(8, 0), ILD_TRANSPARENT));
  // x = 1, 5 and 9 fall inside the first, second and third tile, away from their edges.
  EXPECT_EQ(pixelOf(bits, 12, 1, 1), RGB(0, 128, 0));
  EXPECT_EQ(pixelOf(bits, 12, 5, 1), RGB(255, 255, 255));
  EXPECT_EQ(pixelOf(bits, 12, 9, 1), RGB(0, 0, 200));
  // With a background colour the masked pixels take it.
  list.SetBkColor(RGB(10, 20, 30));
  // ILD_NORMAL paints the background colour where the mask is set, over the same tile that
  // ILD_TRANSPARENT had left white.
  EXPECT_TRUE(list.Draw(&dc, 1, CPoint(4, 0), ILD_NORMAL));
  EXPECT_EQ(pixelOf(bits, 12, 5, 1), RGB(10, 20, 30));
  // The bitmap is taken out of the device context before either is destroyed, since a selected
  // bitmap cannot be deleted.
  dc.SelectObject(old);
  // An image taken out as an icon goes into another list as it was.
  HICON icon = list.ExtractIcon(4);
  ASSERT_NE(icon, nullptr);
  CImageList other;
  ASSERT_TRUE(other.Create(4, 4, ILC_COLOR32, 1, 1));
  EXPECT_EQ(other.Add(icon), 0);
  // qRgb sets alpha to 255, so this comparison checks that the image is opaque as well as its
  // colour, after moving from a 24-bit to a 32-bit list.
  EXPECT_EQ(lumdex::mfc::imageListImage(other, 0).pixel(2, 2), qRgb(0, 0, 200));
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DestroyIcon(icon)) << "freed once";
  EXPECT_EQ(list.ExtractIcon(9), nullptr);
  // Bad indexes and handles fail without harm.
  EXPECT_FALSE(list.Draw(&dc, 9, CPoint(0, 0), ILD_NORMAL));
  EXPECT_FALSE(list.Replace(-1, &replacement, nullptr));
  // Detach gives up ownership, so the wrapper's destructor does not destroy the handle a second
  // time. From here `gone` is a stale handle, which the functions must recognise.
  HIMAGELIST gone = list.Detach();
  ImageList_Destroy(gone);
  EXPECT_EQ(ImageList_Add(gone, replacement, nullptr), -1);
  EXPECT_EQ(ImageList_GetImageCount(gone), 0);
  EXPECT_EQ(ImageList_Create(0, 4, ILC_COLOR24, 1, 1), nullptr);
}

TEST_F(ListControls, ReportItemsTextsDataAndBadIndexes) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 400, 200), &parent, 7));
  EXPECT_EQ(list.InsertColumn(0, u"名称", LVCFMT_LEFT, 120), 0);
  EXPECT_EQ(list.InsertColumn(1, u"大小", LVCFMT_RIGHT, 80), 1);
  EXPECT_EQ(list.InsertItem(0, u"a.dwg"), 0);
  EXPECT_EQ(list.InsertItem(1, u"b.dwg"), 1);
  EXPECT_EQ(list.InsertItem(0, u"c.dwg"), 0) << "an insert before the first";
  EXPECT_EQ(list.InsertItem(99, u"d.dwg"), 3) << "an index past the end appends";
  // The rows now read c, a, b, d, so row 1 is a.dwg, which was inserted first.
  EXPECT_TRUE(list.SetItemText(1, 1, u"12K"));
  EXPECT_EQ(list.GetItemText(1, 0), CString(u"a.dwg"));
  EXPECT_EQ(list.GetItemText(1, 1), CString(u"12K"));
  // The upper half is not zero, so storing the value in 32 bits anywhere on the way would be
  // noticed.
  const DWORD_PTR big = static_cast<DWORD_PTR>(0xFEDCBA9876543210ull);
  EXPECT_TRUE(list.SetItemData(2, big));
  EXPECT_EQ(list.GetItemData(2), big) << "item data is pointer-sized";
  // Longer than a 260-character path buffer, so a read that stops at such a size would cut it.
  const CString longText(u'字', 300);
  EXPECT_TRUE(list.SetItemText(3, 0, longText));
  EXPECT_EQ(list.GetItemText(3, 0), longText) << "a long text is read whole";
  EXPECT_TRUE(list.DeleteItem(0));
  EXPECT_EQ(list.GetItemCount(), 3);
  EXPECT_EQ(list.GetItemText(0, 0), CString(u"a.dwg"));
  // Bad indexes and null structures answer failure.
  EXPECT_EQ(list.GetItemText(99, 0), CString());
  EXPECT_FALSE(list.SetItemText(-1, 0, u"x"));
  EXPECT_FALSE(list.DeleteItem(7));
  // Messages are sent directly with a null structure. Setting an item reports failure as 0 but
  // inserting reports it as -1, because 0 is a valid new index.
  EXPECT_EQ(list.SendMessage(LVM_SETITEMW, 0, 0), 0);
  EXPECT_EQ(list.SendMessage(LVM_INSERTITEMW, 0, 0), -1);
  EXPECT_EQ(list.GetItemData(42), 0u);
  EXPECT_TRUE(list.DeleteAllItems());
  EXPECT_EQ(list.GetItemCount(), 0);
  // The window goes while its wrapper still exists; the parent outlives both and is destroyed in
  // TearDown.
  list.DestroyWindow();
}

// With LVS_EX_INFOTIP a row's tip is the text its parent writes for LVN_GETINFOTIPW (the row and
// the column the mouse is on); an empty answer shows none, and without the style none is asked.
TEST_F(ListControls, InfoTipsComeFromTheParent) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 400, 200), &parent, 7));
  list.InsertColumn(0, u"名称", LVCFMT_LEFT, 120);
  list.InsertColumn(1, u"错误信息", LVCFMT_LEFT, 200);
  for (int row = 0; row < 3; ++row)
    list.InsertItem(row, u"a.dwg");
  QAbstractItemView* view = viewOf(list.m_hWnd);
  ASSERT_NE(view, nullptr);
  // Asks the model for the tooltip as a hovering mouse would make the view do, without depending
  // on mouse timing. Once the style is on, each call sends the parent one request.
  const auto tip = [&](int row, int column) {
    return view->model()->data(view->model()->index(row, column), Qt::ToolTipRole);
  };
  EXPECT_TRUE(tip(0, 0).isNull());
  EXPECT_EQ(parent.count(LVN_GETINFOTIPW), 0);
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_INFOTIP);
  EXPECT_EQ(tip(2, 1).toString(), QStringLiteral("行 2\n列 1"));
  EXPECT_EQ(tip(0, 0).toString(), QStringLiteral("行 0\n列 0"));
  EXPECT_TRUE(tip(1, 0).isNull());
  // One request for each of the three tips read since the style was set, including row 1, whose
  // answer was empty.
  ASSERT_EQ(parent.count(LVN_GETINFOTIPW), 3);
  EXPECT_EQ(parent.notes.back().item, 1);
  EXPECT_EQ(parent.notes.back().action, LVGIT_UNFOLDED);
  list.DestroyWindow();
}

TEST_F(ListControls, SelectionNotifiesAndARefusalKeepsTheState) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 400, 200), &parent, 7));
  list.InsertColumn(0, u"名称", LVCFMT_LEFT, 200);
  for (const char16_t* name : {u"a", u"b", u"c"})
    list.InsertItem(list.GetItemCount(), name);
  parent.notes.clear();
  // Both states change in one call, so they come as one changing and one changed note; a mouse
  // click reports them separately.
  EXPECT_TRUE(list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
  ASSERT_EQ(parent.count(LVN_ITEMCHANGING), 1);
  ASSERT_EQ(parent.count(LVN_ITEMCHANGED), 1);
  EXPECT_EQ(parent.notes.back().item, 1);
  EXPECT_EQ(parent.notes.back().newState, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
  EXPECT_EQ(list.GetSelectedCount(), 1u);
  // Setting the state from code adds to the selection and leaves row 1 selected, unlike a plain
  // click.
  list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  std::vector<int> selected;
  for (POSITION position = list.GetFirstSelectedItemPosition(); position;)
    selected.push_back(list.GetNextSelectedItem(position));
  EXPECT_EQ(selected, (std::vector<int>{1, 2}));
  // The parent refuses: the item keeps its state.
  parent.refuseChanges = true;
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(list.GetItemState(0, LVIS_SELECTED), 0u);
  parent.refuseChanges = false;
  // A click selects the row under the mouse and reports it.
  QAbstractItemView* view = viewOf(list.m_hWnd);
  ASSERT_NE(view, nullptr);
  parent.notes.clear();
  // Item rectangles are in viewport coordinates, so the click is sent to the viewport and not to
  // the view itself.
  const QRect row = view->visualRect(view->model()->index(0, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  pump(5);
  // A click without a modifier replaces the selection: rows 1 and 2 are dropped and only row 0
  // stays.
  EXPECT_EQ(list.GetSelectedCount(), 1u);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
  EXPECT_EQ(list.GetSelectionMark(), 0);
  ASSERT_GE(parent.count(NM_CLICK), 1);
  // Searched by code, since the click also produces state changes and their place relative to
  // NM_CLICK is not what is checked here.
  const auto click = std::find_if(parent.notes.begin(), parent.notes.end(),
                                  [](const CRecorder::Note& n) { return n.code == NM_CLICK; });
  EXPECT_EQ(click->item, 0);
  // Keys reach the parent before the list moves.
  QTest::keyClick(view, Qt::Key_Return);
  ASSERT_GE(parent.count(LVN_KEYDOWN), 1);
  EXPECT_EQ(parent.notes.back().key, VK_RETURN);
  list.DestroyWindow();
}

// The rows the list's change notes of one code name, in order.
std::vector<int> changedRows(const CRecorder& parent, int code) {
  // A row notified twice appears twice, which lets a test check how many notes a row got as well
  // as which rows got them.
  std::vector<int> rows;
  for (const CRecorder::Note& note : parent.notes)
    if (note.code == code)
      rows.push_back(note.item);
  return rows;
}

TEST_F(ListControls, OnlyRowsWhoseStateChangesAreNotified) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 400, 200), &parent, 7));
  list.InsertColumn(0, u"名称", LVCFMT_LEFT, 200);
  for (const char16_t* name : {u"a", u"b", u"c", u"d"})
    list.InsertItem(list.GetItemCount(), name);
  ASSERT_TRUE(list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
  ASSERT_TRUE(list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED));

  // States set to what they are already: no note at all.
  parent.notes.clear();
  // The four calls cover setting bits already set and clearing bits already clear. They succeed,
  // but since no bit differs the parent must not be asked or told.
  EXPECT_TRUE(list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
  EXPECT_TRUE(list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED));
  EXPECT_TRUE(list.SetItemState(0, 0, LVIS_SELECTED));
  EXPECT_TRUE(list.SetItemState(3, 0, LVIS_SELECTED | LVIS_FOCUSED));
  EXPECT_EQ(parent.count(LVN_ITEMCHANGING), 0);
  EXPECT_EQ(parent.count(LVN_ITEMCHANGED), 0);

  // A click on the last row: the two rows that lose their selection and the clicked one change,
  // the first row does not. Focus and selection are notified apart, as Windows does.
  QAbstractItemView* view = viewOf(list.m_hWnd);
  ASSERT_NE(view, nullptr);
  const QRect row = view->visualRect(view->model()->index(3, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  pump(5);
  EXPECT_EQ(list.GetSelectedCount(), 1u);
  std::vector<int> changing = changedRows(parent, LVN_ITEMCHANGING);
  std::vector<int> changed = changedRows(parent, LVN_ITEMCHANGED);
  std::sort(changing.begin(), changing.end());
  std::sort(changed.begin(), changed.end());
  // Row 1 loses selection and focus, which makes two notes; row 2 loses only its selection, one
  // note; row 3 gains both, two notes. Sorting first leaves the order of the rows open.
  EXPECT_EQ(changing, (std::vector<int>{1, 1, 2, 3, 3}));
  EXPECT_EQ(changed, (std::vector<int>{1, 1, 2, 3, 3}));
  // The counts alone would accept a note that changes nothing, so each one must also carry
  // different old and new states.
  for (const CRecorder::Note& note : parent.notes)
    if (note.code == LVN_ITEMCHANGED)
      EXPECT_NE(note.newState, note.oldState) << note.item;

  // The same click again changes nothing and notifies nothing.
  parent.notes.clear();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  pump(5);
  EXPECT_EQ(parent.count(LVN_ITEMCHANGING), 0);
  EXPECT_EQ(parent.count(LVN_ITEMCHANGED), 0);
  EXPECT_GE(parent.count(NM_CLICK), 1);
  list.DestroyWindow();
}

TEST_F(ListControls, IconViewClicksSelectWithReportColumns) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_ICON, CRect(0, 0, 400, 200), &parent, 7));
  // An icon view shows only the first column. The other three must not keep a click on an item
  // from selecting its row.
  for (int column = 0; column < 4; ++column)
    list.InsertColumn(column, u"c", LVCFMT_LEFT, 80);
  for (const char16_t* name : {u"a", u"b", u"c"})
    list.InsertItem(list.GetItemCount(), name);
  QAbstractItemView* view = viewOf(list.m_hWnd);
  ASSERT_NE(view, nullptr);
  // The first click selects row 0 alone; the second holds Ctrl so that row 2 is added to it.
  for (int row : {0, 2}) {
    const QRect item = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton,
                      row == 0 ? Qt::NoModifier : Qt::ControlModifier, item.center());
    pump(5);
  }
  EXPECT_EQ(list.GetSelectedCount(), 2u);
  EXPECT_EQ(list.GetItemState(2, LVIS_SELECTED), UINT(LVIS_SELECTED));
  list.DestroyWindow();
}

// Answers 1 or 0 and never a negative number, so "less" and "equal" look the same. The sort may
// move items only on an answer above zero.
int CALLBACK greaterByData(LPARAM a, LPARAM b, LPARAM) {
  return a > b ? 1 : 0;
}
int CALLBACK alwaysEqual(LPARAM, LPARAM, LPARAM) {
  return 0;
}
// Integer division puts 301, 302 and 305 in one group, so items with different data compare equal
// and their order shows whether the sort is stable.
int CALLBACK byHundreds(LPARAM a, LPARAM b, LPARAM) {
  return a / 100 > b / 100 ? 1 : 0;
}

TEST_F(ListControls, SortItemsIsAStableMergeOnAnswersAboveZero) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent, 7));
  list.InsertColumn(0, u"值", LVCFMT_LEFT, 100);
  const std::vector<LPARAM> data{305, 101, 302, 100, 301, 205, 103, 200};
  for (std::size_t i = 0; i < data.size(); ++i) {
    CString text;
    text.Format(u"%d", static_cast<int>(data[i]));
    // Text and data carry the same number, so a text left behind by its item would be noticed.
    list.InsertItem(LVIF_TEXT | LVIF_PARAM, static_cast<int>(i), text, 0, 0, 0, data[i]);
  }
  // Row 2 holds 302; after the sorts the selected row is looked up again and must still hold it.
  list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  const auto order = [&] {
    std::vector<LPARAM> result;
    for (int i = 0; i < list.GetItemCount(); ++i)
      result.push_back(static_cast<LPARAM>(list.GetItemData(i)));
    return result;
  };
  list.SortItems(alwaysEqual, 0);
  EXPECT_EQ(order(), data) << "answers of 0 keep the order";
  // Within each hundred the starting order remains: 101, 100, 103, then 205, 200, then 305, 302,
  // 301.
  list.SortItems(byHundreds, 0);
  EXPECT_EQ(order(), (std::vector<LPARAM>{101, 100, 103, 205, 200, 305, 302, 301}))
      << "items that compare equal keep their order";
  list.SortItems(greaterByData, 0);
  EXPECT_EQ(order(), (std::vector<LPARAM>{100, 101, 103, 200, 205, 301, 302, 305}));
  EXPECT_EQ(list.GetItemText(0, 0), CString(u"100")) << "texts travel with their items";
  EXPECT_EQ(list.GetItemData(static_cast<int>(list.GetNextItem(-1, LVNI_SELECTED))), 302u)
      << "the selection travels with its item";
  // With no comparison function the call must leave all eight items in the list.
  list.SortItems(nullptr, 0);
  EXPECT_EQ(list.GetItemCount(), 8);
  list.DestroyWindow();
}

TEST_F(ListControls, HitTestsAndRectanglesAgreeInBothViews) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 400, 300), &parent, 7));
  list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES);
  EXPECT_EQ(list.GetExtendedStyle(),
            LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES);
  for (int column = 0; column < 3; ++column)
    list.InsertColumn(column, u"列", LVCFMT_LEFT, 90);
  CImageList images;
  ASSERT_TRUE(images.Create(32, 24, ILC_COLOR24, 0, 1));
  // Makes three blank images, enough for the indexes i % 3 used below; their size matters here,
  // not their content.
  images.SetImageCount(3);
  list.SetImageList(&images, LVSIL_NORMAL);
  // The list works with the caller's own image list, not a copy. `images` is destroyed before
  // `list` at the end of the scope, so the window is destroyed explicitly before that.
  EXPECT_EQ(list.GetImageList(LVSIL_NORMAL)->GetSafeHandle(), images.GetSafeHandle());
  for (int i = 0; i < 7; ++i)
    list.InsertItem(i, u"图纸", i % 3);
  pump(5);
  CRect cell;
  ASSERT_TRUE(list.GetSubItemRect(2, 1, LVIR_LABEL, cell));
  EXPECT_EQ(cell.Width(), 90);
  LVHITTESTINFO hit{};
  hit.pt = cell.CenterPoint();
  // The row is the return value; the column comes back in the structure.
  EXPECT_EQ(list.SubItemHitTest(&hit), 2);
  EXPECT_EQ(hit.iSubItem, 1);
  EXPECT_NE(hit.flags & LVHT_ONITEM, 0u);
  CRect whole;
  ASSERT_TRUE(list.GetSubItemRect(2, 0, LVIR_BOUNDS, whole));
  // For column 0, LVIR_BOUNDS means the whole row: three columns of 90 make 270.
  EXPECT_GE(whole.Width(), 270) << "the item's bounds take every column";
  // The last pixel line of a list 300 high lies below its seven rows, so no item is there.
  EXPECT_EQ(list.HitTest(CPoint(5, 299)), -1);
  EXPECT_FALSE(list.GetSubItemRect(2, 9, LVIR_LABEL, cell));
  // The icon view places the items on a grid of equal tiles.
  list.ModifyStyle(LVS_TYPEMASK, LVS_ICON);
  pump(5);
  CRect first;
  CRect second;
  ASSERT_TRUE(list.GetItemRect(0, &first, LVIR_BOUNDS));
  ASSERT_TRUE(list.GetItemRect(1, &second, LVIR_BOUNDS));
  EXPECT_EQ(first.Size(), second.Size());
  // The tiles touch: the second begins exactly one tile width to the right of the first.
  EXPECT_EQ(second.left - first.left, first.Width());
  EXPECT_EQ(second.top, first.top);
  CRect icon;
  ASSERT_TRUE(list.GetItemRect(1, &icon, LVIR_ICON));
  EXPECT_EQ(icon.Size(), CSize(32, 24));
  EXPECT_EQ(list.HitTest(icon.CenterPoint()), 1);
  list.DestroyWindow();
}

TEST_F(ListControls, ColumnClicksAndLabelEditsReachTheParent) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 400, 200), &parent, 7));
  list.InsertColumn(0, u"名称", LVCFMT_LEFT, 100);
  list.InsertColumn(1, u"大小", LVCFMT_LEFT, 100);
  list.InsertItem(0, u"0.2500");
  // Only the report view is a QTreeView; the cast is needed to reach its header.
  auto* view = dynamic_cast<QTreeView*>(viewOf(list.m_hWnd));
  ASSERT_NE(view, nullptr);
  parent.notes.clear();
  // Ten pixels into the second column, well away from the border where a press would start
  // resizing.
  QTest::mouseClick(view->header()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(view->header()->sectionPosition(1) + 10, 5));
  ASSERT_EQ(parent.count(LVN_COLUMNCLICK), 1);
  EXPECT_EQ(parent.notes.back().item, 1);
  // An accepted edit changes the text; a refused one leaves it.
  list.ModifyStyle(0, LVS_EDITLABELS);
  // Opens a QLineEdit inside the view. Return commits it, and the parent's answer then decides
  // whether the item takes the text.
  list.EditLabel(0);
  pump(5);
  auto* editor = view->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText(u"0.5"_qs);
  QTest::keyClick(editor, Qt::Key_Return);
  pump(5);
  ASSERT_EQ(parent.count(LVN_ENDLABELEDITW), 1);
  EXPECT_EQ(std::find_if(parent.notes.begin(), parent.notes.end(),
                         [](const auto& n) { return n.code == LVN_ENDLABELEDITW; })
                ->text,
            u"0.5");
  EXPECT_EQ(parent.count(LVN_KEYDOWN), 0) << "the editor's keys are its own";
  EXPECT_EQ(list.GetItemText(0, 0), CString(u"0.5"));
  parent.acceptEdits = false;
  list.EditLabel(0);
  pump(5);
  // Looked up again, because the second edit need not reuse the first editor, which may have been
  // deleted.
  editor = view->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText(u"9"_qs);
  QTest::keyClick(editor, Qt::Key_Return);
  pump(5);
  EXPECT_EQ(list.GetItemText(0, 0), CString(u"0.5"));
  list.DestroyWindow();
}

// Owner-drawn rows: the parent paints each row in its colour through the device context.
class COwnerList : public CListCtrl {
public:
  // The request to draw is sent to the parent, and MFC hands it back to the control, which is why
  // the list paints its own rows here.
  void DrawItem(LPDRAWITEMSTRUCT draw) override {
    ++drawn;
    const COLORREF colour = draw->itemID == 0 ? RGB(200, 30, 30) : RGB(30, 30, 200);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(draw->hDC, &draw->rcItem, brush);
    DeleteObject(brush);
    lastRect = draw->rcItem;
  }
  int drawn = 0;
  CRect lastRect;
};

TEST_F(ListControls, OwnerDrawnRowsShowTheColoursDrawItemChose) {
  COwnerList list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, CRect(0, 0, 300, 200),
                          &parent, 321));
  list.InsertColumn(0, u"状态", LVCFMT_LEFT, 150);
  list.InsertColumn(1, u"层名称", LVCFMT_LEFT, 150);
  list.InsertItem(0, u"");
  list.InsertItem(1, u"");
  // Grabbing paints the widget at once, which calls DrawItem for the visible rows, so no pump is
  // needed before the counter is read.
  const QImage picture = lumdex::widgets::widgetOf(list.m_hWnd)->grab().toImage();
  EXPECT_GE(list.drawn, 2);
  CRect first;
  CRect second;
  ASSERT_TRUE(list.GetSubItemRect(0, 0, LVIR_BOUNDS, first));
  ASSERT_TRUE(list.GetSubItemRect(1, 0, LVIR_BOUNDS, second));
  // The item rectangles count from the list's top left corner, header included, so they can be
  // used directly as positions in the picture.
  const QColor top = picture.pixelColor(first.CenterPoint().x, first.CenterPoint().y);
  const QColor below = picture.pixelColor(second.CenterPoint().x, second.CenterPoint().y);
  EXPECT_EQ(top, QColor(200, 30, 30));
  EXPECT_EQ(below, QColor(30, 30, 200));
  list.DestroyWindow();
}

TEST_F(ListControls, AWorkersCellsArriveInOrderThroughSentMessages) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent, 7));
  list.InsertColumn(0, u"名称", LVCFMT_LEFT, 100);
  list.InsertColumn(1, u"状态", LVCFMT_LEFT, 100);
  for (int i = 0; i < 10; ++i)
    list.InsertItem(i, u"x");
  std::atomic<bool> done{false};
  HWND window = list.m_hWnd;
  // The worker gets only the window handle and wraps it itself. Each call sends a message that
  // waits for the thread owning the window.
  std::thread worker([window, &done] {
    CListCtrl alias;
    alias.m_hWnd = window;
    for (int i = 0; i < 1000; ++i) {
      CString text;
      text.Format(u"%d", i);
      alias.SetItemText(i % 10, 1, text);
      // Each cell reads back what was written, so none is lost or reordered.
      if (alias.GetItemText(i % 10, 1) != text)
        break;
    }
    // Clears the handle before the wrapper's destructor runs, which would otherwise destroy a
    // window that belongs to the other list.
    alias.m_hWnd = nullptr;
    done = true;
  });
  // The main thread must handle messages while it waits. Joining first would block both threads,
  // as the worker's sent messages would never be answered.
  EXPECT_TRUE(pumpUntil([&] { return done.load(); }, 20000));
  worker.join();
  for (int row = 0; row < 10; ++row) {
    CString expected;
    // Row r was last written with 990 + r, so row 3 ends with 993 after 100 writes to each row.
    expected.Format(u"%d", 990 + row);
    EXPECT_EQ(list.GetItemText(row, 1), expected);
  }
  list.DestroyWindow();
}

TEST_F(ListControls, AListViewIsAViewOverTheListWindow) {
  // Made through its runtime class, as a document template would do. An MFC view deletes itself
  // when its window is destroyed, so the pointer has no delete and is dead after DestroyWindow.
  auto* view = dynamic_cast<CListView*>(RUNTIME_CLASS(CListView)->CreateObject());
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | LVS_REPORT,
                           CRect(0, 0, 300, 200), &parent, AFX_IDW_PANE_FIRST));
  CListCtrl& list = view->GetListCtrl();
  EXPECT_EQ(list.m_hWnd, view->m_hWnd);
  list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  list.InsertColumn(0, u"文件", LVCFMT_LEFT, 100);
  list.InsertItem(0, u"a.dwg");
  EXPECT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(lumdex::user::className(view->m_hWnd), u"SysListView32");
  view->DestroyWindow();
}

TEST_F(TreeControls, RelativesOfNoItemOrADeletedOneAreNone) {
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_VISIBLE, CRect(0, 0, 200, 300), &parent, 2));
  HTREEITEM first = tree.InsertItem(u"甲");
  HTREEITEM middle = tree.InsertItem(u"乙");
  HTREEITEM last = tree.InsertItem(u"丙");
  HTREEITEM child = tree.InsertItem(u"丁", middle);
  EXPECT_EQ(tree.GetNextSiblingItem(first), middle);
  EXPECT_EQ(tree.GetPrevSiblingItem(last), middle);
  EXPECT_EQ(tree.GetPrevSiblingItem(first), nullptr);
  EXPECT_EQ(tree.GetNextSiblingItem(last), nullptr);
  // Takes the child along, so both `middle` and `child` are stale handles from here on.
  ASSERT_TRUE(tree.DeleteItem(middle));
  EXPECT_EQ(tree.GetNextSiblingItem(first), last);
  for (HTREEITEM item : {HTREEITEM(nullptr), middle, child}) {
    SCOPED_TRACE(item == nullptr ? "no item" : item == middle ? "deleted" : "deleted child");
    EXPECT_EQ(tree.GetNextSiblingItem(item), nullptr);
    EXPECT_EQ(tree.GetPrevSiblingItem(item), nullptr);
    EXPECT_EQ(tree.GetParentItem(item), nullptr);
    // Null is left out because for GetChildItem it means the root, whose answer is the first
    // top-level item and not none.
    if (item)
      EXPECT_EQ(tree.GetChildItem(item), nullptr);
  }
  tree.DestroyWindow();
}

TEST_F(TreeControls, ItemsFamilySelectionAndExpansionOnDemand) {
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                          CRect(0, 0, 200, 300), &parent, 2));
  // The tree is built as "/" with a child and a grandchild, beside "home" at the top level.
  HTREEITEM top = tree.InsertItem(u"/");
  HTREEITEM home = tree.InsertItem(u"home", 1, 2);
  HTREEITEM drawings = tree.InsertItem(u"图纸", top);
  HTREEITEM old = tree.InsertItem(u"旧", drawings);
  EXPECT_EQ(tree.GetCount(), 4u);
  EXPECT_EQ(tree.GetRootItem(), top);
  EXPECT_EQ(tree.GetNextSiblingItem(top), home);
  EXPECT_EQ(tree.GetChildItem(top), drawings);
  EXPECT_EQ(tree.GetParentItem(old), drawings);
  EXPECT_EQ(tree.GetParentItem(top), nullptr);
  EXPECT_EQ(tree.GetItemText(old), CString(u"旧"));
  EXPECT_TRUE(tree.SetItemData(old, 0xABCDEF0123ull));
  EXPECT_EQ(tree.GetItemData(old), 0xABCDEF0123ull);
  // One selection change, one notification.
  parent.notes.clear();
  EXPECT_TRUE(tree.SelectItem(old));
  EXPECT_EQ(parent.count(TVN_SELCHANGEDW), 1);
  EXPECT_EQ(tree.GetSelectedItem(), old);
  EXPECT_TRUE(tree.SelectItem(old));
  EXPECT_EQ(parent.count(TVN_SELCHANGEDW), 1) << "selecting the selected item changes nothing";
  parent.refuseChanges = true;
  // A refused change makes SelectItem fail, while selecting the item already selected succeeds
  // without asking.
  EXPECT_FALSE(tree.SelectItem(home));
  EXPECT_EQ(tree.GetSelectedItem(), old);
  parent.refuseChanges = false;
  // An item with a button fills its children when it first opens.
  TVINSERTSTRUCT lazy{};
  lazy.hParent = TVI_ROOT;
  lazy.hInsertAfter = TVI_LAST;
  lazy.item.mask = TVIF_TEXT | TVIF_CHILDREN;
  lazy.item.pszText = const_cast<LPWSTR>(u"懒");
  // Claims children that do not exist yet, so the item gets a button and the parent can supply
  // them when it opens.
  lazy.item.cChildren = 1;
  HTREEITEM folder = tree.InsertItem(&lazy);
  int fills = 0;
  int present = 1;
  // Captures locals by reference, so it is cleared before the test ends. The children are inserted
  // while the expansion is still under way and are there when Expand returns.
  parent.onExpanding = [&](const NMTREEVIEWW* expanding) -> LRESULT {
    // Collapsing sends the same notification with another action; without this check it would add
    // children too.
    if (expanding->action == TVE_EXPAND) {
      ++fills;
      for (int i = 0; i < present; ++i)
        tree.InsertItem(u"子", expanding->itemNew.hItem);
    }
    return 0;
  };
  EXPECT_TRUE(tree.Expand(folder, TVE_EXPAND));
  EXPECT_EQ(fills, 1);
  EXPECT_NE(tree.GetChildItem(folder), nullptr);
  EXPECT_NE(tree.GetItemState(folder, TVIS_EXPANDED), 0u);
  EXPECT_TRUE(tree.Expand(folder, TVE_COLLAPSE));
  EXPECT_TRUE(tree.Expand(folder, TVE_EXPAND));
  EXPECT_EQ(fills, 1) << "an item expanded once is not asked again";
  // A collapse with reset drops the children; the next expansion reads them anew.
  present = 2;
  // The reset also forgets that the item was ever expanded, so the next expansion asks the parent
  // again and gets two children.
  EXPECT_TRUE(tree.Expand(folder, TVE_COLLAPSE | TVE_COLLAPSERESET));
  EXPECT_EQ(tree.GetChildItem(folder), nullptr);
  EXPECT_TRUE(tree.Expand(folder, TVE_EXPAND));
  EXPECT_EQ(fills, 2);
  HTREEITEM child = tree.GetChildItem(folder);
  ASSERT_NE(child, nullptr);
  EXPECT_NE(tree.GetNextSiblingItem(child), nullptr) << "the folder made meanwhile shows";
  EXPECT_FALSE(tree.Expand(old, TVE_COLLAPSE)) << "an item without children cannot collapse";
  // A click selects by mouse; a key reaches the parent.
  auto* view = dynamic_cast<QTreeView*>(lumdex::widgets::widgetOf(tree.m_hWnd));
  ASSERT_NE(view, nullptr);
  parent.notes.clear();
  // Row 1 at the top level is "home", whose selection was refused earlier.
  const QRect row = view->visualRect(view->model()->index(1, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  pump(5);
  EXPECT_EQ(tree.GetSelectedItem(), home);
  ASSERT_EQ(parent.count(TVN_SELCHANGEDW), 1);
  const auto changed = std::find_if(parent.notes.begin(), parent.notes.end(),
                                    [](const auto& n) { return n.code == TVN_SELCHANGEDW; });
  EXPECT_EQ(changed->action, TVC_BYMOUSE);
  QTest::keyClick(view, Qt::Key_Delete);
  pump(5);
  ASSERT_GE(parent.count(TVN_KEYDOWN), 1);
  EXPECT_EQ(parent.notes.back().key, VK_DELETE);
  // Deleting removes the item and its children; bad handles fail.
  EXPECT_TRUE(tree.DeleteItem(top));
  EXPECT_EQ(tree.GetItemText(old), CString());
  EXPECT_FALSE(tree.DeleteItem(old));
  // Null stands for the root; with "/" and its descendants gone, "home" is the first top-level
  // item.
  EXPECT_EQ(tree.GetChildItem(nullptr), home);
  EXPECT_TRUE(tree.DeleteAllItems());
  EXPECT_EQ(tree.GetCount(), 0u);
  parent.onExpanding = nullptr;
  tree.DestroyWindow();
}

// An owner-drawn combo: entries 20 pixels high with a 13 x 13 swatch of their colour.
class CSwatchCombo : public CComboBox {
public:
  void MeasureItem(LPMEASUREITEMSTRUCT measure) override { measure->itemHeight = 20; }
  void DrawItem(LPDRAWITEMSTRUCT draw) override {
    states.push_back(draw->itemState);
    // The edit part can be drawn with no entry chosen, in which case the index is -1 and there is
    // no colour to show. The state is recorded even then.
    if (static_cast<int>(draw->itemID) < 0)
      return;
    const COLORREF colour = static_cast<COLORREF>(draw->itemData);
    const int top = draw->rcItem.top + (draw->rcItem.bottom - draw->rcItem.top - 13) / 2;
    RECT swatch{draw->rcItem.left + 2, top, draw->rcItem.left + 15, top + 13};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(draw->hDC, &swatch, brush);
    DeleteObject(brush);
  }
  std::vector<UINT> states;
};

TEST_F(OwnerDrawCombo, EntriesAreMeasuredAndPaintedByTheOwner) {
  CSwatchCombo combo;
  ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS,
                           CRect(10, 10, 210, 200), &parent, 1223));
  // CBS_HASSTRINGS keeps the text in the combo itself, which leaves the item data free to hold the
  // colour that DrawItem reads.
  combo.SetItemData(combo.AddString(u"Red"), RGB(255, 0, 0));
  combo.SetItemData(combo.AddString(u"Blue"), RGB(0, 0, 255));
  combo.SetCurSel(1);
  auto* box = dynamic_cast<QComboBox*>(lumdex::widgets::widgetOf(combo.m_hWnd));
  ASSERT_NE(box, nullptr);
  // The edit part shows the current entry.
  const QImage field = box->grab().toImage();
  bool blue = false;
  // Any blue pixel in the first 30 columns will do, since the frame around the edit part shifts
  // the swatch by an amount the test does not fix.
  for (int y = 0; y < field.height(); ++y)
    for (int x = 0; x < 30 && x < field.width(); ++x)
      blue |= field.pixelColor(x, y) == QColor(0, 0, 255);
  EXPECT_TRUE(blue) << "the edit part paints the chosen entry";
  EXPECT_TRUE(std::any_of(combo.states.begin(), combo.states.end(),
                          [](UINT state) { return state & ODS_COMBOBOXEDIT; }));
  // The open list: 20-pixel rows with the red swatch in the first.
  box->showPopup();
  pump(20);
  QAbstractItemView* list = box->view();
  EXPECT_EQ(list->visualRect(list->model()->index(0, 0)).height(), 20);
  const QImage open = list->viewport()->grab().toImage();
  const QRect first = list->visualRect(list->model()->index(0, 0));
  // The 20 columns contain the whole swatch, so the exact count of 169 also shows that it was
  // neither clipped, scaled nor blended.
  int red = 0;
  for (int y = first.top(); y <= first.bottom(); ++y)
    for (int x = first.left(); x < first.left() + 20; ++x)
      red += open.pixelColor(x, y) == QColor(255, 0, 0);
  EXPECT_EQ(red, 13 * 13) << "the swatch appears in the open list";
  box->hidePopup();
  // Index -1 means the edit part and not a row; 0 reports success.
  EXPECT_EQ(combo.SetItemHeight(-1, 19), 0);
  EXPECT_EQ(combo.GetItemHeight(-1), 19);
  combo.DestroyWindow();
}

} // namespace
