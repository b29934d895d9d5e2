#include "platform/win32/WinTypes.h"
