/*
 * Checks the string class and the string list and array against exact results, covering
 * formatting, searching, tokens, raw buffers and code page conversion. The tests build their own
 * objects and need neither a window nor a started application. Many expectations depend on earlier
 * edits to the same object, so the order of the statements matters.
 */
#include "platform/mfc/AfxWin.h"

#include "platform/mfc/tests/MfcTestApp.h"

#include <gtest/gtest.h>

namespace {

TEST(MfcString, FormatTakesEachArgumentWithItsOwnType) {
  CString text;
  const CString name(u"平面图.dwg");
  // 1LL << 40 is 1099511627776, too large for 32 bits, so it needs %I64d; %% prints a single
  // percent sign.
  text.Format(u"打开文件<%s> %d 层 %.2f%% %I64d", name, 12, 99.5, 1LL << 40);
  EXPECT_EQ(text, CString(u"打开文件<平面图.dwg> 12 层 99.50% 1099511627776"));
  // A narrow string for %s is converted, not reinterpreted.
  text.Format(u"[%s][%5d][%-3s]", "abc", 42, u"x");
  EXPECT_EQ(text, CString(u"[abc][   42][x  ]"));
  text.AppendFormat(u"%c", u'中');
  EXPECT_EQ(text.Right(1), CString(u"中"));
  EXPECT_TRUE(text.LoadString(61697));
  EXPECT_EQ(text, CString(u"打开文档失败。"));
  // A failed load also empties the text, which still held the message loaded before.
  EXPECT_FALSE(text.LoadString(4711));
  EXPECT_TRUE(text.IsEmpty());
}

TEST(MfcString, SearchCaseTrimReplaceAndBuffers) {
  CString path(u"  C:\\图纸\\A.DWG  ");
  path.Trim();
  // Trimming leaves 11 characters, with backslashes at 2 and 5 and the dot at 7. A search for the
  // dot from 9 therefore finds nothing.
  EXPECT_EQ(path.GetLength(), 11);
  EXPECT_EQ(path.ReverseFind(u'\\'), 5);
  EXPECT_EQ(path.Find(u"图纸"), 3);
  EXPECT_EQ(path.Find(u'.', 9), -1);
  EXPECT_EQ(path.Mid(6), CString(u"A.DWG"));
  EXPECT_EQ(path.Left(2), CString(u"C:"));
  EXPECT_EQ(path.Mid(20), CString());
  CString lower = path;
  lower.MakeLower();
  EXPECT_EQ(lower.Right(5), CString(u"a.dwg"));
  EXPECT_EQ(lower.CompareNoCase(path), 0);
  EXPECT_NE(lower.Compare(path), 0);
  EXPECT_EQ(path.Replace(u"\\", u"/"), 2);
  EXPECT_EQ(path, CString(u"C:/图纸/A.DWG"));
  CString list(u"a;;b;c");
  int start = 0;
  std::vector<CString> tokens;
  // start is both the cursor and the end mark: it turns -1 when no token is left, so it is tested
  // before the token is stored. The empty piece between the two semicolons is skipped, giving a, b
  // and c.
  for (CString token = list.Tokenize(u";", start); start != -1; token = list.Tokenize(u";", start))
    tokens.push_back(token);
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[1], CString(u"b"));
  char16_t* buffer = list.GetBuffer(10);
  buffer[0] = u'x';
  buffer[1] = 0;
  // Without a length, ReleaseBuffer measures up to the terminator just written at index 1, so the
  // text becomes "x".
  list.ReleaseBuffer();
  EXPECT_EQ(list, CString(u"x"));
  EXPECT_EQ(CString("ab"), CString(u"ab"));
  EXPECT_EQ(CString(u"中文").toNarrow(936), std::string("\xD6\xD0\xCE\xC4"));
}

TEST(MfcString, ListsAndArraysKeepTheirOrder) {
  CStringList list;
  list.AddTail(u"b");
  list.AddHead(u"a");
  POSITION last = list.AddTail(u"c");
  list.InsertBefore(last, u"b2");
  std::vector<CString> seen;
  for (POSITION position = list.GetHeadPosition(); position;)
    seen.push_back(list.GetNext(position));
  EXPECT_EQ(seen, (std::vector<CString>{u"a", u"b", u"b2", u"c"}));
  list.RemoveAt(list.Find(u"b"));
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.RemoveHead(), CString(u"a"));
  EXPECT_EQ(list.GetTail(), CString(u"c"));
  CStringArray array;
  array.Add(u"x");
  array.InsertAt(0, u"w");
  // The array holds w and x; setting index 3 grows it to four elements and leaves index 2 empty.
  array.SetAtGrow(3, u"z");
  EXPECT_EQ(array.GetSize(), 4);
  EXPECT_EQ(array[0], CString(u"w"));
  EXPECT_TRUE(array[2].IsEmpty());
  try {
    // Index 2 exists, but 2 + 5 = 7 exceeds the size of 4.
    array.RemoveAt(2, 5);
    ADD_FAILURE() << "a range past the end is refused";
  } catch (CException* error) {
    EXPECT_TRUE(error->IsKindOf(RUNTIME_CLASS(CInvalidArgException)));
    error->Delete();
  }
}

} // namespace
