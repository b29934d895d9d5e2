// Another program on the desktop's clipboard, for the file-list tests under a virtual X display.
//   shell_clipboard_helper list        prints the effect of x-special/gnome-copied-files ("copy",
//                                      "cut" or "none"), then the lines of text/uri-list
//   shell_clipboard_helper cut <path>… puts the files there as cut, prints "ready" and serves the
//                                      clipboard until its standard input ends

#include <QByteArray>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QSocketNotifier>
#include <QUrl>

#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
  QClipboard* board = QGuiApplication::clipboard();
  if (mode == "list") {
    const QMimeData* mime = board->mimeData();
    if (!mime)
      return 1;
    const QByteArray gnome = mime->data(QStringLiteral("x-special/gnome-copied-files"));
    std::printf("%s\n", gnome.isEmpty() ? "none" : gnome.split('\n').front().constData());
    for (const QByteArray& line : mime->data(QStringLiteral("text/uri-list")).split('\n')) {
      if (!line.trimmed().isEmpty())
        std::printf("%s\n", line.trimmed().constData());
    }
    return 0;
  }
  if (mode == "cut" && argc > 2) {
    QByteArray uris, gnome = "cut";
    for (int i = 2; i < argc; ++i) {
      const QByteArray uri = QUrl::fromLocalFile(QFile::decodeName(argv[i])).toEncoded();
      uris += uri + "\r\n";
      gnome += "\n" + uri;
    }
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/uri-list"), uris);
    mime->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
    board->setMimeData(mime);
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
      char buffer[64];
      if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
        application.quit();
    });
    return application.exec();
  }
  std::fprintf(stderr, "usage: %s list | cut <path>...\n", argv[0]);
  return 2;
}
