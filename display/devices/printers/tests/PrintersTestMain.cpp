// The main of the printer tests: GoogleTest inside a Qt GUI application on the offscreen
// platform, with the fake spooler in a folder of the run's own.

#include "platform/winspool/testsupport/SpoolerTestSupport.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir spool;
  lumdex::winspool::test::useFakeSpooler(spool.filePath("spool"));
  ::testing::InitGoogleTest(&argc, argv);
  QGuiApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
