#pragma once
// The Feature Pack's facades: the application, frames and panes, bars, controls, visual managers
// and the ribbon.

#include "platform/mfc/featurepack/app/AfxWinAppEx.h"
#include "platform/mfc/featurepack/bars/AfxBars.h"
#include "platform/mfc/featurepack/controls/AfxControlsEx.h"
#include "platform/mfc/featurepack/frame/AfxFrameEx.h"
#include "platform/mfc/featurepack/ribbon/AfxRibbon.h"
#include "platform/mfc/featurepack/visual/AfxVisualManager.h"
