// Client, server and accepted sessions over Qt sockets, framed by FrameCodec.
#include "platform_layer/msglayer/message_layer.h"

#include <QAbstractSocket>
#include <QCoreApplication>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

#include <chrono>
#include <exception>
#include <map>
#include <optional>
#include <vector>

namespace velmor::msg {

namespace {

// Pending connections a listener lets the system queue: the system's usual
// most, so that connections made in a burst do not wait for a retransmit.
constexpr int kListenBacklog = SOMAXCONN;
// Bound on what Qt holds for one socket between two reads; a read takes all
// of it. As large as a message at the default limit: with a smaller bound
// Qt stops and restarts reading many times per message, and a 1 MiB message
// takes some four times as long to arrive.
constexpr qint64 kReadBufferSize = 1024 * 1024;

std::string text_of(const QString& s) { return s.toStdString(); }

}  // namespace

struct MessageLayer::State {
  struct Connection {
    Connection(SessionHandle h, QTcpSocket* s, SessionHandler& eh, const SessionOptions& o)
        : handle(h), socket(s), handler(&eh), options(o), codec(o.framing, o.message_limit) {}

    SessionHandle handle;
    QTcpSocket* socket;  // child of owner
    QTimer* stall_timer = nullptr;  // child of owner; while part of a message is held
    std::uint64_t listener = 0;     // the listener that accepted it; 0 for a client
    SessionHandler* handler;
    SessionOptions options;
    FrameCodec codec;
    bool connected = false;     // the TCP connection is made
    bool ready = false;         // announced; its data may be delivered
    bool read_started = false;  // bytes have been decoded
    bool in_read = false;       // a read is being delivered (guards reentry)
    // Since the session was accepted or last received bytes.
    std::chrono::steady_clock::time_point last_received = std::chrono::steady_clock::now();
    // How the session ended while it could not be ended at once (during a
    // read, or before it was announced); applied when that is over.
    std::optional<CloseReason> pending_end;
  };
  struct Listener {
    SessionHandle handle;
    QTcpServer* server = nullptr;  // child of owner
    SessionHandler* handler = nullptr;
    SessionOptions options;
  };

  HandlerFailureReport report_failure;
  // Parent of every socket and server, and context of every signal
  // connection, so that destroying it cuts all of them at once.
  std::unique_ptr<QObject> owner = std::make_unique<QObject>();
  std::map<std::uint64_t, std::unique_ptr<Connection>> connections;
  std::map<std::uint64_t, std::unique_ptr<Listener>> listeners;
  std::uint64_t last_handle = 0;

  SessionHandle next_handle() { return SessionHandle{++last_handle}; }

  Connection* connection(std::uint64_t id) {
    auto it = connections.find(id);
    return it == connections.end() ? nullptr : it->second.get();
  }

  void report(const std::string& what) noexcept {
    try {
      if (report_failure) report_failure(what);
    } catch (...) {
      // The report itself failed: nothing more can be done from an event.
    }
  }

  // Runs handler or layer code from a Qt event so that no exception reaches Qt.
  template <class F>
  void guarded(const char* where, F&& f) noexcept {
    try {
      f();
    } catch (const std::exception& e) {
      report(std::string("Message layer, ") + where + ": " + e.what());
    } catch (...) {
      report(std::string("Message layer, ") + where + ": unknown exception");
    }
  }

  Connection& add_connection(QTcpSocket* socket, SessionHandler& handler,
                             const SessionOptions& options) {
    const SessionHandle handle = next_handle();
    auto c = std::make_unique<Connection>(handle, socket, handler, options);
    socket->setReadBufferSize(kReadBufferSize);
    const std::uint64_t id = handle.value;
    QObject::connect(socket, &QTcpSocket::connected, owner.get(),
                     [this, id] { guarded("connected", [&] { on_socket_connected(id); }); });
    QObject::connect(socket, &QTcpSocket::readyRead, owner.get(),
                     [this, id] { guarded("read", [&] { read_available(id); }); });
    QObject::connect(socket, &QTcpSocket::disconnected, owner.get(),
                     [this, id] { guarded("disconnected", [&] { on_socket_disconnected(id); }); });
    QObject::connect(socket, &QTcpSocket::errorOccurred, owner.get(),
                     [this, id](QAbstractSocket::SocketError error) {
                       guarded("socket error", [&] { on_socket_error(id, error); });
                     });
    Connection& ref = *c;
    connections.emplace(id, std::move(c));
    return ref;
  }

  void apply_buffer_sizes(Connection& c) {
    if (c.options.socket_buffer_size <= 0) return;  // the system's sizes
    c.socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption,
                              c.options.socket_buffer_size);
    c.socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption,
                              c.options.socket_buffer_size);
  }

  // Removes a connection from the layer. With `flush`, bytes already queued
  // are still sent before the socket closes; otherwise it closes at once.
  // Returns the removed connection so that its handler can be told.
  std::unique_ptr<Connection> detach(std::uint64_t id, bool flush) {
    auto it = connections.find(id);
    if (it == connections.end()) return nullptr;
    std::unique_ptr<Connection> c = std::move(it->second);
    connections.erase(it);
    if (c->stall_timer) {
      // Perhaps inside its own timeout: deleted once that has returned.
      c->stall_timer->stop();
      QObject::disconnect(c->stall_timer, nullptr, owner.get(), nullptr);
      c->stall_timer->deleteLater();
    }
    QTcpSocket* socket = c->socket;
    QObject::disconnect(socket, nullptr, owner.get(), nullptr);
    if (flush && socket->state() == QAbstractSocket::ConnectedState) {
      // The socket lives on (still a child of owner) until its queue is sent.
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      socket->disconnectFromHost();
    } else {
      socket->abort();
      socket->deleteLater();
    }
    return c;
  }

  void end_session(std::uint64_t id, bool flush, const CloseReason& reason) {
    std::unique_ptr<Connection> c = detach(id, flush);
    if (c) {
      guarded("disconnect handler", [&] { c->handler->on_disconnected(c->handle, reason); });
    }
  }

  void on_socket_connected(std::uint64_t id) {
    Connection* c = connection(id);
    if (!c) return;
    c->connected = true;
    c->ready = true;
    apply_buffer_sizes(*c);
    const SessionHandle handle = c->handle;
    SessionHandler* handler = c->handler;
    guarded("connect handler", [&] { handler->on_connected(handle); });
  }

  // Delivers every read available now; each read is decoded and its
  // messages delivered before the next read is taken.
  void read_available(std::uint64_t id) {
    Connection* c = connection(id);
    if (!c || !c->ready || c->in_read) return;
    c->in_read = true;
    for (;;) {
      c = connection(id);
      if (!c) return;  // a handler closed the session
      const QByteArray chunk = c->socket->readAll();
      if (chunk.isEmpty()) break;
      c->read_started = true;
      c->last_received = std::chrono::steady_clock::now();
      Decoded decoded = c->codec.decode(std::string_view(chunk.constData(), chunk.size()));
      watch_for_stall(*c);
      const SessionHandle handle = c->handle;
      for (const std::string& text : decoded.messages) {
        c = connection(id);
        if (!c) return;
        SessionHandler* handler = c->handler;
        guarded("message handler", [&] { handler->on_message(handle, text); });
      }
      if (decoded.failed()) {
        c = connection(id);
        if (!c) return;
        SessionHandler* handler = c->handler;
        guarded("framing error handler",
                [&] { handler->on_framing_error(handle, decoded.error); });
        end_session(id, false, CloseReason{CloseKind::by_error, 0, decoded.error});
        return;
      }
    }
    c = connection(id);
    if (!c) return;
    c->in_read = false;
    if (c->pending_end) end_session(id, false, *c->pending_end);
  }

  // While part of a message is held, a session must go on receiving: the
  // timer starts again at every read that leaves a message unfinished and
  // ends the session when it runs out.
  void watch_for_stall(Connection& c) {
    if (c.options.stall_timeout_ms <= 0) return;
    if (!c.codec.mid_frame()) {
      if (c.stall_timer) c.stall_timer->stop();
      return;
    }
    if (!c.stall_timer) {
      c.stall_timer = new QTimer(owner.get());
      c.stall_timer->setSingleShot(true);
      const std::uint64_t id = c.handle.value;
      QObject::connect(c.stall_timer, &QTimer::timeout, owner.get(), [this, id] {
        guarded("stall timer", [&] {
          Connection* now = connection(id);
          if (!now) return;
          const std::string why = "Session " + std::to_string(id) +
                                  " closed: part of a message arrived and nothing more for " +
                                  std::to_string(now->options.stall_timeout_ms) + " ms";
          end_session(id, false, CloseReason{CloseKind::by_error, 0, why});
        });
      });
    }
    c.stall_timer->start(c.options.stall_timeout_ms);
  }

  // The sessions `listener` accepted that are still open.
  std::size_t sessions_of(std::uint64_t listener) const {
    std::size_t n = 0;
    for (const auto& [id, c] : connections) n += c->listener == listener;
    return n;
  }

  // Makes room for a new connection of a full listener: closes the session
  // it accepted that has received nothing for the longest time, when that
  // is at least the stall time. False when every session is busier.
  bool close_idle_session(const Listener& l) {
    if (l.options.stall_timeout_ms <= 0) return false;
    const auto now = std::chrono::steady_clock::now();
    const Connection* idlest = nullptr;
    for (const auto& [id, c] : connections) {
      if (c->listener != l.handle.value || c->in_read) continue;
      if (idlest == nullptr || c->last_received < idlest->last_received) idlest = c.get();
    }
    if (idlest == nullptr) return false;
    const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - idlest->last_received);
    if (idle.count() < l.options.stall_timeout_ms) return false;
    const std::uint64_t id = idlest->handle.value;
    const std::string why = "Session " + std::to_string(id) + " closed: idle for " + std::to_string(idle.count()) +
                            " ms while the server was full and a new peer came";
    end_session(id, false, CloseReason{CloseKind::by_error, 0, why});
    return true;
  }

  // Ends a connected session for `reason` once every byte received before
  // the end has been delivered.
  void end_after_reading(std::uint64_t id, CloseReason reason) {
    Connection* c = connection(id);
    if (!c) return;
    if (c->in_read || !c->ready) {
      if (!c->pending_end) c->pending_end = std::move(reason);
      return;
    }
    read_available(id);
    if (connection(id)) end_session(id, false, reason);
  }

  void on_socket_disconnected(std::uint64_t id) {
    end_after_reading(id, CloseReason{CloseKind::by_peer, 0, {}});
  }

  void on_socket_error(std::uint64_t id, QAbstractSocket::SocketError error) {
    Connection* c = connection(id);
    if (!c) return;
    if (error == QAbstractSocket::RemoteHostClosedError && c->connected) {
      return;  // the disconnected signal follows and ends the session
    }
    const std::string message = text_of(c->socket->errorString());
    if (!c->connected) {
      const ErrorReport report{error == QAbstractSocket::HostNotFoundError
                                   ? ErrorKind::host_not_found
                                   : ErrorKind::connect_failed,
                               static_cast<int>(error), message};
      std::unique_ptr<Connection> gone = detach(id, false);
      guarded("error handler", [&] { gone->handler->on_error(gone->handle, report); });
      return;
    }
    end_after_reading(id, CloseReason{CloseKind::by_error, static_cast<int>(error), message});
  }

  void accept_pending(std::uint64_t listener_id) {
    for (;;) {
      auto it = listeners.find(listener_id);
      if (it == listeners.end()) return;
      Listener& l = *it->second;
      QTcpSocket* socket = l.server->nextPendingConnection();
      if (!socket) return;
      bool full = sessions_of(listener_id) >= l.options.session_limit;
      if (full && close_idle_session(l)) {
        // The closed session's handler may have closed the listener too.
        if (listeners.count(listener_id) == 0) {
          socket->abort();
          delete socket;
          return;
        }
        full = false;
      }
      if (full) {
        const std::string why =
            "Connection from " + text_of(socket->peerAddress().toString()) + " refused: " +
            std::to_string(l.options.session_limit) +
            " sessions are open, the most this server accepts";
        socket->abort();
        delete socket;
        const ErrorReport report{ErrorKind::session_refused, 0, why};
        SessionHandler* handler = l.handler;
        const SessionHandle listener = l.handle;
        guarded("refusal handler", [&] { handler->on_error(listener, report); });
        continue;
      }
      socket->setParent(owner.get());
      Connection& c = add_connection(socket, *l.handler, l.options);
      c.connected = true;
      c.listener = listener_id;
      apply_buffer_sizes(c);
      const std::uint64_t id = c.handle.value;
      const SessionHandle listener = l.handle;
      SessionHandler* handler = l.handler;
      guarded("accept handler", [&] { handler->on_accepted(listener, SessionHandle{id}); });
      Connection* now = connection(id);
      if (!now) continue;  // the handler closed it at once
      now->ready = true;
      read_available(id);  // data, and an end, that came before it was ready
    }
  }
};

MessageLayer::MessageLayer(HandlerFailureReport report_failure)
    : state_(std::make_unique<State>()) {
  state_->report_failure = std::move(report_failure);
}

MessageLayer::~MessageLayer() {
  // Cut every signal first so that no handler runs while sockets are torn down.
  for (auto& [id, c] : state_->connections) {
    QObject::disconnect(c->socket, nullptr, state_->owner.get(), nullptr);
    c->socket->abort();
  }
  for (auto& [id, l] : state_->listeners) {
    QObject::disconnect(l->server, nullptr, state_->owner.get(), nullptr);
  }
  state_->owner.reset();
}

OpenResult MessageLayer::connect(std::string_view host, int port, const SessionOptions& options,
                                 SessionHandler& handler) {
  if (port < 1 || port > 65535) {
    return {{}, OpenError::bad_port, "Port " + std::to_string(port) + " is not between 1 and 65535"};
  }
  auto* socket = new QTcpSocket(state_->owner.get());
  State::Connection& c = state_->add_connection(socket, handler, options);
  const SessionHandle handle = c.handle;
  socket->connectToHost(QString::fromUtf8(host.data(), static_cast<qsizetype>(host.size())),
                        static_cast<quint16>(port));
  return {handle, OpenError::none, {}};
}

OpenResult MessageLayer::listen(int port, std::string_view address, const SessionOptions& options,
                                SessionHandler& handler) {
  if (port < 0 || port > 65535) {
    return {{}, OpenError::bad_port, "Port " + std::to_string(port) + " is not between 0 and 65535"};
  }
  QHostAddress bind_address(QHostAddress::LocalHost);
  if (!address.empty() &&
      !bind_address.setAddress(
          QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())))) {
    return {{}, OpenError::bad_address, "\"" + std::string(address) + "\" is not an address"};
  }
  auto* server = new QTcpServer(state_->owner.get());
  server->setListenBacklogSize(kListenBacklog);
  if (!server->listen(bind_address, static_cast<quint16>(port))) {
    std::string why = text_of(server->errorString());
    delete server;
    return {{}, OpenError::cannot_listen, std::move(why)};
  }
  const SessionHandle handle = state_->next_handle();
  const std::uint64_t id = handle.value;
  State* s = state_.get();
  QObject::connect(server, &QTcpServer::newConnection, s->owner.get(),
                   [s, id] { s->guarded("accept", [&] { s->accept_pending(id); }); });
  QObject::connect(server, &QTcpServer::acceptError, s->owner.get(),
                   [s, id](QAbstractSocket::SocketError error) {
                     s->guarded("accept error", [&] {
                       auto it = s->listeners.find(id);
                       if (it == s->listeners.end()) return;
                       const ErrorReport report{ErrorKind::accept_failed, static_cast<int>(error),
                                                text_of(it->second->server->errorString())};
                       it->second->handler->on_error(it->second->handle, report);
                     });
                   });
  state_->listeners.emplace(id, std::make_unique<State::Listener>(
                                    State::Listener{handle, server, &handler, options}));
  return {handle, OpenError::none, {}};
}

Status MessageLayer::set_options(SessionHandle session, const SessionOptions& options) {
  State::Connection* c = state_->connection(session.value);
  if (!c) return Status::failure("Session " + std::to_string(session.value) + " is not open");
  if (c->read_started) {
    return Status::failure("Session " + std::to_string(session.value) +
                           " has already received data");
  }
  c->options = options;
  c->codec = FrameCodec(options.framing, options.message_limit);
  if (c->connected) state_->apply_buffer_sizes(*c);
  return Status::success();
}

Status MessageLayer::send(SessionHandle session, std::string_view text) {
  State::Connection* c = state_->connection(session.value);
  if (!c) {
    if (state_->listeners.count(session.value)) {
      return Status::failure("Session " + std::to_string(session.value) +
                             " is listening and cannot send");
    }
    return Status::failure("Session " + std::to_string(session.value) + " is closed");
  }
  const std::string frame = c->codec.encode(text);
  if (static_cast<std::size_t>(c->socket->bytesToWrite()) + frame.size() > c->options.send_queue_limit) {
    const std::string why = "Session " + std::to_string(session.value) +
                            " closed: the peer does not read, and more than " +
                            std::to_string(c->options.send_queue_limit) + " bytes would wait to be sent";
    state_->end_session(session.value, false, CloseReason{CloseKind::by_error, 0, why});
    return Status::failure(why);
  }
  // A client still connecting keeps the bytes in the socket's buffer and
  // sends them once connected.
  if (c->socket->write(frame.data(), static_cast<qint64>(frame.size())) !=
      static_cast<qint64>(frame.size())) {
    return Status::failure("Sending on session " + std::to_string(session.value) +
                           " failed: " + text_of(c->socket->errorString()));
  }
  if (c->options.let_events_run_after_send) QCoreApplication::processEvents();
  return Status::success();
}

bool MessageLayer::close(SessionHandle session) {
  if (state_->connection(session.value)) {
    state_->end_session(session.value, true, CloseReason{CloseKind::by_self, 0, {}});
    return true;
  }
  auto it = state_->listeners.find(session.value);
  if (it == state_->listeners.end()) return false;
  QTcpServer* server = it->second->server;
  state_->listeners.erase(it);
  QObject::disconnect(server, nullptr, state_->owner.get(), nullptr);
  server->close();
  server->deleteLater();
  return true;
}

void MessageLayer::close_all() {
  std::vector<SessionHandle> open;
  for (const auto& [id, c] : state_->connections) open.push_back(c->handle);
  for (const auto& [id, l] : state_->listeners) open.push_back(l->handle);
  for (SessionHandle h : open) close(h);
}

bool MessageLayer::is_open(SessionHandle session) const {
  return state_->connections.count(session.value) > 0 ||
         state_->listeners.count(session.value) > 0;
}

int MessageLayer::port(SessionHandle listener) const {
  auto it = state_->listeners.find(listener.value);
  return it == state_->listeners.end() ? 0 : it->second->server->serverPort();
}

}  // namespace velmor::msg
