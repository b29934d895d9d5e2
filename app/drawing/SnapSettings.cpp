/*
 * Carries a snap mode mask into nine check boxes and back.
 */
#include "app/drawing/SnapSettings.h"

BOOL CSnapSettings::OnInitDialog() {
  for (int i = 0; i < kModeCount; ++i)
    m_nBoxes[i] = (m_nModeMask & (1u << kBoxModes[i])) ? 1 : 0;
  // The base call transfers the members to the controls, so the boxes are filled before it.
  return CDialog::OnInitDialog();
}

void CSnapSettings::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Check(exchange, 1151, m_bEnable);
  for (int i = 0; i < kModeCount; ++i)
    DDX_Check(exchange, 1152 + i, m_nBoxes[i]);
}

void CSnapSettings::OnOK() {
  CDialog::OnOK();
  m_nModeMask = 0;
  for (int i = 0; i < kModeCount; ++i)
    if (m_nBoxes[i])
      m_nModeMask |= 1u << kBoxModes[i];
}
