#pragma once
// A drawing read on a thread of its own while the user interface's thread goes on answering. The
// worker reads into a database that nothing else touches until the read has ended; meanwhile the
// calling thread dispatches its messages (paints, typed input, other documents), shows the read's
// progress meter in the main frame (its per cent in the status text, and on the bar, within the
// bar's share that the read fills) and stops the read when asked to (Esc, the typed CANCEL, a
// close of the document or of the program). Test hook: while the file that $LUMDEX_READ_HOLD
// names exists, a read waits once its meter is at 30 per cent.

#include "runtime/objects/SmartPtr.h"

#include <functional>
#include <memory>

class OdStreamBuf;
class OdString;

class CDrawingRead {
public:
  CDrawingRead();
  ~CDrawingRead();
  CDrawingRead(const CDrawingRead&) = delete;
  CDrawingRead& operator=(const CDrawingRead&) = delete;

  // The share (per cent) of the main window's bar that an open's read fills: its first drawing
  // fills the rest, so that the bar rises over the whole open.
  static constexpr int kOpenReadShare = 50;

  // Runs `work` on the worker, with the worker's progress meter as the host's meter there, and
  // returns when it has ended: true when it ran to its end, false when it was cancelled. What the
  // work threw is thrown again here. A read that ran to its end leaves the bar shown at its
  // share's top, for what follows it.
  bool Run(const std::function<void()>& work);
  // Stops the read: the worker ends at its meter's next step (OdError 443, "User break").
  void Cancel();
  bool Cancelled() const;
  // The worker's meter: the read's per cent (0 to 100) over all its phases, which never falls.
  int Percent() const;
  // The share of the bar the read fills, from 0 (100 until set).
  void SetBarShare(int share);
  // The file for the work to read (through the host's createFile): once the read is cancelled,
  // it reads as a file at its end, so that a reader that took the stop for damage ends soon.
  OdSmartPtr<OdStreamBuf> OpenFile(const OdString& path);

private:
  struct State;
  std::unique_ptr<State> m_state;
};
