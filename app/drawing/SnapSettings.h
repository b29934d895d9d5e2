#pragma once
// The object-snap settings of a drawing view (dialog 422): snapping on or off and the snap modes.
// The mode mask is the snap manager's: bit (1 << mode). The boxes hold modes 1 to 5 and 7 to 10;
// mode 6 has none, so the first OK switches it off.

#include "platform/mfc/featurepack/AfxFeaturePack.h"

class CSnapSettings : public CDialog {
public:
  static constexpr UINT IDD = 422;
  // Box 1152 and the following, in order.
  static constexpr int kModeCount = 9;
  static constexpr int kBoxModes[kModeCount] = {1, 2, 3, 4, 5, 7, 8, 9, 10};

  explicit CSnapSettings(CWnd* parent = nullptr) : CDialog(IDD, parent) {}

  BOOL OnInitDialog() override;
  // The framework's OK (data back, the dialog ends), then the mask rebuilt from the boxes alone.
  void OnOK() override;

  // Box 1151, "允许对象捕捉(F3)".
  int m_bEnable = 1;
  UINT m_nModeMask = 0xFFFFFFFFu;
  int m_nBoxes[kModeCount] = {};

protected:
  void DoDataExchange(CDataExchange* exchange) override;
};
