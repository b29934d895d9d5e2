#pragma once
// ExGsScreenDevice<T>: a device that draws into a window. T has ExGsWin32Device among its bases;
// when only the window is given, the device takes the window's device context itself at context
// creation and releases it again.

#include "platform/user/WinUser.h"
#include "runtime/objects/OdError.h"

template <class T>
class ExGsScreenDevice : public T {
public:
  ~ExGsScreenDevice() override { releaseOwnDC(); }

  // The window's device context when none was given (OdError 254 without either), its colour
  // depth, then T's context.
  void createContext() override {
    if (this->m_window && !this->m_windowDC) {
      this->m_windowDC = GetDC(this->m_window);
      m_ownDC = true;
    }
    if (!this->m_windowDC)
      throw OdError(eNotInitializedYet);
    this->m_colorDepth = this->colorDepth();
    T::createContext();
  }

  void releaseContext() override {
    T::releaseContext();
    releaseOwnDC();
  }

  bool ownsWindowDC() const { return m_ownDC; }

private:
  void releaseOwnDC() {
    if (m_ownDC && this->m_windowDC) {
      ReleaseDC(this->m_window, this->m_windowDC);
      this->m_windowDC = nullptr;
    }
  }
  bool m_ownDC = false;
};
