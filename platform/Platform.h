#pragma once
// Linux stand-ins for the Windows interfaces the engine calls.
// Umbrella header: includes every public header of the library.

#include "platform/fonts/WinDC.h"
#include "platform/fonts/WinDeviceContext.h"
#include "platform/fonts/WinFont.h"
#include "platform/fonts/WinGdiTypes.h"
#include "platform/win32/WinHandleTable.h"
#include "platform/win32/WinTypes.h"
#include "platform/win32/com/WinCom.h"
#include "platform/win32/console/WinConsole.h"
#include "platform/win32/file/WinFile.h"
#include "platform/win32/fileinfo/WinFileInfo.h"
#include "platform/win32/guid/WinGuid.h"
#include "platform/win32/registry/WinRegistry.h"
#include "platform/win32/registry/WinSystemInfo.h"
#include "platform/win32/sync/WinSync.h"
#include "platform/win32/text/WinCase.h"
#include "platform/win32/text/WinMLang.h"
#include "platform/win32/text/WinPrintf.h"
#include "platform/win32/text/WinText.h"
#include "platform/win32/time/WinThreadId.h"
#include "platform/win32/time/WinTime.h"
