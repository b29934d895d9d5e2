#pragma once
// Command targets and their message maps, and command-user-interface updates.
//
// A message map is a static table of entries, each with a thunk that casts the target to the
// class whose member the entry names and calls the member with the message's decoded parameters:
// the member's signature is checked where the entry is written, and the cast is a static_cast, so
// a class with several bases gets its right `this`. Entries of a class come before its base's.

#include "platform/mfc/AfxCore.h"
#include "platform/user/WinControls.h"
#include "platform/user/WinUser.h"

class CCmdTarget;
class CCmdUI;
class CWnd;
class CMenu;

// Command notification codes of OnCmdMsg.
inline constexpr int CN_COMMAND = 0;
inline constexpr int CN_UPDATE_COMMAND_UI = -1;
// Messages the framework reflects back to the control that sent them, as this base plus the
// message.
inline constexpr UINT WM_REFLECT_BASE = 0xBC00;
// The framework's WM_CTLCOLOR for reflection (the control-colour messages folded into one).
inline constexpr UINT WM_CTLCOLOR = 0x0019;
// The framework's own messages.
inline constexpr UINT WM_SETMESSAGESTRING = 0x0362;
inline constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;
inline constexpr UINT WM_INITIALUPDATE = 0x0364;
inline constexpr UINT WM_RECALCPARENT = 0x0368;
inline constexpr UINT WM_KICKIDLE = 0x036A;

// One call of a handler: the message and, for commands, the id, code and extra.
struct AFX_CALL {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  UINT id = 0;
  int code = 0;
  void* extra = nullptr;
  LRESULT result = 0;
};

// TRUE when the handler took the call.
using AFX_THUNK = BOOL (*)(CCmdTarget* target, AFX_CALL& call);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;           // WM_COMMAND for commands and update handlers, WM_NOTIFY, or the message
  int nCode;               // a control's notification code, CN_COMMAND, CN_UPDATE_COMMAND_UI
  UINT nID;                // first command or control id
  UINT nLastID;            // last id of a range
  const UINT* pRegistered; // the id of a registered message, when the entry is for one
  AFX_THUNK pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// What OnCmdMsg reports about the handler it found without calling it.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
};

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
public:
  // Looks the command up in this target's maps: an update handler (CN_UPDATE_COMMAND_UI with a
  // CCmdUI in `extra`), a command handler (CN_COMMAND, or a control's notification code, or
  // WM_NOTIFY's code combined as MAKELONG(code, WM_NOTIFY)). With `handlerInfo` it only tells
  // whether one exists. TRUE when handled.
  virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);
  // Runs the message map's entry for a plain message; TRUE with *result when one handled it.
  // `extra` reaches the handler's decoder (the kind of a control-colour message).
  BOOL DispatchMapMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result,
                          void* extra = nullptr);
  // Runs the first entry of `message` with notification `code` that takes the call (reflected
  // notifications).
  BOOL DispatchCodeMessage(UINT message, int code, AFX_CALL& call);
  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
};

#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
  static const AFX_MSGMAP* GetThisMessageMap();                                                    \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
  const AFX_MSGMAP* theClass::GetMessageMap() const {                                              \
    return GetThisMessageMap();                                                                    \
  }                                                                                                \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                                \
    using ThisClass = theClass;                                                                    \
    using TheBaseClass = baseClass;                                                                \
    static const AFX_MSGMAP_ENTRY entries[] = {

#define BEGIN_TEMPLATE_MESSAGE_MAP(theClass, type_name, baseClass)                                 \
  template <typename type_name>                                                                    \
  const AFX_MSGMAP* theClass<type_name>::GetMessageMap() const {                                   \
    return GetThisMessageMap();                                                                    \
  }                                                                                                \
  template <typename type_name>                                                                    \
  const AFX_MSGMAP* theClass<type_name>::GetThisMessageMap() {                                     \
    using ThisClass = theClass<type_name>;                                                         \
    using TheBaseClass = baseClass;                                                                \
    static const AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()                                                                          \
  { 0, 0, 0, 0, nullptr, nullptr }                                                                 \
  }                                                                                                \
  ;                                                                                                \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &entries[0]};            \
  (void)sizeof(ThisClass);                                                                         \
  return &messageMap;                                                                              \
  }

#define END_TEMPLATE_MESSAGE_MAP() END_MESSAGE_MAP()

namespace lumdex::mfc {

template <class Member>
struct MemberTraits;
template <class C, class R, class... A>
struct MemberTraits<R (C::*)(A...)> {
  using Class = C;
};
template <class C, class R, class... A>
struct MemberTraits<R (C::*)(A...) const> {
  using Class = C;
};

// The target as the class that declares the member.
template <auto Member>
auto* self(CCmdTarget* target) {
  return static_cast<typename MemberTraits<decltype(Member)>::Class*>(target);
}

template <auto Member>
BOOL commandThunk(CCmdTarget* target, AFX_CALL&) {
  (self<Member>(target)->*Member)();
  return TRUE;
}
template <auto Member>
BOOL commandRangeThunk(CCmdTarget* target, AFX_CALL& call) {
  (self<Member>(target)->*Member)(call.id);
  return TRUE;
}
template <auto Member>
BOOL commandExThunk(CCmdTarget* target, AFX_CALL& call) {
  return (self<Member>(target)->*Member)(call.id) ? TRUE : FALSE;
}
template <auto Member>
BOOL updateThunk(CCmdTarget* target, AFX_CALL& call) {
  (self<Member>(target)->*Member)(static_cast<CCmdUI*>(call.extra));
  return TRUE;
}
template <auto Member>
BOOL messageThunk(CCmdTarget* target, AFX_CALL& call) {
  call.result = (self<Member>(target)->*Member)(call.wParam, call.lParam);
  return TRUE;
}

// What WM_NOTIFY's handlers get: the header and where their result goes.
struct NotifyCall {
  NMHDR* header;
  LRESULT* result;
};
template <auto Member>
BOOL notifyThunk(CCmdTarget* target, AFX_CALL& call) {
  auto* notify = static_cast<NotifyCall*>(call.extra);
  (self<Member>(target)->*Member)(notify->header, notify->result);
  return TRUE;
}

} // namespace lumdex::mfc

#define ON_COMMAND(id, memberFxn)                                                                  \
  {WM_COMMAND,                                                                                     \
   CN_COMMAND,                                                                                     \
   static_cast<UINT>(id),                                                                          \
   static_cast<UINT>(id),                                                                          \
   nullptr,                                                                                        \
   &lumdex::mfc::commandThunk<memberFxn>},
#define ON_COMMAND_EX(id, memberFxn)                                                               \
  {WM_COMMAND,                                                                                     \
   CN_COMMAND,                                                                                     \
   static_cast<UINT>(id),                                                                          \
   static_cast<UINT>(id),                                                                          \
   nullptr,                                                                                        \
   &lumdex::mfc::commandExThunk<memberFxn>},
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn)                                                 \
  {WM_COMMAND,                                                                                     \
   CN_COMMAND,                                                                                     \
   static_cast<UINT>(id),                                                                          \
   static_cast<UINT>(idLast),                                                                      \
   nullptr,                                                                                        \
   &lumdex::mfc::commandExThunk<memberFxn>},
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                    \
  {WM_COMMAND,                                                                                     \
   CN_COMMAND,                                                                                     \
   static_cast<UINT>(id),                                                                          \
   static_cast<UINT>(idLast),                                                                      \
   nullptr,                                                                                        \
   &lumdex::mfc::commandRangeThunk<memberFxn>},
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                        \
  {WM_COMMAND,                                                                                     \
   CN_UPDATE_COMMAND_UI,                                                                           \
   static_cast<UINT>(id),                                                                          \
   static_cast<UINT>(id),                                                                          \
   nullptr,                                                                                        \
   &lumdex::mfc::updateThunk<memberFxn>},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                          \
  {WM_COMMAND,                                                                                     \
   CN_UPDATE_COMMAND_UI,                                                                           \
   static_cast<UINT>(id),                                                                          \
   static_cast<UINT>(idLast),                                                                      \
   nullptr,                                                                                        \
   &lumdex::mfc::updateThunk<memberFxn>},
#define ON_MESSAGE(message, memberFxn)                                                             \
  {static_cast<UINT>(message), 0, 0, 0, nullptr, &lumdex::mfc::messageThunk<memberFxn>},
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                         \
  {0xC000, 0, 0, 0, &nMessageVariable, &lumdex::mfc::messageThunk<memberFxn>},
#define ON_CONTROL(code, id, memberFxn)                                                            \
  {WM_COMMAND,                                                                                     \
   static_cast<int>(code),                                                                         \
   static_cast<UINT>(id),                                                                          \
   static_cast<UINT>(id),                                                                          \
   nullptr,                                                                                        \
   &lumdex::mfc::commandThunk<memberFxn>},
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn)                                              \
  {WM_COMMAND,                                                                                     \
   static_cast<int>(code),                                                                         \
   static_cast<UINT>(id),                                                                          \
   static_cast<UINT>(idLast),                                                                      \
   nullptr,                                                                                        \
   &lumdex::mfc::commandRangeThunk<memberFxn>},
#define ON_CONTROL_REFLECT(code, memberFxn)                                                        \
  {WM_REFLECT_BASE + WM_COMMAND,         static_cast<int>(code), 0, 0, nullptr,                    \
   &lumdex::mfc::commandThunk<memberFxn>},
#define ON_NOTIFY(code, id, memberFxn)                                                             \
  {WM_NOTIFY,                                                                                      \
   static_cast<int>(code),                                                                         \
   static_cast<UINT>(id),                                                                          \
   static_cast<UINT>(id),                                                                          \
   nullptr,                                                                                        \
   &lumdex::mfc::notifyThunk<memberFxn>},
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn)                                               \
  {WM_NOTIFY,                                                                                      \
   static_cast<int>(code),                                                                         \
   static_cast<UINT>(id),                                                                          \
   static_cast<UINT>(idLast),                                                                      \
   nullptr,                                                                                        \
   &lumdex::mfc::notifyThunk<memberFxn>},
#define ON_NOTIFY_REFLECT(code, memberFxn)                                                         \
  {WM_REFLECT_BASE + WM_NOTIFY,         static_cast<int>(code), 0, 0, nullptr,                     \
   &lumdex::mfc::notifyThunk<memberFxn>},

#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)

// Updating a command's menu item, button or other user interface element.
class CCmdUI {
public:
  UINT m_nID = 0;
  UINT m_nIndex = 0;
  HMENU m_hMenu = nullptr; // the menu holding the item, when it is a menu item
  CMenu* m_pMenu = nullptr;
  CMenu* m_pSubMenu = nullptr;
  CWnd* m_pOther = nullptr; // the control or bar, when it is none
  UINT m_nIndexMax = 0;
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;

  virtual ~CCmdUI() = default;
  virtual void Enable(BOOL on = TRUE);
  virtual void SetCheck(int check = 1);
  virtual void SetRadio(BOOL on = TRUE);
  virtual void SetText(LPCTSTR text);
  void ContinueRouting() { m_bContinueRouting = TRUE; }
  // Asks the target for this command's state; with `disableIfNoHandler` a command no target
  // handles is disabled. TRUE when an update handler ran.
  BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
};
