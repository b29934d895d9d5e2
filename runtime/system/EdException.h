#pragma once
// Exceptions of interactive commands: cancellation and the answers of user-input prompts that are
// not values. The command stack reports an OdEdCancel escaping a command as a cancellation, any
// other OdError as a failure.

#include "runtime/objects/OdError.h"
#include "runtime/text/OdString.h"

class OdEdException : public OdError {
public:
  explicit OdEdException(OdResult code) : OdError(code) {}

protected:
  explicit OdEdException(const OdString& message) : OdError(message) {}
};

// The user cancelled the command ("User break").
class OdEdCancel : public OdEdException {
public:
  OdEdCancel() : OdEdException(eUserBreak) {}
};

// A prompt got no input and does not accept none.
class OdEdEmptyInput : public OdEdCancel {
public:
  OdEdEmptyInput() = default;
};

// The user typed one of the keywords a prompt offered instead of a value; the description is the
// keyword.
class OdEdKeyword : public OdEdException {
public:
  OdEdKeyword(OdInt32 keywordIndex, const OdString& keyword)
      : OdEdException(keyword), m_keywordIndex(keywordIndex) {}

  OdInt32 keywordIndex() const { return m_keywordIndex; }

private:
  OdInt32 m_keywordIndex;
};
