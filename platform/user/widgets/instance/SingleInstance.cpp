/*
 * Lets processes of one user pass window activation and copied data through a local socket per
 * window class. The serving side binds the socket, accepts connections from a Qt socket notifier
 * and runs requests against its window in the event loop, so that loop must run before a client
 * gets its answer. The client side keeps an open connection for a proxy window and blocks while it
 * waits for the reply. Both sides share the framing and the 13-byte head of a copy-data body, so a
 * change to either has to be made at both ends.
 */
#include "platform/user/widgets/instance/SingleInstance.h"

#include "platform/user/WinUserHost.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace lumdex::widgets {
namespace {

// Limits the body without its 4-byte length, so a copy-data request carries at most 65536 - 13 =
// 65523 bytes of data.
constexpr qint64 kMostFrameBytes = 64 * 1024;
constexpr int kConnectMs = 500;
constexpr int kAnswerMs = 10000;
constexpr quint8 kActivate = 1;
constexpr quint8 kCopyData = 2;

// An empty result means that no folder is usable; socketPath passes it on, and serve and find then
// give up.
QString folder() {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
    return QString::fromLocal8Bit(runtime);
  const QString own = QDir::tempPath() + QStringLiteral("/lumdex-%1").arg(getuid());
  // The result of mkdir is not read because it also fails when the folder is already there. The
  // lstat check decides instead, and as it does not follow links, a symbolic link of that name is
  // refused.
  const QByteArray path = QFile::encodeName(own);
  ::mkdir(path.constData(), 0700);
  struct stat info {};
  // A folder of that name that another user made, or that others may enter, is not used.
  if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 077) != 0)
    return {};
  return own;
}

// A one-byte activate body becomes five bytes: 01 00 00 00, then the kind.
QByteArray frame(const QByteArray& body) {
  QByteArray out(4, '\0');
  qToLittleEndian<quint32>(static_cast<quint32>(body.size()), out.data());
  return out + body;
}

// Reads one whole frame from the socket within the time left; empty on failure.
bool readFrame(QLocalSocket& socket, QByteArray& body, int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  QByteArray buffer;
  while (true) {
    // A frame may arrive in pieces, so they gather here until the length and the whole body are
    // in.
    buffer += socket.readAll();
    if (buffer.size() >= 4) {
      const quint32 length = qFromLittleEndian<quint32>(buffer.constData());
      if (length > kMostFrameBytes)
        return false;
      if (buffer.size() >= 4 + static_cast<qsizetype>(length)) {
        body = buffer.mid(4, length);
        return true;
      }
    }
    // The limit covers the whole frame, not a single read: with 10000 ms allowed and 3000 gone,
    // the next wait gets 7000.
    const qint64 left = milliseconds - clock.elapsed();
    if (left <= 0 || !socket.waitForReadyRead(static_cast<int>(left)))
      return false;
  }
}

// The frames of one connection: each request runs the window's handler, then the answer goes.
void serveConnection(HWND* windowOf, QLocalSocket* socket) {
  QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  // Keeps a partial frame between readyRead signals; the lambda owns it, so it goes with the
  // connection.
  auto pending = std::make_shared<QByteArray>();
  QObject::connect(socket, &QLocalSocket::readyRead, socket, [windowOf, socket, pending] {
    QByteArray& buffer = *pending;
    buffer += socket->readAll();
    while (buffer.size() >= 4) {
      const quint32 length = qFromLittleEndian<quint32>(buffer.constData());
      // An empty body is refused too, since body[0] is read below as the kind.
      if (length > kMostFrameBytes || length == 0) {
        socket->abort();
        return;
      }
      if (buffer.size() < 4 + static_cast<qsizetype>(length))
        return;
      const QByteArray body = buffer.mid(4, length);
      // The frame leaves the buffer before the handler runs, so a readyRead raised inside the
      // handler starts at the next frame and does not run this one twice.
      buffer.remove(0, 4 + length);
      qint64 result = 0;
      HWND window = *windowOf;
      // A window that is gone still gets an answer of 0, which spares the client from waiting out
      // its time limit.
      if (!IsWindow(window)) {
        result = 0;
      } else if (static_cast<quint8>(body[0]) == kActivate) {
        result = SetForegroundWindow(window);
      } else if (static_cast<quint8>(body[0]) == kCopyData && body.size() >= 13) {
        const quint64 dwData = qFromLittleEndian<quint64>(body.constData() + 1);
        const quint32 cbData = qFromLittleEndian<quint32>(body.constData() + 9);
        // The head is 1 byte of kind, 8 of dwData and 4 of cbData. A body of 18 bytes must
        // therefore state a cbData of 5; a mismatch drops the connection before the bytes are
        // copied.
        if (cbData != static_cast<quint32>(body.size() - 13)) {
          socket->abort();
          return;
        }
        // The receiver's buffer holds exactly the bytes sent.
        std::vector<char> data(body.constData() + 13, body.constData() + 13 + cbData);
        COPYDATASTRUCT copy{static_cast<std::uintptr_t>(dwData), cbData,
                            data.empty() ? nullptr : data.data()};
        result = SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
      } else {
        socket->abort();
        return;
      }
      QByteArray answer(8, '\0');
      qToLittleEndian<qint64>(result, answer.data());
      socket->write(frame(answer));
      socket->flush();
    }
  });
}

} // namespace

// One served class: its listening socket, the window that answers, the connections. The socket
// file is removed when the server goes only while it is still the one this server made: a file
// that another process put there is never touched.
struct SingleInstance::Server {
  // The order matters: the connections go first because their handlers point into this object, and
  // the notifier goes before the descriptor it watches is closed. Device and inode together tell
  // whether the path still names the file bound here.
  ~Server() {
    delete connections;
    notifier.reset();
    if (listening >= 0)
      ::close(listening);
    struct stat info {};
    if (made && ::lstat(QFile::encodeName(path).constData(), &info) == 0 && info.st_dev == device &&
        info.st_ino == inode)
      ::unlink(QFile::encodeName(path).constData());
  }

  QString path;
  HWND window = nullptr;
  int listening = -1;
  bool made = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::unique_ptr<QSocketNotifier> notifier;
  QObject* connections = new QObject;
};

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance() {
  for (auto& [proxy, socket] : m_proxies)
    socket->abort();
}

QString SingleInstance::socketPath(const std::u16string& className) {
  const QString base = folder();
  if (base.isEmpty())
    return {};
  // Letters, digits, "-" and "_" as they are; anything else as hex.
  QString name = QStringLiteral("lumdex-");
  // The hex form keeps a "/" in a class name from adding a folder to the path; a space becomes its
  // four-digit code 0020 after percent signs.
  for (char16_t unit : className) {
    if ((unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
        (unit >= u'0' && unit <= u'9') || unit == u'-' || unit == u'_')
      name += QChar(unit);
    else
      name += QStringLiteral("%%%1").arg(static_cast<int>(unit), 4, 16, QLatin1Char('0'));
  }
  // The cut at 90 characters bounds the file name only; serve still checks the full path against
  // the size of sun_path.
  return base + QLatin1Char('/') + name.left(90);
}

void SingleInstance::serve(const std::u16string& className, HWND window) {
  if (m_servers.count(className))
    return;
  const QString path = socketPath(className);
  if (path.isEmpty())
    return;
  // A live server answers and keeps its socket; only a file that nobody answers on (left by a
  // killed process) goes.
  {
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(kConnectMs))
      return;
  }
  const QByteArray name = QFile::encodeName(path);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // An equal length is refused as well: the zeroed address must keep one byte for the terminating
  // null.
  if (static_cast<std::size_t>(name.size()) >= sizeof address.sun_path)
    return;
  std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
  auto entry = std::make_unique<Server>();
  entry->path = path;
  entry->window = window;
  // Non-blocking, because the accept loop below ends only when accept4 fails for want of another
  // connection.
  entry->listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (entry->listening < 0)
    return;
  ::unlink(name.constData());
  // bind fails when another process made the socket since the probe: it serves then.
  if (::bind(entry->listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return;
  entry->made = true;
  struct stat info {};
  // The mode is set before listen, so no client can connect while the file still has its default
  // permissions.
  if (::lstat(name.constData(), &info) != 0 || ::chmod(name.constData(), 0600) != 0 ||
      ::listen(entry->listening, 16) != 0)
    return;
  entry->device = info.st_dev;
  entry->inode = info.st_ino;
  // Moving the unique_ptr into the map leaves the Server at the same address, so the lambda may
  // hold this plain pointer.
  Server* server = entry.get();
  entry->notifier = std::make_unique<QSocketNotifier>(entry->listening, QSocketNotifier::Read);
  QObject::connect(
      entry->notifier.get(), &QSocketNotifier::activated, server->connections, [server] {
        while (true) {
          const int accepted =
              ::accept4(server->listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
          if (accepted < 0)
            return;
          auto* socket = new QLocalSocket(server->connections);
          // On success the QLocalSocket owns the descriptor; on failure it is still ours to close.
          if (!socket->setSocketDescriptor(accepted)) {
            ::close(accepted);
            delete socket;
            continue;
          }
          serveConnection(&server->window, socket);
        }
      });
  // Stored last: an earlier return destroys the entry and leaves the class unserved here, so serve
  // can be called again for it.
  m_servers[className] = std::move(entry);
}

HWND SingleInstance::find(const std::u16string& className) {
  if (m_servers.count(className))
    return nullptr; // this process serves it
  const QString path = socketPath(className);
  if (path.isEmpty())
    return nullptr;
  auto socket = std::make_unique<QLocalSocket>();
  socket->connectToServer(path);
  if (!socket->waitForConnected(kConnectMs))
    return nullptr;
  // Made only after the connection stands, so a failed search leaves no proxy window behind.
  HWND proxy = user::createProxyWindow(className);
  if (!proxy)
    return nullptr;
  m_proxies[proxy] = std::move(socket);
  return proxy;
}

// Blocks the caller until the other process's handler has returned. A result of 0 can be the
// handler's own or mean that the hand-over failed.
LRESULT SingleInstance::send(HWND proxy, UINT message, WPARAM, LPARAM lParam) {
  const auto found = m_proxies.find(proxy);
  if (found == m_proxies.end() || message != WM_COPYDATA || !lParam)
    return 0;
  const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  if (copy->cbData > kMostFrameBytes - 13 || (copy->cbData && !copy->lpData))
    return 0;
  QByteArray body(13, '\0');
  body[0] = static_cast<char>(kCopyData);
  qToLittleEndian<quint64>(copy->dwData, body.data() + 1);
  qToLittleEndian<quint32>(copy->cbData, body.data() + 9);
  body.append(static_cast<const char*>(copy->lpData), copy->cbData);
  QLocalSocket& socket = *found->second;
  socket.write(frame(body));
  if (!socket.waitForBytesWritten(kAnswerMs))
    return 0;
  QByteArray answer;
  if (!readFrame(socket, answer, kAnswerMs) || answer.size() != 8)
    return 0;
  return static_cast<LRESULT>(qFromLittleEndian<qint64>(answer.constData()));
}

// Writing gets the short limit, but the answer the long one, since the other process replies only
// when its event loop reaches the request.
BOOL SingleInstance::activate(HWND proxy) {
  const auto found = m_proxies.find(proxy);
  if (found == m_proxies.end())
    return FALSE;
  QLocalSocket& socket = *found->second;
  socket.write(frame(QByteArray(1, static_cast<char>(kActivate))));
  if (!socket.waitForBytesWritten(kConnectMs))
    return FALSE;
  QByteArray answer;
  return readFrame(socket, answer, kAnswerMs) && answer.size() == 8 &&
                 qFromLittleEndian<qint64>(answer.constData()) != 0
             ? TRUE
             : FALSE;
}

} // namespace lumdex::widgets
