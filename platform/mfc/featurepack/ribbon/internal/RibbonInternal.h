#pragma once
// What the ribbon's sources share.

#include "platform/mfc/featurepack/ribbon/AfxRibbon.h"

#include <QIcon>
#include <QString>

#include <vector>

class QMenu;

namespace lumdex::featurepack {

// An element's text as shown: the part before a line break (the key tip follows it).
QString ribbonText(const CString& text);
// Image `index` of a strip; a null icon when there is none.
QIcon ribbonIcon(CMFCToolBarImages* images, int index);
QIcon iconOfHandle(HICON icon);
// Posts the command to the frame of `bar` (the ribbon or its status bar).
void postCommand(CWnd* bar, UINT id);
// The menu resource's items in `menu`, their commands going to the frame of `bar`.
void addMenuItems(QMenu* menu, HMENU source, CWnd* bar);
// The frame's update handlers set the menu's items' state.
void updateMenuCommands(QMenu* menu, CWnd* bar);

// The idle pass over ribbon elements: their handlers set their state.
void updateRibbonElements(const std::vector<CMFCRibbonBaseElement*>& elements, CCmdTarget* target,
                          BOOL disableIfNoHandler);

} // namespace lumdex::featurepack
