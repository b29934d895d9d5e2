/*
 * Checks late-bound calls from both ends. First a recording object stands behind
 * COleDispatchDriver and shows which arguments, flags and errors cross IDispatch. Then the PDF
 * control is driven through the same InvokeHelper calls: member 1 takes the path, 16 the zoom in
 * percent and 18 the name of a fit, while the results are read from the Qt view behind the
 * control's window. ControlWindow holds the setup these tests share, and small PDF files, plain,
 * damaged or encrypted, are written into temporary folders as needed. The last test runs a
 * download on another thread while the control renders.
 */
#include "platform/mfc/AfxDisp.h"
#include "platform/mfc/AfxWin.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "platform/user/widgets/testsupport/WidgetTestSupport.h"
#include "platform/winhttp/testsupport/LoopbackServer.h"
#include "platform/winhttp/testsupport/UpdateClientCalls.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using lumdex::widgets::test::grab;
using lumdex::widgets::test::pumpUntil;

// The code of the COleException `call` raises; S_OK when it raises none.
template <class Call>
SCODE oleError(Call call) {
  // Only a COleException is caught; anything else passes through and fails the test.
  try {
    call();
  } catch (COleException* error) {
    const SCODE code = error->m_sc;
    // MFC throws exceptions by pointer and the catcher frees them, so the code is copied out
    // first.
    error->Delete();
    return code;
  }
  return S_OK;
}

// An object that records the calls made on it.
class Recorder final : public IDispatch {
public:
  // types, values and strings run in parallel, one entry for each argument, so index 0 in all
  // three is the last argument passed.
  struct Call {
    DISPID member;
    WORD flags;
    std::vector<DISPID> named;
    std::vector<VARTYPE> types; // as passed: the last argument first
    std::vector<VARIANT> values;
    // Text is copied because a BSTR argument belongs to the caller and may be freed once Invoke
    // returns. Arguments of other types leave an empty string, which keeps the indexes aligned.
    std::vector<std::u16string> strings;
    bool wantsResult;
  };
  std::vector<Call> calls;
  // The one reference is the test's own. The recorder lives on the stack, so Release only counts
  // and never deletes, and the tests can read the count at any time.
  UINT references = 1;

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!(riid == IID_IUnknown || riid == IID_IDispatch))
      return E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    // COM hands out an interface with a reference added, which the caller must release.
    AddRef();
    return S_OK;
  }
  UINT AddRef() override { return ++references; }
  UINT Release() override { return --references; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // InvokeHelper calls by DISPID, so no names need resolving here.
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID member, REFIID, LCID, std::uint16_t flags, DISPPARAMS* parameters,
                 VARIANT* result, EXCEPINFO*, UINT*) override {
    Call call{member, flags, {}, {}, {}, {}, result != nullptr};
    for (UINT i = 0; i < parameters->cNamedArgs; ++i)
      call.named.push_back(parameters->rgdispidNamedArgs[i]);
    for (UINT i = 0; i < parameters->cArgs; ++i) {
      const VARIANT& value = parameters->rgvarg[i];
      call.types.push_back(value.vt);
      call.values.push_back(value);
      call.strings.push_back(value.vt == VT_BSTR ? std::u16string(value.bstrVal) : u"");
    }
    // Recorded before the outcome is chosen, so calls that fail count as well.
    calls.push_back(call);
    if (member == 99)
      return DISP_E_MEMBERNOTFOUND;
    // Member 5 answers with a string only when the caller asked for a result. The caller then owns
    // the BSTR.
    if (member == 5 && result) {
      result->vt = VT_BSTR;
      result->bstrVal = SysAllocString(u"answer");
    }
    return S_OK;
  }
};

TEST(DispatchDriver, InvokeHelperPassesTheArgumentsAsTheirKindsSay) {
  Recorder recorder;
  {
    // The inner scope ends the driver's life before the reference count is checked below it.
    COleDispatchDriver driver;
    // This reference is the one the driver takes over: TRUE makes it release the object at its
    // end, bringing the count from 2 back to 1.
    recorder.AddRef();
    driver.AttachDispatch(&recorder, TRUE);

    // The kinds may also come as a writable byte array, not only as a string literal.
    static BYTE put[] = VTS_BSTR;
    driver.InvokeHelper(1, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, put, u"/tmp/图纸.pdf");
    driver.InvokeHelper(3, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BOOL, FALSE);
    driver.InvokeHelper(3, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BOOL, TRUE);
    const float zoom = 0.1f; // no double has this value: it must arrive as the float
    driver.InvokeHelper(16, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_R4, zoom);
    const CString fit(u"Fit");
    driver.InvokeHelper(18, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR, fit);
    driver.InvokeHelper(20, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_R8 VTS_BSTR, 7, 2.5,
                        u"last");
    CString answer;
    driver.InvokeHelper(5, DISPATCH_PROPERTYGET, VT_BSTR, &answer, VTS_NONE);
    EXPECT_EQ(answer, CString(u"answer"));

    // The checks below index calls 0 to 6, so a shorter list must stop the test here.
    ASSERT_EQ(recorder.calls.size(), 7u);
    const auto& putCall = recorder.calls[0];
    EXPECT_EQ(putCall.flags, DISPATCH_PROPERTYPUT);
    // A property put names its value with DISPID_PROPERTYPUT, as automation requires; method calls
    // name nothing.
    EXPECT_EQ(putCall.named, std::vector<DISPID>{DISPID_PROPERTYPUT});
    EXPECT_EQ(putCall.types, std::vector<VARTYPE>{VT_BSTR});
    EXPECT_EQ(putCall.strings[0], u"/tmp/图纸.pdf");
    EXPECT_FALSE(putCall.wantsResult);
    EXPECT_EQ(recorder.calls[1].types, std::vector<VARTYPE>{VT_BOOL});
    EXPECT_EQ(recorder.calls[1].values[0].boolVal, VARIANT_FALSE);
    // VARIANT_TRUE is -1, not 1, so a TRUE passed on unconverted would fail here.
    EXPECT_EQ(recorder.calls[2].values[0].boolVal, VARIANT_TRUE);
    EXPECT_TRUE(recorder.calls[2].named.empty());
    EXPECT_EQ(recorder.calls[3].types, std::vector<VARTYPE>{VT_R4});
    EXPECT_EQ(recorder.calls[3].values[0].fltVal, zoom);
    EXPECT_EQ(recorder.calls[4].strings[0], u"Fit");
    // The last argument first.
    const auto& three = recorder.calls[5];
    EXPECT_EQ(three.types, (std::vector<VARTYPE>{VT_BSTR, VT_R8, VT_I4}));
    EXPECT_EQ(three.strings[0], u"last");
    // Passed as 7, 2.5, "last", the arguments arrive reversed: the double stays in the middle at
    // index 1 and the 7 moves to index 2.
    EXPECT_EQ(three.values[1].dblVal, 2.5);
    EXPECT_EQ(three.values[2].lVal, 7);
    EXPECT_TRUE(recorder.calls[6].wantsResult);

    // A failed call raises its code; arguments that do not fit their kinds raise before any call.
    EXPECT_EQ(
        oleError([&] { driver.InvokeHelper(99, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, 1); }),
        DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(oleError([&] {
                driver.InvokeHelper(16, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, u"text");
              }),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(oleError([&] {
                driver.InvokeHelper(1, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_BSTR, 3.0f);
              }),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(oleError([&] {
                driver.InvokeHelper(16, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_R4 VTS_R4, 1.0f);
              }),
              DISP_E_BADPARAMCOUNT);
    // This call does reach the recorder, which answers with the text "answer"; the error arises
    // when that is to become a number.
    EXPECT_EQ(oleError([&] {
                LONG number = 0;
                driver.InvokeHelper(5, DISPATCH_PROPERTYGET, VT_I4, &number, VTS_NONE);
              }),
              DISP_E_TYPEMISMATCH);
    // Seven calls from above, the failing member 99 and the read of member 5 as a number. The
    // other three were refused before Invoke, so they left no record.
    EXPECT_EQ(recorder.calls.size(), 9u);
    // The test's reference and the driver's: failed calls neither leak one nor drop one.
    EXPECT_EQ(recorder.references, 2u);
  }
  // The driver released what it owned, and only that.
  EXPECT_EQ(recorder.references, 1u);
  COleDispatchDriver driver;
  // Attached with FALSE, the driver does not own the object: releasing clears its pointer but
  // leaves the count at 1.
  driver.AttachDispatch(&recorder, FALSE);
  driver.ReleaseDispatch();
  EXPECT_EQ(driver.m_lpDispatch, nullptr);
  recorder.AddRef();
  driver.AttachDispatch(&recorder);
  // Detaching hands the owned reference back instead of releasing it, so the count stays at 2 and
  // the test has to release it.
  EXPECT_EQ(driver.DetachDispatch(), &recorder);
  EXPECT_EQ(recorder.references, 2u);
  recorder.Release();
  // After the detach the driver holds no object; a call then raises E_POINTER instead of following
  // a null pointer.
  EXPECT_EQ(oleError([&] { driver.InvokeHelper(1, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE); }),
            E_POINTER);
}

// A one-page PDF of 200 x 200 points with a black square of 120 points in its middle.
QString writeSquarePdf(const QDir& folder) {
  const QString path = folder.filePath(QStringLiteral("square.pdf"));
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QSizeF(200, 200), QPageSize::Point));
  // Without margins, width() and height() cover the whole page, so the fractions below are
  // fractions of the page.
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter painter(&writer);
  // The side is in the writer's device units, which depend on its resolution. A fifth of it is 40
  // points and three fifths are 120, whatever that resolution is.
  const int side = writer.width();
  painter.fillRect(QRect(0, 0, side, writer.height()), Qt::white);
  painter.fillRect(QRect(side / 5, side / 5, side * 3 / 5, side * 3 / 5), Qt::black);
  // Finishes the document, so the file is complete when its path is returned.
  painter.end();
  return path;
}

// The bounds are tested first because a pixel outside the image cannot be read; an empty image
// therefore counts as not dark.
bool darkAt(const QImage& image, QPoint point) {
  return image.rect().contains(point) && qGray(image.pixel(point)) < 64;
}

// An unset or empty variable falls back to a folder under the working directory. mkpath also
// succeeds when the folder exists.
QString outputFolder() {
  const char* configured = std::getenv("LUMDEX_TEST_OUTPUT_DIR");
  const QString folder = configured && *configured ? QString::fromLocal8Bit(configured)
                                                   : QStringLiteral("pdfctrl-test-output");
  QDir().mkpath(folder);
  return folder;
}

// ProgIdsOfTheTableOnly expects each of these to be refused while LUMDEX_NO_CONTROLS is set.
const char16_t* const kProgIds[] = {u"PDF.PdfCtrl.5", u"PDF.PdfCtrl.6", u"AcroPDF.PDF.1"};

// A top-level window hosting the control, made as the PDF view makes it: the first ProgID that
// creates, the client rectangle, no name, WS_CHILD | WS_VISIBLE, id 0.
struct ControlWindow {
  CWnd parent;
  CWnd control;
  COleDispatchDriver dispatch;

  // Gives false at the first step that fails, so tests assert on it before they use the members.
  bool create(int width = 400, int height = 400) {
    // Needed before CreateControl, which relies on control containment being enabled.
    AfxEnableControlContainer();
    if (!parent.CreateEx(0, AfxRegisterWndClass(0), u"PDF", WS_POPUP | WS_VISIBLE,
                         CRect(0, 0, width, height), nullptr, 0))
      return false;
    CRect client;
    parent.GetClientRect(&client);
    for (const char16_t* progId : kProgIds)
      if (control.CreateControl(progId, nullptr, WS_CHILD | WS_VISIBLE, client, &parent, 0))
        break;
    // The loop can also end with every ProgID refused; then there is no window and no object to
    // query.
    if (!control.m_hWnd)
      return false;
    IDispatch* object = nullptr;
    if (control.GetControlUnknown()->QueryInterface(IID_IDispatch,
                                                    reinterpret_cast<void**>(&object)) != S_OK)
      return false;
    // QueryInterface added a reference for this pointer. TRUE gives it to the driver, so nothing
    // here releases it by hand.
    dispatch.AttachDispatch(object, TRUE);
    return true;
  }
  // The driver lets go of the control's object before the parent window goes down and takes the
  // control with it.
  ~ControlWindow() {
    dispatch.ReleaseDispatch();
    if (parent.m_hWnd)
      parent.DestroyWindow();
  }
  // Null when the control's widget is not a QPdfView.
  QPdfView* view() const {
    return qobject_cast<QPdfView*>(lumdex::widgets::widgetOf(control.m_hWnd));
  }
  // Each call raises on failure, so a path that is refused leaves the later two undone. The zoom
  // is set to 100 percent each time, whatever an earlier file was left at.
  void show(const QString& path) {
    // The temporary UTF-16 string lives until the end of the full statement, so its pointer stays
    // valid during the call.
    dispatch.InvokeHelper(1, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_BSTR,
                          path.toStdU16String().c_str());
    dispatch.InvokeHelper(3, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BOOL, FALSE);
    dispatch.InvokeHelper(16, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_R4, 100.0f);
  }
  // Pumps until the centre of the control shows dark pixels.
  bool centreTurnsDark(QImage& picture) {
    CRect rect;
    control.GetClientRect(&rect);
    // A page may be drawn some time after the load, so the window is grabbed again and again while
    // events run, for up to 5000 ms. The picture keeps the last grab, even when the wait fails.
    return pumpUntil(
        [&] {
          picture = grab(control.m_hWnd);
          return darkAt(picture, QPoint(rect.Width() / 2, rect.Height() / 2));
        },
        5000);
  }
};

TEST(PdfControl, ShowsTheFileAndFollowsZoomAndFit) {
  QTemporaryDir folder;
  const QString pdf = writeSquarePdf(QDir(folder.path()));
  ControlWindow window;
  ASSERT_TRUE(window.create());
  QPdfView* view = window.view();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(window.control.GetDlgCtrlID(), 0);
  EXPECT_TRUE(window.control.GetStyle() & WS_VISIBLE);

  window.show(pdf);
  QImage picture;
  EXPECT_TRUE(window.centreTurnsDark(picture));
  // Kept as a file so that the rendering can be looked at after the run.
  picture.save(QDir(outputFolder()).filePath(QStringLiteral("pdf-control.png")));
  // The page's white lies around the square.
  EXPECT_GT(qGray(picture.pixel(picture.width() / 2, 12)), 200);
  EXPECT_EQ(view->document()->pageCount(), 1);

  // The factor is the percentage over 100, held between 0.1 and 64: 37.5 gives 0.375, 0 and -20
  // both give 0.1, and 1e9 gives 64.
  const struct {
    float percent;
    double factor;
  } zooms[] = {{200.0f, 2.0}, {37.5f, 0.375}, {0.0f, 0.1}, {-20.0f, 0.1}, {1e9f, 64.0}};
  for (const auto& zoom : zooms) {
    window.dispatch.InvokeHelper(16, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_R4, zoom.percent);
    // Setting a percentage must leave any fitting mode, or the factor would have no effect on the
    // view.
    EXPECT_EQ(view->zoomMode(), QPdfView::ZoomMode::Custom);
    EXPECT_DOUBLE_EQ(view->zoomFactor(), zoom.factor) << zoom.percent;
  }
  window.dispatch.InvokeHelper(18, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR, u"Fit");
  EXPECT_EQ(view->zoomMode(), QPdfView::ZoomMode::FitInView);
  EXPECT_TRUE(window.centreTurnsDark(picture));
  // A fitted page shows no scroll bar (shown as needed, they made the fit swing for minutes).
  EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(view->verticalScrollBar()->isVisible());

  // The control moves as a child of its window.
  window.control.MoveWindow(-1, -1, 202, 152);
  // Waits on the width alone; the check after it compares the full size and shows the actual one
  // if the wait ran out.
  pumpUntil([&] { return view->width() == 202; });
  EXPECT_EQ(view->size(), QSize(202, 152));

  // What the control does not know.
  const struct {
    DISPID member;
    WORD flags;
    const char* kinds;
    // The first two rows fail by member: 2 is unknown, and 1 exists only as a property put. The
    // other three name a known method but send an argument of the wrong kind.
    SCODE error;
  } refused[] = {
      {2, DISPATCH_METHOD, VTS_BOOL, DISP_E_MEMBERNOTFOUND},
      {1, DISPATCH_METHOD, VTS_BSTR, DISP_E_MEMBERNOTFOUND},
      {16, DISPATCH_METHOD, VTS_I4, DISP_E_TYPEMISMATCH},
      {3, DISPATCH_METHOD, VTS_BSTR, DISP_E_TYPEMISMATCH},
      {18, DISPATCH_METHOD, VTS_I4, DISP_E_TYPEMISMATCH},
  };
  for (const auto& c : refused) {
    const SCODE code = oleError([&] {
      // The argument is picked to match the kinds string. A mismatch between those two would be
      // refused by the driver itself, and the control's own answer would never be tested.
      if (c.kinds[0] == VT_BSTR)
        window.dispatch.InvokeHelper(c.member, c.flags, VT_EMPTY, nullptr, c.kinds, u"Fit");
      else if (c.kinds[0] == VT_BOOL)
        window.dispatch.InvokeHelper(c.member, c.flags, VT_EMPTY, nullptr, c.kinds, FALSE);
      else
        window.dispatch.InvokeHelper(c.member, c.flags, VT_EMPTY, nullptr, c.kinds, 200);
    });
    EXPECT_EQ(code, c.error) << c.member;
  }
  // The right kind with an unknown value: a different error from a wrong type.
  EXPECT_EQ(oleError([&] {
              window.dispatch.InvokeHelper(18, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR,
                                           u"Sideways");
            }),
            E_INVALIDARG);
  // Two kinds and two arguments agree, so the driver passes the call on and the control rejects
  // the count.
  EXPECT_EQ(oleError([&] {
              window.dispatch.InvokeHelper(16, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_R4 VTS_R4,
                                           1.0f, 2.0f);
            }),
            DISP_E_BADPARAMCOUNT);
}

// The message the control shows over its view; empty when none is shown.
QString paneMessage(QPdfView* view) {
  // Finds the widgets by object name, so renaming them in the control makes each message look
  // empty here.
  const auto* pane = view->findChild<QWidget*>(QStringLiteral("pdfMessage"));
  const auto* label = view->findChild<QLabel*>(QStringLiteral("pdfMessageText"));
  // isVisible() is also false while an ancestor is hidden, so the host window has to be shown for
  // a message to be seen.
  return pane && label && pane->isVisible() ? label->text() : QString();
}

TEST(PdfControl, FilesThatCannotBeShownSayWhyAndFail) {
  QTemporaryDir folder;
  const QDir dir(folder.path());
  const QString damaged = dir.filePath(QStringLiteral("damaged.pdf"));
  QFile file(damaged);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The header is that of a PDF, but the cross-reference table lists no usable object and the
  // trailer is empty, so no page can be found.
  file.write("%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >>\nxref\n0 1\ntrailer<<>>\n%%EOF");
  file.close();
  const QString text = dir.filePath(QStringLiteral("notes.pdf"));
  QFile notes(text);
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  // The name ends in .pdf while the content lacks even the header, so a check of the extension
  // alone would let it through.
  notes.write("plain text, no PDF");
  notes.close();
  ControlWindow window;
  ASSERT_TRUE(window.create(200, 200));
  // One window takes all the cases in turn, so each load must also replace the message of the one
  // before.
  const struct {
    QString path;
    SCODE code;
    const char16_t* cause;
  } cases[] = {
      {damaged, HRESULT_FROM_WIN32(ERROR_FILE_INVALID), u"文件不是PDF文件，或已损坏。"},
      {text, HRESULT_FROM_WIN32(ERROR_FILE_INVALID), u"文件不是PDF文件，或已损坏。"},
      {dir.filePath(QStringLiteral("missing.pdf")), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
       u"找不到文件。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    // The property put itself must raise. Going through show() would leave open which of its three
    // calls failed.
    EXPECT_EQ(oleError([&] {
                window.dispatch.InvokeHelper(1, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_BSTR,
                                             c.path.toStdU16String().c_str());
              }),
              c.code);
    EXPECT_EQ(window.view()->document()->pageCount(), 0);
    // The first line is the same for each failure; the second gives the cause.
    EXPECT_EQ(paneMessage(window.view()),
              QStringLiteral("无法打开此PDF文件\n") + QString::fromStdU16String(c.cause));
  }
  // A file named with backslashes, as Windows callers write paths; the message goes.
  QString written = writeSquarePdf(dir);
  // Leaves the path with no forward slash at all, so the control has to turn the separators round
  // before it can find the file.
  written.replace(u'/', u'\\');
  window.show(written);
  EXPECT_EQ(window.view()->document()->pageCount(), 1);
  EXPECT_EQ(paneMessage(window.view()), QString());
}

// RC4 over `data` with `key`.
QByteArray rc4(const QByteArray& key, const QByteArray& data) {
  // The key must not be empty, since its size is a divisor below. The state starts as 0 to 255 in
  // order, and the key then decides how it is shuffled.
  unsigned char state[256];
  for (int i = 0; i < 256; ++i)
    state[i] = static_cast<unsigned char>(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    // The cast keeps key bytes above 127 positive where char is signed, and the mask wraps j into
    // 0 to 255.
    j = (j + state[i] + static_cast<unsigned char>(key[i % key.size()])) & 255;
    std::swap(state[i], state[j]);
  }
  QByteArray out = data;
  // Each byte is combined by XOR with the next of the key stream, so the same call with the same
  // key also decrypts.
  for (int n = 0, i = 0, j = 0; n < out.size(); ++n) {
    i = (i + 1) & 255;
    j = (j + state[i]) & 255;
    std::swap(state[i], state[j]);
    out[n] = static_cast<char>(out[n] ^ state[(state[i] + state[j]) & 255]);
  }
  return out;
}

// A one-page PDF encrypted by the standard handler (revision 2, 40-bit key) with a user password.
QString writeProtectedPdf(const QDir& folder, const QByteArray& password) {
  const QByteArray padding =
      QByteArray::fromHex("28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A");
  // Passwords are brought to exactly 32 bytes: "secret" gets 26 bytes of padding, and a longer one
  // is cut.
  const auto padded = [&](const QByteArray& text) { return (text + padding).left(32); };
  const auto md5 = [](const QByteArray& data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
  };
  // The id enters the key and is also written in the trailer. A reader derives the key from the
  // trailer's copy, so the two must agree.
  const QByteArray id = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF");
  // The owner entry is the padded user password, encrypted with the first 5 bytes, or 40 bits, of
  // the digest of the owner password.
  const QByteArray owner = rc4(md5(padded("owner")).left(5), padded(password));
  const qint32 permissions = -44;
  QByteArray seed = padded(password) + owner;
  // Appends the permissions as four bytes, lowest first: -44 is 0xFFFFFFD4, which gives D4 FF FF
  // FF.
  for (int shift = 0; shift < 32; shift += 8)
    seed += static_cast<char>((static_cast<quint32>(permissions) >> shift) & 0xFF);
  // The order of password, owner entry, permissions and id is fixed by the handler; any other
  // order gives a key no reader would arrive at.
  const QByteArray key = md5(seed + id).left(5);
  // A reader checks a password by deriving the key from it and comparing its own result with this
  // entry.
  const QByteArray user = rc4(key, padding);

  // Entry i is written as object i + 1, and the references between the objects and in the trailer
  // count on that order. The first three hold no strings or streams, so nothing in them needs
  // encrypting.
  const QByteArray objects[] = {
      "<</Type/Catalog/Pages 2 0 R>>",
      "<</Type/Pages/Kids[3 0 R]/Count 1>>",
      "<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>",
      "<</Filter/Standard/V 1/R 2/O<" + owner.toHex() + ">/U<" + user.toHex() + ">/P " +
          QByteArray::number(permissions) + ">>",
  };
  QByteArray pdf = "%PDF-1.4\n";
  // Every entry must be exactly 20 bytes long, which is why there is a space before the line end.
  QByteArray xref = "xref\n0 5\n0000000000 65535 f \n";
  for (int i = 0; i < 4; ++i) {
    // The offset is taken before the object is appended. The first object follows the 9 bytes of
    // the header line, so its entry begins with 0000000009.
    xref += QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
    pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  // Taken before the table is appended, so startxref points at the word xref.
  const QByteArray start = QByteArray::number(pdf.size());
  pdf += xref + "trailer\n<</Size 5/Root 1 0 R/Encrypt 4 0 R/ID[<" + id.toHex() + "><" +
         id.toHex() + ">]>>\nstartxref\n" + start + "\n%%EOF\n";
  const QString path = folder.filePath(QStringLiteral("protected.pdf"));
  QFile file(path);
  if (file.open(QIODevice::WriteOnly))
    file.write(pdf);
  return path;
}

TEST(PdfControl, AProtectedFileAsksForItsPassword) {
  QTemporaryDir folder;
  const QString path = writeProtectedPdf(QDir(folder.path()), "secret");
  ControlWindow window;
  ASSERT_TRUE(window.create(300, 300));
  QPdfView* view = window.view();
  // Unlike a damaged file, a protected one raises nothing: the call succeeds and the control waits
  // for the password.
  EXPECT_EQ(oleError([&] { window.show(path); }), S_OK);
  EXPECT_EQ(view->document()->pageCount(), 0);
  EXPECT_EQ(paneMessage(view), QStringLiteral("此PDF文件受密码保护，请输入密码："));
  auto* password = view->findChild<QLineEdit*>(QStringLiteral("pdfPassword"));
  ASSERT_NE(password, nullptr);
  EXPECT_TRUE(password->isVisible());
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);

  password->setText(QStringLiteral("guess"));
  // Emitting the signal stands for the Enter key, with no need for keyboard focus.
  emit password->returnPressed();
  EXPECT_EQ(view->document()->pageCount(), 0);
  EXPECT_EQ(paneMessage(view), QStringLiteral("密码不正确，请重新输入："));
  // A wrong guess is cleared, so the next attempt starts with an empty field.
  EXPECT_TRUE(password->text().isEmpty());

  password->setText(QStringLiteral("secret"));
  emit password->returnPressed();
  EXPECT_EQ(view->document()->pageCount(), 1);
  EXPECT_EQ(paneMessage(view), QString());

  // The next file starts without the password.
  window.show(path);
  EXPECT_EQ(view->document()->pageCount(), 0);
  EXPECT_EQ(paneMessage(view), QStringLiteral("此PDF文件受密码保护，请输入密码："));
}

TEST(PdfControl, ProgIdsOfTheTableOnly) {
  AfxEnableControlContainer();
  CWnd parent;
  ASSERT_TRUE(
      parent.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
  const CRect rect(0, 0, 50, 50);
  // Spelled in other cases than the table, because ProgIDs are compared without regard to case.
  for (const char16_t* progId : {u"pdf.pdfctrl.5", u"ACROPDF.PDF.1"}) {
    CWnd control;
    EXPECT_TRUE(control.CreateControl(progId, nullptr, WS_CHILD, rect, &parent, 7));
    EXPECT_EQ(control.GetDlgCtrlID(), 7);
    // The same CWnd already has a control, so a second creation fails even though the ProgID is
    // good.
    EXPECT_FALSE(control.CreateControl(progId, nullptr, WS_CHILD, rect, &parent, 7)); // has one
  }
  CWnd other;
  // A ProgID of another control, one that differs from the table only in its number, and an empty
  // one. None may leave a half-made control behind.
  for (const char16_t* progId : {u"Shell.Explorer.2", u"PDF.PdfCtrl.7", u""})
    EXPECT_FALSE(other.CreateControl(progId, nullptr, WS_CHILD, rect, &parent, 0));
  EXPECT_EQ(other.GetControlUnknown(), nullptr);
  EXPECT_EQ(parent.GetControlUnknown(), nullptr);

  // Switched off, no control is made: the viewer's "no control" message then shows.
  setenv("LUMDEX_NO_CONTROLS", "1", 1);
  for (const char16_t* progId : kProgIds)
    EXPECT_FALSE(other.CreateControl(progId, nullptr, WS_CHILD, rect, &parent, 0));
  unsetenv("LUMDEX_NO_CONTROLS");
  // Works in the same process right after the variable is gone, so the switch is read at each
  // creation.
  EXPECT_TRUE(other.CreateControl(kProgIds[0], nullptr, WS_CHILD, rect, &parent, 0));
  parent.DestroyWindow();
  // The window's end ended the control window's object too (ASan reports it otherwise).
  EXPECT_EQ(other.m_hWnd, nullptr);
}

TEST(PdfControl, ADownloadThreadFetchesWhileTheUserInterfaceWorks) {
  // A proxy from the environment could catch the request meant for the local server. The variables
  // go before the thread starts, since changing the environment while another thread reads it is a
  // race.
  for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY",
                           "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY"})
    unsetenv(name);
  using namespace lumdex::winhttp::test;
  const std::string body = patternBody(30000);
  Reply reply{response(200, {"Content-Type: text/xml; charset=utf-8"}, body)};
  // The 30000 bytes go out in about 60 pieces, so the client has to assemble the body from many
  // reads.
  reply.pieceSize = 500;
  LoopbackServer server({reply});
  UpdateFetch fetch;
  // A plain thread without any event loop runs the update client's calls.
  const std::u16string url =
      QString::fromStdString(server.url("/update/LumdexUpdate.xml")).toStdU16String();
  // The thread writes into fetch by reference, so nothing may read it before the join.
  std::thread download([&] { fetch = fetchAsUpdateClient(url); });

  QTemporaryDir folder;
  ControlWindow window;
  ASSERT_TRUE(window.create(300, 300));
  window.show(writeSquarePdf(QDir(folder.path())));
  QImage picture;
  EXPECT_TRUE(window.centreTurnsDark(picture));
  // The control has already rendered by now, and pumping has ended; after the join the results can
  // be read without a lock.
  download.join();

  ASSERT_TRUE(fetch.ok) << fetch.lastError;
  EXPECT_EQ(fetch.body, body);
  EXPECT_EQ(fetch.charset, u"utf-8");
  EXPECT_EQ(fetch.expectedLength, 30000u);
}

} // namespace
