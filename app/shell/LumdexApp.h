#pragma once
// CLumdexApp: the one application object. It is the framework's application (documents,
// templates, main window, profile, recent files), the engine's system services and its host
// services at once. Start-up, settings, command line, host services, the progress meter, the
// open dispatcher and the typed commands are its operations.

#include "database/services/ExHostAppServices.h"
#include "platform/mfc/featurepack/AfxFeaturePack.h"
#include "runtime/objects/SmartPtr.h"
#include "runtime/system/ExSystemServices.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <vector>

class CMainFrame;
class OdDbDatabase;
struct OdRxStaticModuleEntry;

// One file of a batch conversion: whether a damaged source may be recovered, and what the
// conversion did besides its result.
struct ConversionRun {
  // In: a source the read finds damaged is recovered, as the window recovers it.
  bool recover = false;
  // Out: the source is damaged and was refused, `recover` being off.
  bool needsRecovery = false;
  // Out: the source was recovered, with the recover's counts.
  bool recovered = false;
  int errorsFound = 0;
  int errorsFixed = 0;
  // Out: no layout of the drawing draws anything, so nothing was written.
  bool nothingToWrite = false;
  // Out: a remark for the row of a written target (the empty layouts a PDF file left out).
  CString note;
};

// The command line with the save switch "-s<path>" and "-exit".
class CFullCommandLineInfo : public CCommandLineInfo {
public:
  void ParseParam(const char16_t* param, BOOL flag, BOOL last) override;
  CString m_strSavePath;
  int m_bExitAfter = 0;
};

class CLumdexApp : public CWinAppEx, public ExSystemServices, public ExHostAppServices {
public:
  CLumdexApp();
  ~CLumdexApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  CDocument* OpenDocumentFile(LPCTSTR path) override;
  void PreLoadState() override;
  BOOL OnIdle(LONG count) override;

  // Start-up pieces.
  BOOL ProcessCommandLine(CFullCommandLineInfo& info);
  void LoadSettings();
  void SaveConvertSettings();
  void SetPlotStylePathEnv();
  static CString GetExeDirectory();
  // A folder of the program's data ("Fonts", "Plot Styles", "Resource"), without "/" at the end.
  static CString GetDataDirectory(LPCTSTR name);
  // The module table the engine starts with (the application's own unless a test set another).
  static void SetModuleTableForTest(const OdRxStaticModuleEntry* table);
  bool engineStarted() const { return m_bEngineStarted; }

  // Status and output through the main frame; nothing without one.
  BOOL ShowStatusText(LPCTSTR text);
  BOOL ShowStatusText2(LPCTSTR text);
  BOOL ShowStatusTextById(UINT id);
  void WriteOutputLine(LPCTSTR text);
  BOOL IsOutputPaneVisible();
  CMainFrame* mainFrame() const;
  // Whether a drawing is being opened or read and not yet drawn once: the splash stays meanwhile.
  bool DrawingAwaitsFirstPicture() const;

  // Open dispatcher. While a drawing opens (CDwgDoc::Opening), the files asked for are held and
  // opened in order once it has ended (the command window says so); null is answered then.
  CDocument* OpenFileByType(LPCTSTR path);
  // Posts the opening of the held files to the main frame, when there are any.
  void OpenHeldFilesSoon();
  void OpenHeldFiles();
  void DropHeldOpens() { m_heldOpens.clear(); }
  BOOL ActivateOpenDocument(CDocTemplate* docTemplate, LPCTSTR path);
  CDocument* OpenDrawingFile(LPCTSTR path);
  CDocument* OpenImageFile(LPCTSTR path);
  CDocument* OpenPsdFile(LPCTSTR path);
  CDocument* OpenPdfFile(LPCTSTR path);
  afx_msg void OnFileNew();
  afx_msg void OnFileOpen();
  afx_msg void OnAppAbout();
  BOOL StartConversion(int kind);
  // The targets of the batch conversion, each TRUE when the target was written, else FALSE with
  // the reason in `error` (the file's name and the cause in the window's words): a DWG file of
  // the "CADVer" release, a picture of the active layout by the "Image..." settings, a PDF file
  // by the "Pdf..." settings; DWF is not written. Each reads the source into a database of its
  // own, so that several run side by side on threads of their own; `run` says whether a damaged
  // source is recovered and gets what the conversion did.
  BOOL ConvertDrawingVersion(LPCTSTR source, LPCTSTR target, CString& error,
                             ConversionRun* run = nullptr);
  BOOL ConvertDrawingToImage(LPCTSTR source, LPCTSTR target, CString& error,
                             ConversionRun* run = nullptr);
  BOOL ConvertDrawingToDwf(LPCTSTR source, LPCTSTR target, CString& error,
                           ConversionRun* run = nullptr);
  BOOL ConvertDrawingToPdf(LPCTSTR source, LPCTSTR target, CString& error,
                           ConversionRun* run = nullptr);
  // Conversions running on this thread: their warnings stay out of the command window (the
  // conversion list reports each file).
  static thread_local int s_nConversionsHere;

  // Typed commands.
  void BuildCommandTable();
  int LookupCommand(const CString& text) const;
  void ExecuteCommandLine(const CString& text);
  void ExecuteZoomOption(const CString& text);

  // Host services.
  void addReference() override {}
  void releaseReference() override {}
  OdInt32 getReferenceCount() const override { return 1; }
  // The engine's warnings are kept (from any thread but a conversion's) until FlushWarnings
  // writes them to the command window.
  void warning(const char* group, const OdString& text) override;
  using ExHostAppServices::warning;
  // Writes the kept warnings to the command window, one line per text with its count when it came
  // more than once; a text already written since the last ForgetWarnings is not written again.
  // Answers how many new lines were written (and adds them to `written`). On the user
  // interface's thread.
  int FlushWarnings(std::vector<CString>* written = nullptr);
  // Drops the kept warnings and the memory of those written (a drawing is about to be read).
  void ForgetWarnings();
  // The command window's line of a warning given `count` times.
  static CString WarningLine(const CString& text, int count);
  OdString findFile(const OdString& fileName, OdRxObject* database = nullptr,
                    OdInt32 hint = kDefault) override;
  CString FindAcadLocation();
  BOOL FindSupportFile(const CString& fileName);
  CString FindAcadProfileKey();
  CString ReadAcadProfileValue(LPCTSTR valueName);
  CString GetAcadSupportPath() { return ReadAcadProfileValue(u"ACAD"); }
  CString GetAcadTextureMapPath() { return ReadAcadProfileValue(u"AVEMAPS"); }
  CString FindInAcadProfileFolder(LPCTSTR valueName, const CString& fileName);
  // A plot-style table in the program's "Plot Styles" folder or a folder of DDPLOTSTYLEPATHS;
  // empty when none is readable.
  CString FindInPlotStyleFolders(const CString& fileName);

  // Progress meter.
  void start(const OdString& displayString = OdString()) override { startMeter(displayString); }
  void stop() override { stopMeter(); }
  void meterProgress() override { stepMeter(); }
  void setLimit(OdInt32 max) override { setMeterLimit(max); }
  // A thread that reads a drawing for the window (CDrawingRead) has a meter of its own; the
  // others share the application's.
  OdDbHostAppProgressMeter* newProgressMeter() override {
    return s_pThreadMeter ? s_pThreadMeter : this;
  }
  static thread_local OdDbHostAppProgressMeter* s_pThreadMeter;
  void startMeter(const OdString& text);
  void stopMeter();
  void stepMeter();
  void setMeterLimit(int count);

  // Settings and state (defaults of the constructor; LoadSettings overwrites them).
  COLORREF m_crBackground = 0;
  COLORREF m_crPaperBackground = 0xFFFFFF;
  COLORREF m_crThumbnailBackground = 0xFFFFFF;
  int m_nMeterLimit = 100;
  int m_nMeterCount = 0;
  int m_nMeterPercent = 0;
  CString m_strMeterText;
  OdString m_strDisplayDevice;
  std::map<CString, int> m_mapCommands;
  std::vector<CString> m_heldOpens;
  int m_nLastCommand = 0;
  int m_nZoomPending = 0;
  int m_bSyncViews = 0;
  int m_nAppLook = 0;
  int m_nToolMode = 1;
  int m_bHiColorIcons = 1;
  int m_bBrowserOpened = 0;
  int m_nThumbnailType = 0;
  CString m_strLanguage;
  CString m_strAlertTitle;
  CString m_strAlertText;
  CString m_strAlertLink;
  int m_nLanguage = 1;
  ULONG_PTR m_gdiplusToken = 0;
  // The conversions running (each worker counts its file), read by the user interface.
  std::atomic<int> m_bConverting{0};
  int m_nConvertType = 0;
  int m_nCADVer = 0;
  int m_nImageType = 0;
  COLORREF m_crImageBg = 0;
  int m_nImageWidth = 1189;
  int m_nImageHeight = 841;
  int m_nDwfCreateView = 1;
  int m_nPdfCreateView = 1;
  int m_nPdfPaperType = 3;
  int m_nPdfPaperDirect = 0;
  CMultiDocTemplate* m_pDrawingTemplate = nullptr;
  CMultiDocTemplate* m_pImageTemplate = nullptr;
  CMultiDocTemplate* m_pPsdTemplate = nullptr;
  CMultiDocTemplate* m_pBrowserTemplate = nullptr;
  CMultiDocTemplate* m_pPdfTemplate = nullptr;
  CMultiDocTemplate* m_pConvertTemplate = nullptr;

protected:
  // The warnings not yet written, in the order first given, with their counts.
  std::mutex m_warningLock;
  std::vector<std::pair<CString, int>> m_pendingWarnings;
  // Where each text is in m_pendingWarnings.
  std::map<CString, std::size_t> m_pendingIndex;
  std::set<CString> m_writtenWarnings;
  // Reads (or, as `run` allows, recovers) the source into `database`; false with the read error
  // text.
  bool ReadConversionSource(LPCTSTR source, OdSmartPtr<OdDbDatabase>& database, CString& error,
                            ConversionRun* run);
  // Steps of InitInstance, each FALSE on its failure exit.
  BOOL HandOverToRunningCopy();
  BOOL StartEngine();
  BOOL RegisterTemplates();
  BOOL CreateMainFrame();
  bool m_bEngineStarted = false;
  DECLARE_MESSAGE_MAP()
};

// The application object (the framework's global application pointer, cast).
CLumdexApp* lumdexApp();

// Folders found at start-up.
extern OdString g_acadLocation;
extern OdString g_fontFolder;
extern CFont g_fontThin;
extern CFont g_fontBold;

// Reads a registry value (else the key's first subkey name) into `out` of `capacity` units.
BOOL ReadRegistryString(HKEY root, LPCTSTR subKey, LPCTSTR valueName, char16_t* out, int capacity);
