#include "app/drawing/DrawingRead.h"

#include "app/resources/Resource.h"
#include "app/shell/LumdexApp.h"
#include "app/shell/MainFrm.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/OdDbHostAppProgressMeter.h"
#include "runtime/system/OdMutex.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <strings.h>

namespace {

// How often the user interface's thread looks at the worker when no message wakes it.
constexpr DWORD kLookMs = 100;

// The meter of a read's worker, counted in atomics that the user interface's thread reads. The
// worker's own steps end a cancelled read; the steps of other threads (the workers of a
// multi-threaded load) only count. The read's phases share one figure that never falls: each
// fills the bar from where the one before it left it, but the object map that a DWG file's read
// begins with, short beside its objects, fills the first fifth only.
class ReadMeter : public OdDbHostAppProgressMeter {
public:
  ReadMeter() {
    if (const char* hold = std::getenv("LUMDEX_READ_HOLD"); hold && *hold)
      m_hold = hold;
  }
  void start(const OdString&) override {
    const int reached = percent();
    m_count = 0;
    m_base = reached;
    m_top = m_phases++ == 0 && m_mapFirst ? kMapShare : 100;
  }
  // A phase's end leaves the bar where its steps took it.
  void stop() override {}
  // A new read: no phase yet, and no file known.
  void restart() {
    m_count = 0;
    m_limit = 100;
    m_base = 0;
    m_top = 100;
    m_phases = 0;
    m_mapFirst = false;
  }
  void meterProgress() override {
    const OdInt32 count = ++m_count;
    if (std::this_thread::get_id() != m_worker.load())
      return;
    if (!m_hold.empty() && OdInt64(count) * 100 >= OdInt64(m_limit.load()) * 30) {
      std::error_code error;
      while (!m_cancel && std::filesystem::exists(m_hold, error))
        Sleep(20);
    }
    if (m_cancel)
      throw OdError(eUserBreak);
  }
  void setLimit(OdInt32 max) override { m_limit = std::max<OdInt32>(max, 1); }

  int percent() const {
    const OdInt64 limit = m_limit.load();
    const OdInt64 done = std::clamp<OdInt64>(m_count.load(), 0, limit);
    const int base = m_base.load();
    return int(base + (std::max(m_top.load(), base) - base) * done / limit);
  }

  static constexpr int kMapShare = 20;
  std::atomic<OdInt32> m_limit{100};
  std::atomic<OdInt32> m_count{0};
  // Where the bar stood when the phase began, and where the phase's end takes it.
  std::atomic<int> m_base{0};
  std::atomic<int> m_top{100};
  int m_phases = 0;
  bool m_mapFirst = false;
  std::atomic<bool> m_cancel{false};
  std::atomic<std::thread::id> m_worker{};
  std::string m_hold;
};

// A file stream that reads as one at its end once the read is cancelled.
class StoppableStream : public OdStreamBuf {
public:
  void attach(const OdStreamBufPtr& inner, const std::atomic<bool>* stopped) {
    m_inner = inner;
    m_pStopped = stopped;
  }
  OdString fileName() override { return m_inner->fileName(); }
  bool isEof() override { return *m_pStopped || m_inner->isEof(); }
  OdUInt64 tell() override { return m_inner->tell(); }
  OdUInt64 length() override { return m_inner->length(); }
  OdUInt64 seek(OdInt64 offset, OdInt32 origin) override { return m_inner->seek(offset, origin); }
  OdUInt8 getByte() override {
    stopAtEnd();
    return m_inner->getByte();
  }
  void getBytes(void* buffer, OdUInt32 count) override {
    stopAtEnd();
    m_inner->getBytes(buffer, count);
  }
  void copyDataTo(OdStreamBuf* destination, OdUInt64 start, OdUInt64 end) override {
    stopAtEnd();
    m_inner->copyDataTo(destination, start, end);
  }
  OdUInt32 getShareMode() override { return m_inner->getShareMode(); }

private:
  void stopAtEnd() const {
    if (*m_pStopped)
      throw OdError(eUnexpectedEndOfFile);
  }
  OdStreamBufPtr m_inner;
  const std::atomic<bool>* m_pStopped = nullptr;
};

} // namespace

struct CDrawingRead::State {
  ReadMeter meter;
  int barShare = 100;
  std::function<void()> work;
  std::exception_ptr failure;

  // The worker's body: the work with the read's meter as the host's meter of this thread.
  static UINT worker(void* parameter) {
    State& state = *static_cast<State*>(parameter);
    state.meter.m_worker = std::this_thread::get_id();
    CLumdexApp::s_pThreadMeter = &state.meter;
    try {
      state.work();
    } catch (...) {
      state.failure = std::current_exception();
    }
    CLumdexApp::s_pThreadMeter = nullptr;
    return 0;
  }
};

CDrawingRead::CDrawingRead() : m_state(std::make_unique<State>()) {}

CDrawingRead::~CDrawingRead() = default;

void CDrawingRead::Cancel() {
  m_state->meter.m_cancel = true;
}

bool CDrawingRead::Cancelled() const {
  return m_state->meter.m_cancel;
}

int CDrawingRead::Percent() const {
  return m_state->meter.percent();
}

void CDrawingRead::SetBarShare(int share) {
  m_state->barShare = std::clamp(share, 0, 100);
}

OdStreamBufPtr CDrawingRead::OpenFile(const OdString& path) {
  CLumdexApp* app = lumdexApp();
  const OdStreamBufPtr file =
      app->createFile(path, OdFile::kRead, OdFile::kDenyNo, OdFile::kOpenExisting);
  const OdSmartPtr<StoppableStream> stream = OdRxObjectImpl<StoppableStream>::createObject();
  stream->attach(file, &m_state->meter.m_cancel);
  const std::string name = std::string(path.ansiChars());
  m_state->meter.m_mapFirst =
      name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".dwg") == 0;
  return stream;
}

bool CDrawingRead::Run(const std::function<void()>& work) {
  State& state = *m_state;
  state.work = work;
  state.failure = nullptr;
  state.meter.restart();
  CLumdexApp* app = lumdexApp();
  CMainFrame* frame = app ? app->mainFrame() : nullptr;
  // The engine runs on two threads from here: its locks take effect before the worker exists.
  ++odThreadsCounter();
  auto thread = std::make_unique<CWinThread>(&State::worker, &state);
  thread->m_bAutoDelete = FALSE;
  const bool ranOnWorker = thread->CreateThread() != FALSE;
  if (!ranOnWorker) {
    --odThreadsCounter();
    // No thread to be had: the work runs here.
    State::worker(&state);
  } else {
    if (frame)
      frame->ShowProgress(TRUE);
    const HANDLE handle = thread->m_hThread;
    const char* map = std::getenv("LUMDEX_UI_MAP");
    bool quit = false;
    int quitCode = 0;
    int shown = -1;
    for (;;) {
      const DWORD woke = MsgWaitForMultipleObjects(1, &handle, FALSE, kLookMs, QS_ALLINPUT);
      if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED)
        break;
      MSG message;
      while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
          // The program ends once the read has stopped.
          quit = true;
          quitCode = int(message.wParam);
          Cancel();
          break;
        }
        if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
          Cancel();
          continue;
        }
        if (!app || !app->PreTranslateMessage(&message)) {
          ::TranslateMessage(&message);
          ::DispatchMessageW(&message);
        }
      }
      frame = app ? app->mainFrame() : nullptr;
      if (frame && !Cancelled() && Percent() > shown) {
        shown = Percent();
        CString text;
        text.Format(IDS_READ_PROGRESS, shown);
        frame->SetStatusText(text);
        frame->SetProgress(shown * state.barShare / 100);
      }
      if (frame && map && *map)
        frame->WriteUiMap(map);
    }
    ::WaitForSingleObject(handle, INFINITE);
    thread.reset();
    --odThreadsCounter();
    if (quit)
      ::PostQuitMessage(quitCode);
  }
  frame = app ? app->mainFrame() : nullptr;
  if (frame && (Cancelled() || state.failure)) {
    frame->ShowProgress(FALSE);
    frame->SetStatusText(u"");
  } else if (frame) {
    // The read's end: its bar shown already, unless the read ran on this thread.
    if (!ranOnWorker)
      frame->ShowProgress(TRUE);
    CString text;
    text.Format(IDS_READ_PROGRESS, 100);
    frame->SetStatusText(text);
    frame->SetProgress(state.barShare);
  }
  state.work = nullptr;
  if (Cancelled())
    return false;
  if (state.failure)
    std::rethrow_exception(std::exchange(state.failure, nullptr));
  return true;
}
