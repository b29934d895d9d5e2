// The main of the widget test programs: GoogleTest inside a QApplication on the offscreen
// platform (unless the environment names another), with the binding installed.

#include "platform/user/widgets/WidgetBinding.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  lumdex::widgets::installBinding();
  const int result = RUN_ALL_TESTS();
  lumdex::widgets::uninstallBinding();
  return result;
}
