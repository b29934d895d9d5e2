#include "database/core/DbCore.h"
#include "database/entities/DbEntities.h"
#include "database/services/DbServices.h"
#include "fileio/dwg/FileIoDwg.h"
#include "fileio/dxf/FileIoDxf.h"
#include "geometry/Geometry.h"
#include "graphics/system/GsSystem.h"
#include "graphics/vectorise/Vectorise.h"
#include "modeler/acis/ModelerAcis.h"
#include "modeler/br/OdBrBrep.h"
#include "modeler/brrender/OdBrepRendererImpl.h"
#include "platform/Platform.h"
#include "platform/dwf/DwfException.h"
#include "platform/dwf/DwfPackage.h"
#include "platform/dwf/DwfStreams.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdiplus/GdiPlusFlat.h"
#include "platform/shell/WinShell.h"
#include "platform/shell/WinShellFolder.h"
#include "platform/winhttp/AtlRegExp.h"
#include "platform/winhttp/WinHttp.h"
#include "platform/winspool/WinSpool.h"
#include "runtime/Runtime.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/system/ExSystemServices.h"
#include "spatialindex/SpatialIndex.h"

int main() {
  OdString text(u"图形");
  OdError error(eInvalidInput);
  const OdGeVector3d axis = OdGeVector3d::kXAxis.crossProduct(OdGeVector3d::kYAxis);
  bool ok = text.length() == 2 && error.code() == eInvalidInput && axis == OdGeVector3d::kZAxis;

  static ExSystemServices services;
  oddbStartEngine(&services);
  {
    OdDbXrecordPtr xrecord = OdDbXrecord::createObject();
    xrecord->setFromResBufChain(OdResBuf::newRbFromOdString(1, text).get());
    ok = ok && xrecord->getResBufChain()->getString() == text;
  }
  oddbStopEngine();
  // A solid model read from SAT text.
  {
    ACIS::File model;
    ok = ok &&
         model.parseSatText("400 1 1 0 \r\n4 test 4 ACIS 0 \r\n1 1e-06 1e-10 \r\n"
                            "body $-1 $-1 $-1 $-1 #\r\n") &&
         model.firstBody() != nullptr;
    // A renderer with an empty brep draws nothing and reports success.
    OdBrBrep brep;
    OdBrepRendererImpl renderer;
    renderer.attachBrep(&brep);
    ok = ok && brep.isNull() && renderer.drawBrep(nullptr, OdBrepRenderer::kDrawEdges);
  }

  // A new drawing written to every release, DWG and DXF, by the engine with the file modules.
  oddbStartDxfFileIoEngine(&services);
  {
    static OdStaticRxObject<ExHostAppServices> host;
    const OdDbDatabasePtr database = host.createDatabase(true);
    for (const OdDb::DwgVersion version :
         {OdDb::kAC1009, OdDb::kAC1012, OdDb::kAC1014, OdDb::kAC1015, OdDb::kAC1018, OdDb::kAC1018b,
          OdDb::kAC1021, OdDb::kAC1024, OdDb::kAC1027}) {
      for (const OdDb::SaveType type : {OdDb::kDwg, OdDb::kDxf}) {
        const OdStreamBufPtr stream = OdMemoryStream::createWithPageSize(4096);
        try {
          database->writeDrawing(stream, type, version);
        } catch (const OdError&) {
          ok = false;
        }
        ok = ok && stream->length() > 0;
      }
    }
  }
  oddbStopDxfFileIoEngine();

  // GDI drawing on a DIB section, through the package's Qt dependency.
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 4;
  info.bmiHeader.biHeight = 4;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(dc, section);
  ok = ok && SetPixel(dc, 0, 3, RGB(255, 0, 0)) == RGB(255, 0, 0) &&
       static_cast<const unsigned char*>(bits)[2] == 255;
  SelectObject(dc, previous);
  DeleteObject(section);
  DeleteDC(dc);
  // GDI+ through the package's FreeImage dependency; the shell through its Qt one.
  const Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  UINT encoders = 0;
  UINT size = 0;
  ok = ok && GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok &&
       GdipGetImageEncodersSize(&encoders, &size) == Gdiplus::Ok && encoders == 5;
  GdiplusShutdown(token);
  ok = ok && reinterpret_cast<std::intptr_t>(ShellExecuteW(nullptr, u"print", u"/", nullptr,
                                                           nullptr, SW_SHOW)) == SE_ERR_NOASSOC;
  // The shell's folders, whose thumbnails come through the package's QtPdf dependency.
  IShellFolder* desktop = nullptr;
  ok = ok && SHGetDesktopFolder(&desktop) == S_OK && desktop->Release() == 0;
  // The spooler through the package's Qt print support: no printers (there is no Qt
  // application), or those of the fake spooler the environment names.
  DWORD needed = 0;
  DWORD printers = 0;
  const BOOL listed = EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &printers);
  ok = ok && (listed ? printers == 0 : GetLastError() == ERROR_INSUFFICIENT_BUFFER);
  // The HTTP client through the package's curl dependency.
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof(parts);
  parts.dwHostNameLength = 1;
  HINTERNET session = WinHttpOpen(u"consumer", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0);
  HINTERNET connection = WinHttpConnect(session, u"127.0.0.1", 80, 0);
  HINTERNET request =
      WinHttpOpenRequest(connection, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  CAtlRegExp<> expression;
  CAtlREMatchContext<> context;
  ok = ok && WinHttpCrackUrl(u"http://127.0.0.1:8080/a", 0, 0, &parts) && parts.nPort == 8080 &&
       request && WinHttpCloseHandle(request) && WinHttpCloseHandle(connection) &&
       WinHttpCloseHandle(session) && expression.Parse(u"a{b+}") == REPARSE_ERROR_OK &&
       expression.Match(u"xabb", &context) && context.m_uNumGroups == 1;
  // The DWF reader through the package's minizip and expat dependencies: a zip of no package.
  const char notAPackage[] = "(DWF V06.00)PK\x05\x06";
  DWFBufferInputStream dwf(notAPackage, sizeof notAPackage - 1);
  try {
    DWFPackageReader reader(dwf);
    ok = false;
  } catch (const DWFException& error) {
    ok = ok && std::u16string(error.type()) == u"DWFException";
  }
  return ok ? 0 : 1;
}
