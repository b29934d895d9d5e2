/*
 * Finds and runs message map entries for command targets, and applies command state to menu items
 * and controls. Each lookup starts at the map the virtual GetMessageMap returns and follows
 * pfnGetBaseMap, so a derived class's entries are tried before its base's. Commands and
 * notifications go through OnCmdMsg, plain and registered messages through DispatchMapMessage.
 * CCmdUI::DoUpdate sends itself through OnCmdMsg as the extra argument, and the handler it reaches
 * calls back into Enable, SetCheck or SetText.
 */
#include "platform/mfc/AfxMsg.h"

#include "platform/mfc/AfxWin.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // The root map holds only the terminator, whose null pfn stops the entry loops; its null base
  // getter stops the walk over maps.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
  static const AFX_MSGMAP messageMap = {nullptr, &entries[0]};
  return &messageMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
  return GetThisMessageMap();
}

namespace {

// Both ends of the id range are included; an entry for a single id has nID equal to nLastID.
bool commandEntryMatches(const AFX_MSGMAP_ENTRY& entry, UINT id, int code, UINT message) {
  return entry.pfn && entry.nMessage == message && entry.nCode == code && id >= entry.nID &&
         id <= entry.nLastID;
}

} // namespace

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  // WM_NOTIFY's codes come as MAKELONG(code, WM_NOTIFY).
  UINT message = WM_COMMAND;
  int entryCode = code;
  if (code != CN_UPDATE_COMMAND_UI && HIWORD(static_cast<DWORD>(code)) == WM_NOTIFY) {
    message = WM_NOTIFY;
    // The cast through SHORT restores the sign: for NM_CLICK (-2) the low word is 0xFFFE, which
    // must become -2 again to equal the entry's nCode.
    entryCode = static_cast<SHORT>(LOWORD(static_cast<DWORD>(code)));
  }
  for (const AFX_MSGMAP* map = GetMessageMap(); map;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfn; ++entry) {
      if (!commandEntryMatches(*entry, id, entryCode, message))
        continue;
      // A query stops at the first matching entry without running it, so an entry that would
      // decline the command still counts as a handler.
      if (handlerInfo) {
        handlerInfo->pTarget = this;
        return TRUE;
      }
      AFX_CALL call;
      call.message = message;
      call.id = id;
      call.code = code;
      call.extra = extra;
      if (code == CN_UPDATE_COMMAND_UI) {
        auto* cmdUI = static_cast<CCmdUI*>(extra);
        // Cleared before the call, so that only this handler's ContinueRouting makes the result
        // FALSE; the base maps are not searched in that case either.
        cmdUI->m_bContinueRouting = FALSE;
        entry->pfn(this, call);
        return !cmdUI->m_bContinueRouting;
      }
      // A handler that returns FALSE, as ON_COMMAND_EX allows, leaves the command to later entries
      // and the base maps.
      if (entry->pfn(this, call))
        return TRUE;
    }
  }
  return FALSE;
}

BOOL CCmdTarget::DispatchCodeMessage(UINT message, int code, AFX_CALL& call) {
  for (const AFX_MSGMAP* map = GetMessageMap(); map;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfn; ++entry) {
      if (entry->nMessage == message && !entry->pRegistered && entry->nCode == code &&
          entry->pfn(this, call))
        return TRUE;
    }
  }
  return FALSE;
}

BOOL CCmdTarget::DispatchMapMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result,
                                    void* extra) {
  for (const AFX_MSGMAP* map = GetMessageMap(); map;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfn; ++entry) {
      // A variable still holding 0 has no registered id yet and must not match message 0.
      const bool registered =
          entry->pRegistered && *entry->pRegistered != 0 && *entry->pRegistered == message;
      if (!registered && (entry->pRegistered || entry->nMessage != message))
        continue;
      // These entries also need an id and code to match; without the skip, a raw WM_COMMAND would
      // run the first command entry whatever its id.
      if (entry->nMessage == WM_COMMAND || entry->nMessage == WM_NOTIFY)
        continue;
      AFX_CALL call;
      call.message = message;
      call.wParam = wParam;
      call.lParam = lParam;
      call.extra = extra;
      if (entry->pfn(this, call)) {
        if (result)
          *result = call.result;
        return TRUE;
      }
    }
  }
  return FALSE;
}

void CCmdTarget::BeginWaitCursor() {
  if (CWinApp* app = AfxGetApp())
    app->DoWaitCursor(1);
}

void CCmdTarget::EndWaitCursor() {
  if (CWinApp* app = AfxGetApp())
    app->DoWaitCursor(-1);
}

void CCmdTarget::RestoreWaitCursor() {
  if (CWinApp* app = AfxGetApp())
    app->DoWaitCursor(0);
}

void CCmdUI::Enable(BOOL on) {
  if (m_hMenu) {
    ::EnableMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
  } else if (m_pOther) {
    // A control losing the focus as it is disabled gives it to the next control.
    if (!on && ::GetFocus() == m_pOther->m_hWnd)
      ::SetFocus(::GetParent(m_pOther->m_hWnd));
    m_pOther->EnableWindow(on);
  }
  // Tells DoUpdate that a handler has set the state, so its default does not override it.
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check) {
  if (m_hMenu)
    ::CheckMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
  else if (m_pOther)
    m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(check), 0);
}

void CCmdUI::SetRadio(BOOL on) {
  if (m_hMenu) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    ::GetMenuItemInfoW(m_hMenu, m_nIndex, TRUE, &info);
    // The type is read first and the flag added, so the item's other type flags survive.
    info.fType |= MFT_RADIOCHECK;
    ::SetMenuItemInfoW(m_hMenu, m_nIndex, TRUE, &info);
  }
  SetCheck(on ? 1 : 0);
}

void CCmdUI::SetText(LPCTSTR text) {
  if (m_hMenu) {
    // The item keeps its key text after the tab.
    char16_t old[256];
    ::GetMenuStringW(m_hMenu, m_nIndex, old, 256, MF_BYPOSITION);
    CString current(old);
    CString updated(text);
    const int tab = current.Find(u'\t');
    // With "Undo\tCtrl+Z" in the menu, the text "Redo" becomes "Redo\tCtrl+Z"; a text with its own
    // tab replaces both parts.
    if (tab >= 0 && updated.Find(u'\t') < 0)
      updated += current.Mid(tab);
    // ModifyMenuW replaces the item's flags, so the grayed and checked states are carried over.
    const UINT state = ::GetMenuState(m_hMenu, m_nIndex, MF_BYPOSITION);
    ::ModifyMenuW(m_hMenu, m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_CHECKED)),
                  m_nID, updated);
  } else if (m_pOther) {
    m_pOther->SetWindowText(text);
  }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
  if (m_nID == 0 || !target)
    return TRUE;
  m_bEnableChanged = FALSE;
  const BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
  // An update handler may call Enable and still continue routing; its choice then stands although
  // the result is FALSE.
  if (!handled && disableIfNoHandler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info{nullptr};
    // The non-null info makes this a query: the item is enabled exactly when a command handler
    // exists, and none is run.
    Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
  }
  return handled;
}
