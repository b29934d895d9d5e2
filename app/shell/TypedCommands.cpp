// Typed commands: keywords of the command window turned into window commands, and the ZOOM
// sub-mode that waits for its option letter.

#include "app/drawing/DwgDoc.h"
#include "app/drawing/DwgViewer.h"
#include "app/resources/Resource.h"
#include "app/shell/LumdexApp.h"
#include "app/shell/MainFrm.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "runtime/text/OdCaseFold.h"

namespace {

// These numbers index kCommandOf, so a new keyword needs a value here, an entry at the same
// position there and a word in BuildCommandTable.
enum Keyword {
  kHelp = 0,
  kAbout = 1,
  kOptions = 2,
  kLayer = 3,
  kQuit = 4,
  kClose = 5,
  kSaveAs = 6,
  kOpen = 7,
  kPan = 8,
  kZoom = 9,
  kCancel = 10,
  kView = 11,
  kDist = 12,
  kArea = 13,
};

// The command each keyword number sends (0 for the numbers with their own action).
constexpr UINT kCommandOf[] = {ID_HELP_WEBSITE,
                               ID_APP_ABOUT,
                               ID_TOOLS_OPTIONS,
                               ID_LAYER_MANAGER,
                               0,
                               ID_FILE_CLOSE,
                               ID_FILE_SAVE_AS,
                               ID_FILE_OPEN,
                               ID_PAN,
                               0,
                               0,
                               ID_VIEW_BROWSE,
                               ID_MEASURE_DIST,
                               ID_MEASURE_AREA};

struct ZoomOption {
  const char16_t* letter;
  UINT command;
};
// The letters are in upper case because ExecuteZoomOption raises the typed text before comparing.
// P means pan as a command, but has its own meaning here.
constexpr ZoomOption kZoomOptions[] = {{u"A", ID_ZOOM_EXTENTS},
                                       {u"I", ID_ZOOM_IN},
                                       {u"O", ID_ZOOM_OUT},
                                       {u"W", ID_ZOOM_WINDOW},
                                       {u"P", ID_ZOOM_ORIGINAL}};

CString upper(const CString& text) {
  CString result = text;
  for (int i = 0; i < result.GetLength(); ++i)
    result.SetAt(i, odrxToUpper(result[i]));
  return result;
}

CString loaded(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// Returns only after the frame has handled the command, unlike the posted messages below.
void sendCommand(CWnd* frame, UINT command) {
  ::SendMessageW(frame->m_hWnd, WM_COMMAND, command, 0);
}

} // namespace

// Several words may share a number, as Z and ZOOM do. The keys must be in upper case, since
// LookupCommand raises the text before searching.
void CLumdexApp::BuildCommandTable() {
  m_mapCommands = {{u"?", kHelp},          {u"HELP", kHelp},     {u"ABOUT", kAbout},
                   {u"OPTIONS", kOptions}, {u"LAYER", kLayer},   {u"QUIT", kQuit},
                   {u"CLOSE", kClose},     {u"SAVEAS", kSaveAs}, {u"OPEN", kOpen},
                   {u"P", kPan},           {u"PAN", kPan},       {u"Z", kZoom},
                   {u"ZOOM", kZoom},       {u"CANCEL", kCancel}, {u"VIEW", kView},
                   {u"DIST", kDist},       {u"AREA", kArea}};
}

// The whole text must match in any case: "saveas" is found, "save" gives -1.
int CLumdexApp::LookupCommand(const CString& text) const {
  const auto found = m_mapCommands.find(upper(text));
  return found == m_mapCommands.end() ? -1 : found->second;
}

void CLumdexApp::ExecuteCommandLine(const CString& text) {
  CMainFrame* frame = mainFrame();
  if (!frame)
    return;
  // Comes before the lookup, so that after ZOOM the next line is read as an option. A "P" typed
  // then does not start panning.
  if (m_nZoomPending != 0 && m_nLastCommand == kZoom) {
    ExecuteZoomOption(text);
    return;
  }
  m_nLastCommand = LookupCommand(text);
  frame->SetCommandPrompt(u"");
  // While a drawing opens, CANCEL stops the open; while it is first drawn, other commands wait,
  // but ZOOM once the drawing takes the view's input.
  if (CDwgDoc* opening = CDwgDoc::Opening(); opening && m_nLastCommand == kCancel) {
    frame->OutputMessage(loaded(IDS_CANCELLED));
    opening->CancelOpen();
    return;
  }
  // Stands before the switch, so an unknown word also gets the busy message during a first
  // drawing.
  if (CDwgViewer::FirstDrawRunning() &&
      !(m_nLastCommand == kZoom && CDwgViewer::FirstDrawTakesViewInput())) {
    frame->OutputMessage(loaded(IDS_OPEN_BUSY));
    return;
  }
  switch (m_nLastCommand) {
  case -1:
    frame->OutputMessage(loaded(IDS_INVALID_COMMAND));
    break;
  case kQuit:
    // Posted so that the window closes after this call and the input line's own handler have
    // returned.
    frame->PostMessage(WM_CLOSE);
    break;
  case kZoom:
    // Nothing is sent yet; the next line typed goes to ExecuteZoomOption.
    ++m_nZoomPending;
    frame->SetCommandPrompt(loaded(IDS_ZOOM_PROMPT));
    break;
  case kCancel:
    frame->OutputMessage(loaded(IDS_CANCELLED));
    frame->CancelViewTools();
    sendCommand(frame, ID_ZOOM_WINDOW);
    m_nZoomPending = 0;
    break;
  default:
    // The index is valid here, because -1 and the three keywords with a 0 entry have cases of
    // their own. "dist" gives 12 and sends ID_MEASURE_DIST.
    sendCommand(frame, kCommandOf[m_nLastCommand]);
    break;
  }
}

void CLumdexApp::ExecuteZoomOption(const CString& text) {
  CMainFrame* frame = mainFrame();
  if (!frame)
    return;
  const CString option = upper(text);
  for (const ZoomOption& zoom : kZoomOptions)
    if (option == zoom.letter) {
      // The sub-mode ends before the command goes out, so a line executed while the command runs
      // is not taken for another option.
      m_nZoomPending = 0;
      frame->SetCommandPrompt(u"");
      // During a first drawing the drawing takes the command (放大显示, 缩小显示) or holds it
      // for its end.
      if (CDwgViewer::FirstDrawRunning())
        frame->PostMessage(WM_COMMAND, zoom.command);
      else
        sendCommand(frame, zoom.command);
      return;
    }
  if (LookupCommand(option) == kCancel) {
    frame->OutputMessage(loaded(IDS_CANCELLED));
    frame->SetCommandPrompt(u"");
    m_nZoomPending = 0;
    return;
  }
  // An unknown option leaves the sub-mode on and asks again.
  frame->SetCommandPrompt(loaded(IDS_ZOOM_PROMPT));
}
