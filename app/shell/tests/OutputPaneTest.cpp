// The output pane's command row and the typed commands.

#include "app/shell/MainFrm.h"
#include "app/tests/AppTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The submissions typing `keys` makes.
std::vector<CString> submissions(const std::u16string& keys) {
  // A new buffer for each call, so no case inherits pending keys. Keys left unsubmitted at the end
  // are dropped and do not show in the result.
  CommandBuffer buffer;
  std::vector<CString> result;
  for (char16_t key : keys) {
    CString submitted;
    if (key == u'\b')
      buffer.removeLast();
    else if (buffer.take(key, submitted))
      result.push_back(submitted);
  }
  return result;
}

TEST(OutputPane, WhatSubmits) {
  struct Case {
    std::u16string keys;
    std::vector<CString> expected;
  };
  // A space submits like Enter unless a quote or parenthesis is open: "(a b) c" then Tab gives "(a
  // b)" and "c". Enter submits even with the parenthesis open. In the last case the backspace
  // takes back the "(", the second quote closes the first, and the next space submits the empty
  // pair of quotes.
  const Case cases[] = {
      {u"zoom\r", {u"zoom"}},       {u"zoom a\r", {u"zoom", u"a"}},
      {u"\"a b\"\r", {u"\"a b\""}}, {u"(a b) c\t", {u"(a b)", u"c"}},
      {u"(a b\r", {u"(a b"}},       {u"\r", {u""}},
      {u"ab\b\bzo\n", {u"zo"}},     {u"\"(\b\" x\r", {u"\"\"", u"x"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(submissions(c.keys), c.expected);
}

class TypedCommands : public ::testing::Test {
protected:
  // The application and its frame outlive each test, so the state that the tests compare is reset
  // here.
  void SetUp() override {
    frame = app.mainFrame();
    // A fatal failure in SetUp skips the test body, so the tests use frame unchecked.
    ASSERT_NE(frame, nullptr);
    frame->m_wndOutput.m_wndOutput.SetWindowText(u"");
    app.m_nZoomPending = 0;
    app.m_nLastCommand = 0;
  }
  // Types the line into the input line and submits it with Enter.
  void type(const std::u16string& line) {
    CInputEdit& input = frame->m_wndOutput.m_wndInput;
    for (char16_t key : line)
      input.SendMessage(WM_CHAR, key, 1);
    input.SendMessage(WM_CHAR, 13, 1);
  }
  // Returns only lines ended by a line break: "a\nb" would give just "a", and an empty list gives
  // no lines.
  std::vector<CString> lines() {
    CString text;
    frame->m_wndOutput.m_wndOutput.GetWindowText(text);
    std::vector<CString> result;
    int start = 0;
    // The list shows its lines one a row (the control keeps "\n" for "\r\n").
    text.Remove(u'\r');
    while (true) {
      const int end = text.Find(u"\n", start);
      if (end < 0)
        break;
      result.push_back(text.Mid(start, end - start));
      start = end + 1;
    }
    return result;
  }
  CString prompt() {
    CString text;
    frame->m_wndOutput.m_wndPrompt.GetWindowText(text);
    return text;
  }
  CLumdexApp& app = apptest::startedApp();
  CMainFrame* frame = nullptr;
};

TEST_F(TypedCommands, KeywordsAndTheTable) {
  EXPECT_EQ(app.LookupCommand(u"zoom"), 9);
  EXPECT_EQ(app.LookupCommand(u"Z"), 9);
  EXPECT_EQ(app.LookupCommand(u"?"), 0);
  EXPECT_EQ(app.LookupCommand(u"pan"), 8);
  // A prefix of "pan" is no match, and below a trailing space is not trimmed. No match is -1,
  // because 0 is a command of its own ("?").
  EXPECT_EQ(app.LookupCommand(u"PA"), -1);
  EXPECT_EQ(app.LookupCommand(u"ZOOM "), -1);
  EXPECT_EQ(app.LookupCommand(u"area"), 13);
  type(u"PA");
  EXPECT_EQ(lines(), (std::vector<CString>{u"命令：PA", u"*无效的命令*"}));
  EXPECT_EQ(prompt(), CString(u"命令："));
}

TEST_F(TypedCommands, ZoomSubMode) {
  type(u"zoom");
  EXPECT_EQ(app.m_nZoomPending, 1);
  EXPECT_EQ(prompt(), CString(u"[全部(A)]/放大(I)/缩小(O)/窗口(W)/原始大小(P)]"));
  // Another keyword only prompts again.
  type(u"ABOUT");
  EXPECT_EQ(app.m_nZoomPending, 1);
  type(u"a");
  EXPECT_EQ(app.m_nZoomPending, 0);
  EXPECT_EQ(prompt(), CString(u"命令："));
  // Each submission is echoed behind the prompt shown at that time. ABOUT adds only its echo, with
  // no invalid-command line.
  EXPECT_EQ(lines(), (std::vector<CString>{u"命令：zoom", u"命令：",
                                           u"[全部(A)]/放大(I)/缩小(O)/窗口(W)/原始大小(P)]ABOUT",
                                           u"[全部(A)]/放大(I)/缩小(O)/窗口(W)/原始大小(P)]a"}));
}

TEST_F(TypedCommands, CancelInBothStates) {
  type(u"cancel");
  EXPECT_EQ(lines(), (std::vector<CString>{u"命令：cancel", u"*取消*"}));
  frame->m_wndOutput.m_wndOutput.SetWindowText(u"");
  type(u"z");
  // Drops the echo of "z", so that only the lines Escape adds are counted.
  frame->m_wndOutput.m_wndOutput.SetWindowText(u"");
  // Escape submits "Cancel": in the ZOOM state the cancel line comes first.
  frame->m_wndOutput.m_wndInput.SendMessage(WM_CHAR, 27, 1);
  EXPECT_EQ(app.m_nZoomPending, 0);
  const auto shown = lines();
  // Fatal, because shown[0] is read next.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], CString(u"*取消*"));
  // An empty line does nothing.
  frame->m_wndOutput.m_wndOutput.SetWindowText(u"");
  frame->m_wndOutput.m_wndInput.SendMessage(WM_CHAR, 13, 1);
  EXPECT_TRUE(lines().empty());
}

TEST_F(TypedCommands, LayoutOfTheCommandRow) {
  COutputWnd& pane = frame->m_wndOutput;
  pane.SendMessage(WM_SIZE, 0, MAKELPARAM(400, 80));
  CRect input, list;
  pane.m_wndInput.GetWindowRect(&input);
  pane.ScreenToClient(&input);
  pane.m_wndOutput.GetWindowRect(&list);
  pane.ScreenToClient(&list);
  // Measured by the pane itself, so the expected left edge follows the font in use.
  const int w = pane.GetTextWidth(u"命令：");
  EXPECT_EQ(input.left, w + 2);
  EXPECT_EQ(input.top, 80 - 15);
  EXPECT_EQ(list.left, -1);
  EXPECT_EQ(list.Height(), 80 - 17);
  // A pane 17 pixels high keeps its layout.
  pane.SendMessage(WM_SIZE, 0, MAKELPARAM(400, 17));
  CRect after;
  pane.m_wndInput.GetWindowRect(&after);
  pane.ScreenToClient(&after);
  // A new layout at this height would have moved the input line's top from 65 to 17 - 15 = 2.
  EXPECT_EQ(after, input);
}

} // namespace
