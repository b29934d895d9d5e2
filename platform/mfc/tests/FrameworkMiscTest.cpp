/*
 * Exercises framework objects by really using them: windows are created and sent messages, a
 * worker thread is run, and a file is written and read back. Sent messages are handled before the
 * send returns, so the expectations can read a reply or a counter on the next line. State lives in
 * locals of each test, apart from the thread's counter and its step, which the thread procedure
 * reaches without captures. The template window is built through its run-time class, which ties
 * dynamic creation and message dispatch together in one path.
 */
#include "platform/mfc/AfxDialog.h"
#include "platform/mfc/AfxFile.h"

#include "platform/mfc/tests/MfcTestApp.h"
#include "platform/user/widgets/testsupport/WidgetTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// A class template with a run-time class and a message map of its own.
template <class T>
class CTemplateWnd : public CWnd {
  DECLARE_DYNCREATE(CTemplateWnd)
public:
  // Adding the size of T to wParam shows that the map of the right instantiation ran: for double
  // and 2 the reply is 8 + 2 = 10.
  afx_msg LRESULT OnAsk(WPARAM wParam, LPARAM) { return static_cast<LRESULT>(sizeof(T) + wParam); }
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE_T(CTemplateWnd<T>, CWnd, template <class T>)

BEGIN_TEMPLATE_MESSAGE_MAP(CTemplateWnd, T, CWnd)
ON_MESSAGE(WM_USER + 7, &CTemplateWnd<T>::OnAsk)
END_TEMPLATE_MESSAGE_MAP()

TEST(FrameworkObjects, ClassTemplatesHaveRunTimeClassesAndMessageMaps) {
  CRuntimeClass* runtimeClass = RUNTIME_CLASS(CTemplateWnd<double>);
  EXPECT_TRUE(runtimeClass->IsDerivedFrom(RUNTIME_CLASS(CWnd)));
  CObject* object = runtimeClass->CreateObject();
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CCmdTarget)));
  // The downcast is unchecked; it holds because this run-time class creates exactly
  // CTemplateWnd<double>.
  auto* window = static_cast<CTemplateWnd<double>*>(object);
  ASSERT_TRUE(
      window->CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  EXPECT_EQ(window->SendMessage(WM_USER + 7, 2), static_cast<LRESULT>(sizeof(double) + 2));
  // DestroyWindow ends the window only. A CWnd does not delete itself, so the object from
  // CreateObject still has to be deleted, after its window is gone.
  window->DestroyWindow();
  delete window;
  std::unique_ptr<CObject> plain(RUNTIME_CLASS(CWnd)->CreateObject());
  EXPECT_NE(plain, nullptr);
  EXPECT_EQ(RUNTIME_CLASS(CException)->CreateObject(), nullptr) << "not DECLARE_DYNCREATE";
}

// A parent that takes notifications, and a control that takes its own first.
class CNotifyParent : public CWnd {
public:
  afx_msg void OnDelta(NMHDR* header, LRESULT* result) {
    // NMHDR is the first member of NMUPDOWN, so the header's address is that of the whole
    // structure. This holds only because the map ties the handler to UDN_DELTAPOS.
    parentSaw = reinterpret_cast<NMUPDOWN*>(header)->iDelta;
    *result = 0;
  }
  afx_msg void OnClicked() { ++clicks; }
  int parentSaw = 0;
  int clicks = 0;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNotifyParent, CWnd)
ON_NOTIFY(UDN_DELTAPOS, 41, &CNotifyParent::OnDelta)
ON_BN_CLICKED(42, &CNotifyParent::OnClicked)
END_MESSAGE_MAP()

class CReflectingButton : public CButton {
public:
  afx_msg void OnReflectedClick() { ++reflected; }
  int reflected = 0;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectingButton, CButton)
ON_CONTROL_REFLECT(BN_CLICKED, &CReflectingButton::OnReflectedClick)
END_MESSAGE_MAP()

TEST(FrameworkObjects, NotificationsReachTheParentAndReflectionsTheControl) {
  CNotifyParent parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE,
                              CRect(0, 0, 100, 60), nullptr, 0));
  CSpinButtonCtrl spin;
  ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 20), &parent, 41));
  // The notification is built by hand, with a step of -1 that differs from the initial 0 of
  // parentSaw, so a message that never arrives fails the test.
  NMUPDOWN notify{{spin.m_hWnd, 41, static_cast<UINT>(UDN_DELTAPOS)}, 0, -1};
  parent.SendMessage(WM_NOTIFY, 41, reinterpret_cast<LPARAM>(&notify));
  EXPECT_EQ(parent.parentSaw, -1);
  CButton plain;
  ASSERT_TRUE(plain.Create(u"按钮", WS_CHILD | WS_VISIBLE, CRect(20, 0, 60, 20), &parent, 42));
  plain.SendMessage(BM_CLICK);
  EXPECT_EQ(parent.clicks, 1);
  // A control that reflects the notification keeps it from its parent.
  CReflectingButton reflecting;
  // It has the plain button's id 42, so the parent's map would match this click too. The count
  // staying at 1 shows that the reflection consumed it.
  ASSERT_TRUE(
      reflecting.Create(u"反射", WS_CHILD | WS_VISIBLE, CRect(20, 30, 60, 50), &parent, 42));
  reflecting.SendMessage(BM_CLICK);
  EXPECT_EQ(reflecting.reflected, 1);
  EXPECT_EQ(parent.clicks, 1);
  parent.DestroyWindow();
}

// Atomic because the worker adds to it while the test polls it.
std::atomic<int> threadRuns{0};
int threadStep = 5;

TEST(FrameworkObjects, WorkerThreadsDeleteTheirObjectsWhenTheyEnd) {
  // The thread's object goes with the thread: LeakSanitizer would report it otherwise.
  CWinThread* thread = AfxBeginThread(
      [](void* parameter) -> UINT {
        // The parameter is the address of threadStep, a global, so it stays valid even if the test
        // has ended before the thread runs.
        threadRuns += *static_cast<int*>(parameter);
        return 0;
      },
      &threadStep, 0);
  ASSERT_NE(thread, nullptr);
  // Waits at most 500 rounds of 2 ms, about a second, and stops once the counter moves. The thread
  // pointer is not touched here, since its object may already be deleted.
  for (int i = 0; i < 500 && threadRuns.load() == 0; ++i)
    Sleep(2);
  EXPECT_EQ(threadRuns.load(), 5);
}

TEST(FrameworkObjects, FilesReadWriteSeekAndReportMissingOnes) {
  QTemporaryDir folder;
  const CString path =
      CString(reinterpret_cast<const char16_t*>(folder.filePath("文件.bin").utf16()));
  {
    // The inner block closes the writer before the file is opened again with shareDenyWrite.
    CFile file(path, CFile::modeCreate | CFile::modeWrite);
    const char data[] = "0123456789";
    file.Write(data, 10);
    EXPECT_EQ(file.GetLength(), 10u);
    // Three back from the end of 10 bytes is offset 7, so "xyz" replaces "789" and the length
    // stays 10.
    EXPECT_EQ(file.Seek(-3, CFile::end), 7u);
    file.Write("xyz", 3);
  }
  CFile file;
  ASSERT_TRUE(file.Open(path, CFile::modeRead | CFile::shareDenyWrite));
  // Zero-filled and longer than the file: the 10 bytes read are followed by a terminator, which
  // the string comparison needs.
  char back[16] = {};
  EXPECT_EQ(file.Read(back, 16), 10u);
  EXPECT_STREQ(back, "0123456xyz");
  EXPECT_EQ(file.GetFileName(), CString(u"文件.bin"));
  file.Close();
  CFileException error;
  EXPECT_FALSE(file.Open(u"/no/such/folder/file", CFile::modeRead, &error));
  EXPECT_TRUE(error.m_cause == CFileException::badPath ||
              error.m_cause == CFileException::fileNotFound);
  try {
    CFile missing(u"/no/such/file", CFile::modeRead);
    ADD_FAILURE() << "opening a missing file throws";
  } catch (CFileException* thrown) {
    // The constructor has no return value to report with, so it throws a pointer, which the
    // catcher must release with Delete.
    EXPECT_NE(thrown->m_cause, CFileException::none);
    thrown->Delete();
  }
}

} // namespace
